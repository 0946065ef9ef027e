// Poll ticks of the online monitor over a simulated controller that paces its bytes at the line
// rate: registers read per second against what the line itself could carry for the same mix of
// requests (each n-register read: request, reply and the frame gap before each, 10 bits a byte).
// And the redraw of one tick in which every watched cell of a full page changes (marks, pictures,
// live labels, and the grid's paint of what they invalidated) against a bare full repaint of
// the same page, timed in turn.
#include "bench/benchmain.h"
#include "bench/inturn.h"
#include "bench/pagebench.h"
#include "bench/simbench.h"
#include "compiler/b_compiler.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "monitor/formdebug.h"
#include "monitor/monitor_ui.h"
#include "monitor/page_view.h"
#include "render/elementpictures.h"
#include "render/sheetgrid.h"
#include "platform/dao/dao.h"
#include "platform/vb/programstate.h"
#include "tools/ctlsim/simulator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchView : public monitor::PageView {
public:
    QString labelCaption(int index) const override { return captions_[static_cast<size_t>(index)]; }
    void setLabelCaption(int index, const QString& caption) override { captions_[static_cast<size_t>(index)] = caption; }
    int32_t labelWidth(int) const override { return 400; }
    void setLabelLeft(int, int32_t) override {}
    void linkLost(const QString&) override {}
    void linkRestored() override {}

private:
    std::array<QString, 504> captions_;
};

// The main window's parts the monitor's start locks: none here.
class BenchMonitorUi : public monitor::MonitorUi {
public:
    void releaseDebugButton() override {}
    int32_t mainAreaRow() const override { return 0; }
    bool mainButtonEnabled(const QString&) const override { return false; }
    void setMainToolbarButtonEnabled(const QString&, bool) override {}
    bool menuEnabled(const QString&) const override { return false; }
    void setMenuEnabled(const QString&, bool) override {}
    bool dataTablesEnabled() const override { return false; }
    void setDataTablesEnabled(bool) override {}
    bool variableWindowLoaded() const override { return true; }
    void updateVariables() override {}
    void setVariableWindowEnabled(bool) override {}
    void hideVariableWindow() override {}
    void unloadVariableWindow() override {}
};

BenchView g_view;
BenchMonitorUi g_monitorUi;
std::unique_ptr<dao::Database> g_db;

void put(int r, int c, int16_t kind, const char* code, int16_t number)
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(r, c) = kind;
    s.TestoFunzioneLogicaEnumero_RC(r, c) = QString::fromLatin1(code);
    s.NumeroFunzioneLogicaCella_RC(r, c) = number;
    s.IndiceTipoFunzioneLogicaCella_RC(r, c) = 0;
}

void param(int r, int c, int slot, int16_t area, int32_t value)
{
    core::sheet().TipoParametro_NRC0(slot, r, c) = area;
    core::sheet().ValoreParametro_NRC0(slot, r, c) = value;
}

// The page of the monitor's plan test: inputs over two words, coils, bit contacts on a word and
// on a constant, comparisons, MOV on a two-word area and FM on a counter.
void fixturePage()
{
    core::InizializzaMemoriaCelle();
    for (int r = 1; r <= 5; ++r) {
        put(r, 0, core::VCC, "", 0);
        for (int c = 1; c < 5; ++c)
            put(r, c, core::WIRE, "", 0);
        put(r, 5, core::BOB, r % 2 ? "Q1" : "M17", r % 2 ? 0 : 16);
    }
    put(1, 1, core::NA, "I1", 0);
    put(1, 2, core::NA, "I20", 19);
    put(1, 3, core::NC, "II3", 2);
    put(2, 1, core::NA, "I17", 16);
    for (auto [c, area, number, bit] : {std::array{2, 1, 10, 3}, std::array{3, 0, 5, 0}}) {
        put(2, c, core::NA, "BIT", -1);
        core::sheet().IndiceTipoFunzioneLogicaCella_RC(2, c) = 12;
        param(2, c, 0, static_cast<int16_t>(area), number);
        param(2, c, 1, static_cast<int16_t>(bit), 0);
    }
    put(3, 1, core::IFF, "IF", -1);
    param(3, 1, 0, 1, 3), param(3, 1, 1, 2, 0), param(3, 1, 2, 0, 100);
    put(3, 2, core::IFF, "IF", -1);
    param(3, 2, 0, 10, 2), param(3, 2, 1, 0, 0), param(3, 2, 2, 1, 3);
    put(3, 5, core::BOB, "MOV", -1);
    param(3, 5, 0, 12, 4);
    core::sheet().TestoParametriFunzioneLogica_RC(3, 5) = QStringLiteral("(PMV4=VW3)");
    put(4, 5, core::BOB, "FM", -1);
    param(4, 5, 0, 10, 2);
    core::sheet().TestoParametriFunzioneLogica_RC(4, 5) = QStringLiteral("(CVW2=12)");
    B_Compiler::NumberNodes();
}

