#pragma once
// The monitor running over the real sheet window: the "Debug" button down, the monitor's page
// writers installed as the sheet window's redraw, the grid as the page they draw and label,
// the "ACTIVE" tile in the picture lists, and a status bar of three panels. The sheet window
// loads at the first sheet(), so a test sets colours and switches before it.
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "editor/sheet_monitor.h"
#include "render/elementpictures.h"
#include "render/page_ui.h"
#include "tests/monitor/monitortest.h"
#include "tests/render/pagetest.h"
#include "tests/support/statusbar.h"

#include <QScrollBar>
#include <memory>

namespace livepage {

using pagetest::kAreaTitle;
using pagetest::kBookmark;
using pagetest::kCell;
using pagetest::kDescription;
using pagetest::kFunction;
using pagetest::kWhite;
const testsupport::SheetColours kLight{kWhite, kFunction, kDescription, kBookmark, kAreaTitle};
const testsupport::SheetColours kDark{0x3C2814, 0xFFFF80, 0x80E0FF, 0x80FF80, 0xFFFFFF};

// The main window while monitoring: "Debug" is down, no variable window.
class MonitoringLink : public editor::MainLink {
public:
    bool debugPressed() const override { return debug; }
    void rebuildProjectTree() override {}
    bool variableWindowLoaded() const override { return false; }
    void setUndoEnabled(bool) override {}
    void disableWin9xMenus() override {}
    bool debug = true;
};

// The main window as the monitor asks it: the first row of the main program area.
class MainAreaUi : public monitortest::RecordingUi {
public:
    int32_t mainAreaRow() const override { return mainRow; }
    int32_t mainRow = 0;
};

class LivePage : public monitortest::MonitorTest {
protected:
    void SetUp() override
    {
        monitortest::MonitorTest::SetUp();
        kLight.apply();
        core::app().CellSize = kCell;
        core::InizializzaFoglioVariabili();
        render::setPageUi(&status);
        editor::setSheetMonitor(&FormDebug::sheetListener());
        editor::setMainLink(&mainLink);
        monitor::setMonitorUi(&mainArea);
    }

    void TearDown() override
    {
        monitor::setPageSheet(nullptr);
        monitor::setPageView(nullptr);
        page_.reset();
        monitortest::MonitorTest::TearDown();
    }

    FormSheet& sheet()
    {
        if (!page_) {
            // The window is loaded before monitoring starts.
            const bool debug = mainLink.debug;
            mainLink.debug = false;
            FormSheet& form = FormSheet::Load();
            mainLink.debug = debug;
            // What the monitor's start adds: the cyan tile the NC contacts stand on.
            const QImage cyan = render::plainPicture(QColor(Qt::cyan));
            for (imagelist::ImageList* list : {&form.ImageListSheetWhite, &form.ImageListNeg})
                if (!list->Contains(QStringLiteral("ACTIVE")))
                    list->Add(QStringLiteral("ACTIVE"), cyan);
            page_ = std::make_unique<monitor::SheetGridView>(form);
            monitor::setPageSheet(page_.get());
            monitor::setPageView(page_.get());
        }
        return FormSheet::Load();
    }

    // The live page from sheet row `first` on, drawn by the code-view writer of the family.
    void drawFrom(int32_t first, bool nt = true)
    {
        QScrollBar* bar = sheet().PageScrol;
        bar->blockSignals(true);
        bar->setValue(first);
        bar->blockSignals(false);
        FormDebug::values().ValoreScroll = first;
        nt ? form->WritePageDebug() : form->WritePageDebug_OldSys();
    }

    // Scrolls as the user does: the scroll handler redraws.
    void scrollTo(int32_t first) { sheet().PageScrol->setValue(first); }

    const render::GridImage& image(int index) { return sheet().Casella(index); }
    const render::GridLabel& label(int index) { return sheet().CasellaText(index); }
    const render::GridMark& mark(int index) { return sheet().Grid->Shape(index); }
    int32_t rowTop(int i) { return sheet().GridTop + i * kCell; }

    testsupport::StatusBar status;
    MonitoringLink mainLink;
    MainAreaUi mainArea;

private:
    std::unique_ptr<monitor::SheetGridView> page_;
};

} // namespace livepage
