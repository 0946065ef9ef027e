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
    double textWidth(const QString& text) const override
    {
        return measuring ? measuring->textWidth(text) : kCharWidth * double(text.size());
    }

    // The texts anchored within printed row k, in the order printed.
    std::vector<PrintedText> textsOfRow(int printed) const
    {
        std::vector<PrintedText> out;
        for (const Event& e : events)
            if (e.kind == Event::Text && e.at.y() >= rowY(printed) && e.at.y() < rowY(printed + 1))
                out.push_back({e.at, e.text, e.color});
        return out;
    }
    // The picture, or ground, drawn at a cell; 0 for none.
    int pictureAt(int printed, int col, Event::Kind kind = Event::Picture) const
    {
        int found = 0;
        for (const Event& e : events)
            if (e.kind == kind && e.at == QPoint(cellX(col), rowY(printed)))
                found = found ? -1 : e.picture; // -1: drawn twice
        return found;
    }
    int groundAt(int printed, int col) const { return pictureAt(printed, col, Event::Ground); }
    // Per row: the grounds, then the texts, then the pictures, so that neither a ground nor a
    // text covers a picture's strokes.
    bool layersInOrder() const
    {
        std::map<int32_t, int> reached; // the highest layer drawn so far, by row
        for (const Event& e : events) {
            int& highest = reached.try_emplace(rowOf(e), 0).first->second;
            if (layer(e) < highest)
                return false;
            highest = layer(e);
        }
        return true;
    }

    std::vector<Event> events;
    // A canvas whose font measures the texts instead.
    const render::PrintCanvas* measuring = nullptr;

private:
    // The top of the printed row a drawing lies in.
    static int32_t rowOf(const Event& e) { return e.at.y() - (e.at.y() - rowY(0)) % kCell; }
    static int layer(const Event& e) { return e.kind == Event::Ground ? 0 : e.kind == Event::Text ? 1 : 2; }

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

    // The print window without its load, which would run a whole print job.
    FormStampa& form() { return form_; }

    RecordingCanvas canvas;
    FormStampa form_;
};

} // namespace printtest