// The KR480's areas the page uses: VW, CVW (counted from 1) and PMV (two registers a value).
monitor::AreaMapping areaMap()
{
    monitor::AreaMapping map;
    map.MBstart.assign(13, 0);
    map.IndPrimaWord.assign(13, 0);
    map.NumWordRead.assign(13, 0);
    map.HasRow.assign(13, false);
    for (auto [area, start, first, words] : {std::array{1, 3000, 0, 1}, std::array{10, 1800, 1, 1}, std::array{12, 7000, 0, 2}}) {
        map.MBstart[size_t(area)] = start;
        map.IndPrimaWord[size_t(area)] = first;
        map.NumWordRead[size_t(area)] = words;
        map.HasRow[size_t(area)] = true;
    }
    return map;
}

void drawPage(FormDebug& f)
{
    f.EmptyWatchLists();
    const core::Sheet& s = core::sheet();
    for (int r = 0; r < 28; ++r)
        for (int c = 0; c < core::SheetColumns; ++c) {
            switch (s.IndiceBitMapCella_RC(r, c)) {
            case core::VCC: f.InsertNode(r, c, 0); break;
            case core::BOB:
                f.InsertNode(r, c, 1);
                f.InsertCoil(r, c);
                break;
            case core::NA:
            case core::NC:
                if (s.NumeroFunzioneLogicaCella_RC(r, c) >= 0)
                    f.FlagNames.append(s.TestoFunzioneLogicaEnumero_RC(r, c).trimmed());
                else
                    f.InsertBIT(r, c);
                break;
            case core::IFF: f.InsertIF(r, c); break;
            default: break;
            }
        }
    f.FlagNames.removeDuplicates();
    f.ModbusReg();
}

void MonitorTicksPaced(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const auto sim = benchsupport::startController(state, "KR480x1", rate, 13);
    if (!sim)
        return;
    // The window opens its port from these when it loads.
    core::settings().ComPortNumber = 13;
    core::project().SerialSettings = QStringLiteral("%1,n,8,1").arg(rate);
    FormDebug& form = FormDebug::Load();
    if (!form.SMRXDebug.PortOpen()) {
        state.SkipWithError("the monitor did not open the simulated controller's port");
        FormDebug::Discard();
        return;
    }
    form.AreaMap = areaMap();
    form.ModelAreaBases = monitor::basesOf(QStringLiteral("KR480x1"));
    drawPage(form);

    // The plan's reads: their count and registers, and the line's time for them.
    std::vector<int> widths(form.FlagRegisters.size() + form.NodeRegisters.size(), 1);
    for (const auto* groups : {&form.BitContactGroups, &form.IfGroups, &form.BlockGroups})
        for (const monitor::RegisterGroup& g : *groups)
            if (g.Register >= 0)
                widths.push_back(g.TwoWords ? 2 : 1);
    double lineSecondsPerTick = 0;
    int registersPerTick = 0;
    for (int n : widths) {
        lineSecondsPerTick += benchsupport::modbusExchangeSeconds(8, 5 + 2 * n, rate);
        registersPerTick += n;
    }

    int64_t lost = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        form.TimerDebug_Timer();
        lost += form.LinkLost() ? 1 : 0;
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double lineLimit = registersPerTick / lineSecondsPerTick;
    const double regsPerSecond = static_cast<double>(state.iterations()) * registersPerTick / seconds;
    state.counters["reads_per_tick"] = static_cast<double>(widths.size());
    state.counters["regs_per_s"] = regsPerSecond;
    state.counters["line_limit_regs_per_s"] = lineLimit;
    state.counters["of_line_limit"] = regsPerSecond / lineLimit;
    state.counters["lost_ticks"] = static_cast<double>(lost);
    state.SetLabel(std::to_string(rate) + " bit/s");
    FormDebug::Discard();
    sim->stop();
    qunsetenv("LADRIX_COM13");
}

