#pragma once
// What the benchmarks that draw pages share: a large ladder sheet, and the reference they are
// measured against.
#include "bench/inturn.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/vb/programstate.h"
#include "render/page_ui.h"

#include <QDir>
#include <memory>

#include <QImage>
#include <QScrollBar>
#include <QString>
#include <benchmark/benchmark.h>

#include <chrono>

namespace benchsupport {

// A fresh program reading the installed tree's texts (English): the database stays open as
// long as the handle lives.
inline std::unique_ptr<dao::Database> freshProgramWithInstalledTexts(const QString& distDir)
{
    vb::resetProgramState();
    std::unique_ptr<dao::Database> db = dao::Database::Open(QDir(distDir).filePath(QStringLiteral("FileInc/var.mdb")), true);
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    core::settings().LanguageIndex = 1;
    return db;
}

// The status bar of a page drawn off screen: three panels that show nothing.
class QuietPageUi : public render::PageUi {
public:
    int statusPanelCount() const override { return 3; }
    void setStatusPanelText(int, const QString&) override {}
};

// Every row a rung of a rail, contacts with comments and names, wires and a coil; every fifth
// row a comparison, every fiftieth a separator with its title.
inline void fillLadderSheet(int rows)
{
    core::InizializzaMemoriaCelle();
    if (rows > core::StartSheetRows)
        core::growSheetRows(int16_t(rows - core::StartSheetRows));
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    for (int r = 0; r < rows; ++r) {
        if (r % 50 == 0) {
            for (int c = 0; c < core::SheetColumns; ++c)
                s.IndiceBitMapCella_RC(r, c) = core::SEPA;
            s.TestoDescrizioneCella_RC(r, 0) = QStringLiteral("(Main) Section %1 of the conveyor line").arg(r / 50);
            continue;
        }
        s.IndiceBitMapCella_RC(r, 0) = core::VCC;
        for (int c = 1; c < 17; ++c) {
            const bool contact = c % 4 == 1;
            s.IndiceBitMapCella_RC(r, c) = contact ? core::NA : core::WIRE;
            if (contact) {
                s.TestoFunzioneLogicaEnumero_RC(r, c) = QStringLiteral("I%1").arg(c);
                s.TestoDescrizioneCella_RC(r, c) = QStringLiteral("sensor %1").arg(c);
                s.TestoNomeFunzione_RC(r, c) = QStringLiteral("Sensor%1").arg(c);
            }
        }
        if (r % 5 == 0) {
            s.IndiceBitMapCella_RC(r, 3) = core::IFF;
            s.TestoParametriFunzioneLogica_RC(r, 3) = QStringLiteral("(D1>D2)");
        }
        s.IndiceBitMapCella_RC(r, 17) = core::BOB;
        s.TestoFunzioneLogicaEnumero_RC(r, 17) = QStringLiteral("Q%1").arg(r % 64);
        s.TestoDescrizioneCella_RC(r, 17) = QStringLiteral("output %1").arg(r % 64);
    }
}

// A drawn page against a bare fill of the image it was drawn into, timed in turn (InTurn): each
// page is followed by one fill. vs_fill: the median page against the median fill.
class PagesAndFills {
public:
    explicit PagesAndFills(QImage& image) : image_(image) {}

    template <class Draw>
    void time(Draw draw)
    {
        times_.time(draw, [&] {
            image_.fill(Qt::white);
            benchmark::DoNotOptimize(image_.bits());
        });
    }

    qsizetype pages() const { return qsizetype(times_.count()); }

    void report(benchmark::State& state) const
    {
        times_.report(state, "vs_fill");
        state.counters["fill_us"] = times_.referenceMedian() * 1e6;
    }

private:
    QImage& image_;
    InTurn times_;
};

// Scrolls the sheet from top to bottom a page at a time, drawing every page, once per iteration
// of the benchmark; counts the pages and answers the seconds per page.
template <class Draw>
double secondsPerScrolledPage(benchmark::State& state, QScrollBar& bar, int page, Draw draw)
{
    int64_t pages = 0;
    const auto from = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bar.setValue(0);
        for (int first = page; first <= bar.maximum(); first += page) {
            bar.setValue(first);
            draw();
            ++pages;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.SetItemsProcessed(pages);
    return pages > 0 ? seconds / double(pages) : 0.0;
}

// The same, each page timed against a fill.
template <class Draw>
void scrollByPages(benchmark::State& state, QScrollBar& bar, int page, PagesAndFills& times, Draw draw)
{
    for (auto _ : state) {
        bar.setValue(0);
        for (int first = page; first <= bar.maximum(); first += page)
            times.time([&] {
                bar.setValue(first);
                draw();
            });
    }
    state.counters["pages"] = double(times.pages()) / double(state.iterations());
    state.SetItemsProcessed(times.pages());
}

} // namespace benchsupport
