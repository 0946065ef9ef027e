// The monitor's page writers: the visible page drawn as the live view, and in the same pass the
// cells the poll must watch, handed to the watch items before the poll plan is rebuilt.
#include "core/sheet.h"
#include "core/state.h"
#include "monitor/formdebug.h"
#include "monitor/monitor_ui.h"
#include "monitor/page_view.h"
#include "platform/imagelist/imagelist.h"
#include "platform/vb/fixedstring.h"
#include "render/page_ui.h"
#include "render/pagewriter.h"
#include "render/sheetgrid.h"

#include <QSet>
#include <algorithm>
#include <optional>

void FormDebug::WritePageDebug()
{
    TimerDebug.setEnabled(false);
    if (core::sheetView().ShowSymbolNames) {
        WritePageDebVar();
        return;
    }
    writeLivePage(false, true);
}

void FormDebug::WritePageDebug_OldSys()
{
    TimerDebug.setEnabled(false);
    if (core::sheetView().ShowSymbolNames) {
        WritePageDebVar_OldSys();
        return;
    }
    writeLivePage(false, false);
}

void FormDebug::WritePageDebVar() { writeLivePage(true, true); }

void FormDebug::WritePageDebVar_OldSys() { writeLivePage(true, false); }

namespace {
struct PassDepth {
    explicit PassDepth(int& depth)
        : depth_(depth)
    {
        ++depth_;
    }
    ~PassDepth() { --depth_; }
    PassDepth(const PassDepth&) = delete;
    PassDepth& operator=(const PassDepth&) = delete;

private:
    int& depth_;
};

// Codes kept once each in order of first appearance; empty ones dropped. Case counts.
QStringList distinctNames(const QStringList& names)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        kept.append(name);
    }
    return kept;
}
} // namespace

void FormDebug::writeLivePage(bool symbols, bool ntFamily)
{
    const PassDepth depth(passDepth_);
    // No tick may run on half-built lists, nor after a nested pass has built them early.
    TimerDebug.setEnabled(false);
    monitor::PageSheet& page = monitor::pageSheet();
    // The symbol view reads the scroll bar, the code view what the scroll handler stored.
    auto firstRow = [&] { return symbols ? page.firstRow() : values().ValoreScroll; };

    const int32_t mainRow = monitor::monitorUi().mainAreaRow();
    int32_t first = firstRow();
    if (first < mainRow && page.firstRow() < mainRow) {
        // The monitor shows nothing above the main program area. Moving the scroll bar redraws
        // the whole page from there; this pass then has nothing left to do.
        const int32_t target = std::min(mainRow, page.firstRowMax());
        if (target > page.firstRow()) {
            const uint64_t before = passesDone_;
            page.setFirstRow(target);
            if (passesDone_ != before) {
                if (passDepth_ == 1)
                    TimerDebug.setEnabled(true);
                return;
            }
            first = firstRow();
        }
    }

    EmptyWatchLists();
    const int panels = render::pageUi().statusPanelCount();
    render::SheetGrid* grid = page.grid();
    if (grid) {
        const core::Sheet& s = core::sheet();
        const core::Settings& options = core::settings();
        const render::View view = symbols ? render::View::Symbolic : render::View::Code;
        const render::Family family = ntFamily ? render::Family::Nt : render::Family::Win9x;
        const imagelist::ImageList& list = page.pictures(!ntFamily);
        render::PagePictures pictures(list, family);
        const bool onCyan = ntFamily && options.HighlightActiveLines && !SequentialMode;
        std::optional<imagelist::Picture> ncOnCyan;
        render::CellLook empty;
        empty.key = QStringLiteral("BLANK");

        const int rows = core::sheetView().VisibleRows;
        for (int i = 0; i < render::PageRows; ++i) {
            for (int c = 0; c < render::PageColumns; ++c) {
                const int p = i * render::PageColumns + c;
                if (i >= rows) {
                    // Rows a fit has just hidden keep no mark.
                    grid->Shape(p).setVisible(false);
                    continue;
                }
                const int32_t r = first + i;
                if (r < mainRow || r >= s.IndiceBitMapCella_RC.rows()) {
                    render::showCell(*grid, p, empty, pictures);
                    monitor::placeMark(*grid, p, monitor::markLeft(c), monitor::markTop(*grid, i), false);
                    continue;
                }
                const int16_t kind = s.IndiceBitMapCella_RC(r, c);
                render::showCell(*grid, p, render::lookOf(r, c, view, family, render::PageOwner::Monitor), pictures);
                // An NC contact is drawn conducting: its variable counts as off until a tick reads it.
                monitor::placeMark(*grid, p, monitor::markLeft(c), monitor::markTop(*grid, i), kind == core::NC);
                if (kind == core::NC && onCyan) {
                    if (!ncOnCyan)
                        ncOnCyan = list.Overlay(QStringLiteral("ACTIVE"),
                                                options.KeepNcSymbol ? QStringLiteral("NC") : QStringLiteral("NA"));
                    grid->Casella(p).setPicture(*ncOnCyan);
                }
                collectCell(kind, r, c);
            }
        }
    }

    if (!page.lightBackground())
        page.setPageRefresh();
    render::showCursorStatus(panels, first);
    FlagNames = distinctNames(FlagNames);
    FlagNameCount = static_cast<int16_t>(FlagNames.size());
    ModbusReg();
    ActiveCells.clear();
    PreviousActiveCells.clear();
    ++passesDone_;
    if (passDepth_ > 1)
        TimerDebug.setEnabled(false);
}

void FormDebug::collectCell(int16_t kind, int32_t row, int32_t col)
{
    const core::Sheet& s = core::sheet();
    const bool nodes = !SequentialMode;
    switch (kind) {
    case core::VCC:
    case core::WIRE:
    case core::NODO:
    case core::NODOV:
    case core::WIREV:
    case core::CURVA1:
    case core::CURVA2:
    case core::NODOVD:
        if (nodes)
            InsertNode(row, col, 0);
        break;
    case core::NA:
    case core::NC:
        if (s.NumeroFunzioneLogicaCella_RC(row, col) >= 0) {
            FlagNames.append(vb::trimBlanks(s.TestoFunzioneLogicaEnumero_RC(row, col)));
            ++FlagNameCount;
        } else {
            const int16_t type = s.IndiceTipoFunzioneLogicaCella_RC(row, col);
            if (type == 12 || type == 13) // a bit of a word
                InsertBIT(row, col);
        }
        break;
    case core::BOB:
        // A coil and a NOT follow the node on their left.
        if (nodes)
            InsertNode(row, col, 1);
        InsertCoil(row, col);
        break;
    case core::NOTT:
        if (nodes)
            InsertNode(row, col, 1);
        break;
    case core::IFF:
        InsertIF(row, col);
        break;
    default:
        break;
    }
}