// A tick reads ten times; two seconds give the steady state some dozens of ticks.
BENCHMARK(MonitorTicksPaced)->Arg(19200)->Arg(115200)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The sheet window's grid as the monitor labels and marks it, with the light picture list.
class GridPage : public monitor::SheetGridView {
public:
    explicit GridPage(render::SheetGrid& grid)
        : monitor::SheetGridView(grid)
    {
        render::addElementPictures(list_, render::PictureSet::Light);
        list_.Add(QStringLiteral("NEW_BLANK"), render::plainPicture(Qt::white));
        list_.Add(QStringLiteral("ACTIVE"), render::plainPicture(Qt::cyan));
    }
    const imagelist::ImageList& pictures(bool) const override { return list_; }

private:
    imagelist::ImageList list_;
};

// A full page of 28 rungs, each an NA and an NC contact, a comparison and a coil, drawn on a
// grid as the live page shows it.
void fullPage(render::SheetGrid& grid, const imagelist::ImageList& list, std::vector<int32_t>& watched,
              std::vector<int>& labelled)
{
    core::InizializzaMemoriaCelle();
    const int16_t kinds[] = {core::VCC, core::NA, core::NC, core::IFF, core::WIRE, core::BOB};
    const QFont font(QStringLiteral("Sans"), 8);
    for (int r = 0; r < render::PageRows; ++r)
        for (int c = 0; c < render::PageColumns; ++c) {
            const int16_t kind = c < 6 ? kinds[c] : int16_t{core::BLANK};
            put(r, c, kind, kind == core::BLANK ? "" : "X1", 0);
            const int t = r * render::PageColumns + c;
            render::GridImage& image = grid.Casella(t);
            image.setPicture(list.Overlay(QStringLiteral("NEW_BLANK"), render::elementKeyOfKind(kind)));
            image.setLeft(c * 480);
            image.setTop(r * 480);
            image.setSide(480);
            image.setVisible(true);
            render::GridLabel& label = grid.CasellaText(t);
            label.setFont(font);
            label.setLeft(c * 480 + 100);
            label.setTop(r * 480);
            label.setVisible(true);
            monitor::placeMark(grid, t, monitor::markLeft(c), monitor::markTop(grid, r), false);
            if (kind != core::BLANK && kind != core::WIRE)
                watched.push_back(r * core::SheetColumns + c);
            if (kind == core::IFF)
                labelled.push_back(t);
        }
}

void TickRedrawOfAFullPage(benchmark::State& state)
{
    render::SheetGrid grid;
    grid.resize(render::PageColumns * 32, render::PageRows * 32);
    GridPage page(grid);
    monitor::setPageView(&page);
    core::settings().HighlightActiveLines = true;
    std::vector<int32_t> watched;
    std::vector<int> labelled;
    fullPage(grid, page.pictures(false), watched, labelled);
    core::sheetView().VisibleRows = render::PageRows;
    FormDebug::values().ValoreScroll = 0;
    FormDebug& form = FormDebug::Load();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);

    // Each tick against the whole page painted again with nothing changed, timed in turn.
    const std::vector<int32_t> none;
    bool on = false;
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [&] {
                on = !on;
                form.PreviousActiveCells = on ? none : watched;
                form.ActiveCells = on ? watched : none;
                for (int t : labelled)
                    page.setLabelCaption(t, on ? QStringLiteral(" 250 >  100") : QStringLiteral(" 50 >  100"));
                form.ApplyActiveChanges();
                grid.render(&image, QPoint(), grid.pendingPaint());
            },
            [&] { grid.render(&image); });
    state.counters["cells_changed"] = static_cast<double>(watched.size());
    times.report(state, "vs_full_repaint");
    FormDebug::Discard();
    monitor::setPageView(&g_view);
    core::settings().HighlightActiveLines = false;
    fixturePage();
}

BENCHMARK(TickRedrawOfAFullPage)->Unit(benchmark::kMicrosecond);

void setUp()
{
    g_db = benchsupport::freshProgramWithInstalledTexts(QStringLiteral(LADRIX_DIST_DIR));
    core::settings().PlcType = QStringLiteral("KR480x1");
    core::app().AppPath = QStringLiteral(LADRIX_DIST_DIR);
    core::app().CellSize = 480;
    monitor::PollTimer::setFiresForTests(false);
    monitor::setPageView(&g_view);
    monitor::setMonitorUi(&g_monitorUi);
    fixturePage();
}

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        g_db.reset();
    });
}
