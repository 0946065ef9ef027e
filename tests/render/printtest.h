#pragma once
// The print window loaded over a fresh sheet, its writers drawing on a canvas that records
// every text, ground and picture with its place and colour. Cells are read back as what was
// printed at their place.
#include "core/sheet.h"
#include "core/state.h"
#include "render/formstampa.h"
#include "render/printsettings.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace printtest {

constexpr int32_t kCell = 480;
// Print colours, red in the low byte.
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kMagenta = 0xFF00FF;
constexpr int32_t kBlack = 0;

// Where cell column j of printed row k starts.
constexpr int32_t cellX(int col) { return 200 + col * kCell; }
constexpr int32_t rowY(int printed) { return 600 + printed * kCell; }

struct PrintedText {
    QPoint anchor;
    QString text;
    int32_t color = -1;
};

// What was printed at one cell: the texts since the picture before it, then its picture.
struct PrintedCell {
    std::vector<PrintedText> texts;
    int picture = 0; // 0: none
    int ground = 0;  // the picture whose ground was laid, 0: none
};

// A canvas that records what it is asked to draw, in order. Its texts are 12.5 twips wide per
// character, so that widths fall on halves.
class RecordingCanvas : public render::PrintCanvas {
public:
    static constexpr double kCharWidth = 12.5;

    struct Event {
        enum Kind { Text, Ground, Picture } kind;
        QPoint at;
        QString text;
        int picture = 0;
        int32_t color = -1;
    };

    int32_t foreColor() const override { return fore_; }
    void setForeColor(int32_t rgb) override { fore_ = rgb; }
    void printText(QPoint anchor, const QString& text) override { events.push_back({Event::Text, anchor, text, 0, fore_}); }
    void layGround(QPoint at, int index) override { events.push_back({Event::Ground, at, {}, index, fore_}); }
    void drawPicture(QPoint at, int index) override { events.push_back({Event::Picture, at, {}, index, fore_}); }
    double textWidth(const QString& text) const override { return kCharWidth * double(text.size()); }

    // The cells by their top left corner.
    std::map<std::pair<int32_t, int32_t>, PrintedCell> cells() const
    {
        std::map<std::pair<int32_t, int32_t>, PrintedCell> out;
        std::vector<PrintedText> pending;
        for (const Event& e : events) {
            PrintedCell* cell = e.kind == Event::Text ? nullptr : &out[{e.at.y(), e.at.x()}];
            if (e.kind == Event::Text) {
                pending.push_back({e.at, e.text, e.color});
            } else if (e.kind == Event::Ground) {
                cell->ground = e.picture;
            } else {
                cell->texts = std::move(pending);
                cell->picture = e.picture;
                pending.clear();
            }
        }
        return out;
    }

    // Every ground comes before the texts of its row (texts anchored within its cell's height).
    bool groundsBeforeTheirRowsTexts() const
    {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].kind != Event::Ground)
                continue;
            const int32_t top = events[i].at.y();
            for (size_t j = 0; j < i; ++j)
                if (events[j].kind == Event::Text && events[j].at.y() >= top && events[j].at.y() < top + kCell)
                    return false;
        }
        return true;
    }

    std::vector<Event> events;

private:
    int32_t fore_ = -1;
};

class PrintPage : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        core::app().CellSize = kCell;
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        form().drawOnForTests(&canvas);
    }

    FormStampa& form() { return FormStampa::Load(); }

    // What was printed at cell column `col` of printed row `printed`; a cell that printed
    // nothing reads as picture 0.
    PrintedCell printed(int printedRow, int col) const
    {
        const auto cells = canvas.cells();
        const auto it = cells.find({rowY(printedRow), cellX(col)});
        return it == cells.end() ? PrintedCell{} : it->second;
    }

    RecordingCanvas canvas;
};

} // namespace printtest
