#pragma once
// The sheet window loaded on its own over a fresh sheet: texts from the installed catalogue in
// English, label colours of their own, a status bar of three panels and a monitor that takes
// the scrolls. Cells are read back as what the grid shows.
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "editor/sheet_monitor.h"
#include "platform/dao/dao.h"
#include "render/page_ui.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/statusbar.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace pagetest {

constexpr int32_t kFunction = 0xA00000;
constexpr int32_t kDescription = 0x0000B0;
constexpr int32_t kBookmark = 0x007000;
constexpr int32_t kAreaTitle = 0x404040;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kCell = 480;

using testsupport::StatusBar;

class ScrollListener : public editor::SheetMonitor {
public:
    void pageScrolled(int32_t) override {}
};

// A main window without a monitor running or a variable window.
class MainWindowLink : public editor::MainLink {
public:
    bool debugPressed() const override { return false; }
    void rebuildProjectTree() override {}
    bool variableWindowLoaded() const override { return false; }
};

// What a grid cell shows.
struct Shown {
    QString picture; // what the picture is made of, e.g. "NEW_BLANK+NA"
    QString caption;
    int32_t color = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    bool labelVisible = false;
    QString toolTip;
};

class SheetPage : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        db_ = dao::Database::Open(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("var.mdb")), true);
        Variabili_A::SetLingueRecordset(db_->OpenTable(QStringLiteral("Lingue")));
        core::Settings& s = core::settings();
        s.LanguageIndex = 1;
        testsupport::SheetColours{kWhite, kFunction, kDescription, kBookmark, kAreaTitle}.apply();
        core::app().CellSize = kCell;
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        render::setPageUi(&status);
        editor::setSheetMonitor(&scrolls);
        editor::setMainLink(&mainLink);
    }
    // The window and the texts go before the catalogue they read.
    void TearDown() override { testsupport::resetProgram(); }

    FormSheet& sheet() { return FormSheet::Load(); }

    // The page from sheet row `first` on, drawn by the writer the switches select.
    void drawFrom(int first)
    {
        FormSheet& form = sheet();
        form.PageScrol->setValue(first);
        form.WritePage();
    }

    Shown shown(int index)
    {
        const render::GridImage& image = sheet().Casella(index);
        const render::GridLabel& label = sheet().CasellaText(index);
        return {image.picture().name, label.caption(), label.foreColor(), label.left(), label.top(),
                label.width(), label.isVisible(), image.toolTipText()};
    }

    // The top of grid page row i.
    int32_t rowTop(int i) { return sheet().GridTop + i * kCell; }

    StatusBar status;
    ScrollListener scrolls;
    MainWindowLink mainLink;

private:
    std::unique_ptr<dao::Database> db_;
};

} // namespace pagetest
