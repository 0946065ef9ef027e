/*
 * Numbers the sheet's nodes and checks its drawing before generation. NumberNodes walks rows top
 * to bottom and cells left to right, giving each wire, node and separator cell a number through
 * NumeroNodo. A cell therefore only reads numbers already given to its left or above, and
 * separators raise the counter to a multiple of 16. CheckConnections walks the same order,
 * reporting open ends, miswired cells and catalogue faults, and then runs checkCapacity. That
 * check reads the overflow position NumberNodes records, and the walk compares NumeroNodo values,
 * so NumberNodes must run first.
 */
#include "compiler/b_compiler.h"
#include "compiler/catalogue_check.h"
#include "compiler/comp_opt.h"
#include "compiler/messages.h"

#include "core/sheet.h"

#include <QRegularExpression>

namespace B_Compiler {
namespace {

using namespace core;

constexpr int LastCol = SheetColumns - 1;

// Elements that hand their left node on to a net on their right.
bool isContact(int16_t k)
{
    return k == NA || k == NC || k == IFF || k == NOTT || k == NAP || k == NAN_;
}

// Cells that produce a statement of their own.
bool isElement(int16_t k)
{
    return isContact(k) || k == BOB;
}

bool isOneOf(int16_t k, std::initializer_list<int16_t> kinds)
{
    for (int16_t x : kinds)
        if (x == k)
            return true;
    return false;
}

} // namespace

// Scans right from the cell after col. An element reached first gives -1. A NODOV or CURVA1
// reached first gives the number of the cell above it, which is 0 in row 0, and an empty scan to
// the last column also gives 0. Rows above are already numbered when this is called.
int16_t FindChainNode(int16_t row, int16_t col)
{
    Sheet& s = sheet();
    for (int c = col + 1; c <= LastCol; ++c) {
        const int16_t k = s.IndiceBitMapCella_RC(row, c);
        if (isElement(k))
            return -1;
        if (k == NODOV || k == CURVA1)
            return row > 0 ? s.NumeroNodo(row - 1, c) : int16_t(0);
    }
    return 0;
}

void NumberNodes()
{
    Sheet& s = sheet();
    CompilerState& st = state();
    st.NodeOverflowRow = -1;
    st.NodeOverflowCol = -1;
    // Numbering starts at 1, since 0 is the rail's number.
    int32_t counter = 1;

    auto overflowAt = [&](int r, int c) {
        if (st.NodeOverflowRow < 0) {
            st.NodeOverflowRow = r;
            st.NodeOverflowCol = int16_t(c);
        }
    };
    // A new number, or 0 (the rail's) once the 16-bit counter is spent.
    auto newNode = [&](int r, int c) -> int16_t {
        // Once the counter reaches MaxCounter, every further new node gets 0. Only the first such
        // cell is recorded for the report.
        if (counter >= MaxCounter) {
            overflowAt(r, c);
            return 0;
        }
        return int16_t(counter++);
    };

    for (int r = 0; r < s.SheetRows; ++r) {
        for (int c = 0; c < SheetColumns; ++c) {
            int16_t n = 0;
            const int16_t k = s.IndiceBitMapCella_RC(r, c);
            const int16_t left = c > 0 ? s.IndiceBitMapCella_RC(r, c - 1) : int16_t(0);
            switch (k) {
            case WIRE:
            case NODO:
                // A wire right of a contact chains to the vertical junction further right, or
                // starts a new number when an element comes first.
                if (c > 0 && isContact(left)) {
                    const int16_t chain = FindChainNode(int16_t(r), int16_t(c));
                    n = chain == -1 ? newNode(r, c) : chain;
                } else if (c > 0 && (k == WIRE ? isOneOf(left, {WIRE, CURVA2, NODOVD, NODO})
                                               : isOneOf(left, {NODO, CURVA2, WIRE}))) {
                    n = s.NumeroNodo(r, c - 1);
                }
                break;
            case NODOV:
            case WIREV:
            case CURVA1:
            case CURVA2:
            case NODOVD:
                // Vertical pieces take the number of the cell above when that cell joins
                // downwards; otherwise they stay 0.
                if (r > 0 && isOneOf(s.IndiceBitMapCella_RC(r - 1, c), {NODO, NODOV, WIREV, NODOVD}))
                    n = s.NumeroNodo(r - 1, c);
                break;
            case SEPA:
                // Raises the counter to the next multiple of 16 unless it is 1 or already a
                // multiple. For example, 37 becomes 37 - 5 + 16 = 48. If that passes MaxCounter,
                // the overflow is recorded and the counter stays where it was.
                if (counter != 1 && counter % 16 != 0) {
                    const int32_t raised = counter - counter % 16 + 16;
                    if (raised > MaxCounter)
                        overflowAt(r, c);
                    else
                        counter = raised;
                }
                // The separator stores the counter value, which is also the next number newNode
                // hands out.
                n = int16_t(counter);
                break;
            default:
                break;
            }
            // Every cell is written, so cells of other kinds are reset to 0.
            s.NumeroNodo(r, c) = n;
        }
    }
    // NodesUsed is the next free number, not the last one given.
    st.NodesUsed = int16_t(counter);
}

namespace {

// The checks beyond the cell-by-cell walk, for sheets the generated code could not hold or
// the compiler could not turn into C: each is reported as a fault that stops the compile.
bool checkCapacity()
{
    Sheet& s = sheet();
    const CompilerState& st = state();
    // A node overflow is reported at the first cell that got 0 in its place.
    if (st.NodeOverflowRow >= 0)
        return ReportStop(st.NodeOverflowRow, st.NodeOverflowCol, TextTooManyNodes);

    const bool areas = SheetHasAreas();
    const bool seq = areas && CompileModeWord() == QLatin1String("O-SEQ");

    // Area boundaries: every separator row opens one; without areas the whole sheet is one.
    std::vector<int> starts;
    if (areas) {
        for (int r = 0; r < s.SheetRows; ++r)
            if (s.IndiceBitMapCella_RC(r, 0) == SEPA)
                starts.push_back(r);
    } else {
        starts.push_back(0);
    }

    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_]+$"));
    int32_t edgeBits = 0;
    for (size_t a = 0; a < starts.size(); ++a) {
        const int first = starts[a];
        // An area runs from its separator row up to the next separator row. When areas exist, rows
        // above the first separator belong to none.
        const int end = a + 1 < starts.size() ? starts[a + 1] : s.SheetRows;
        if (areas) {
            const QString title = s.TestoDescrizioneCella_RC(first, 0).str();
            if (!kName.match(AreaNameOf(title)).hasMatch())
                return ReportStop(first, 0, TextAreaTitle, QLatin1Char('"') + vb::rtrimBlanks(title) + QLatin1Char('"'));
        }
        int32_t statements = 0;
        int32_t edges = 0;
        for (int r = first; r < end; ++r) {
            for (int c = 0; c < SheetColumns; ++c) {
                const int16_t k = s.IndiceBitMapCella_RC(r, c);
                if (!isElement(k))
                    continue;
                // Elements are counted per area, and the report names the element that passes the
                // limit.
                if (++statements > MaxCounter)
                    return ReportStop(r, c, TextTooManyStatements);
                if (k == NAP || k == NAN_)
                    ++edges;
            }
        }
        if (seq) {
            // edgeBits accumulates over all areas, so the limit applies to the sheet's total after
            // each area's edges are added and passed through NextEdgeWord.
            edgeBits = NextEdgeWord(edgeBits + edges);
            if (edgeBits > MaxCounter)
                return ReportStop(first, 0, TextTooManyEdgeBits);
            int faultRow = 0, faultCol = 0;
            // With askGoOn false, ReportCell returns false, which stops the compile.
            if (Mod_CompOpt::FindGraphFault(int16_t(first), int16_t(end), faultRow, faultCol))
                return ReportCell(faultRow, faultCol, TextSequentialGraph, false);
        }
    }
    return true;
}

} // namespace

bool CheckConnections()
{
    Sheet& s = sheet();
    // With no catalogue for the model, the catalogue checks are skipped.
    const std::optional<ElementCatalogue> catalogue = ElementCatalogue::ofModel();
    const int lastRow = s.SheetRows - 1;
    // The last reported cell is remembered so that a blank cell open on several sides is reported
    // only once. A "No" answer ends the walk with false.
    int lastR = -1, lastC = -1;
    auto isLast = [&](int r, int c) { return lastR == r && lastC == c; };
    auto setLast = [&](int r, int c) { lastR = r; lastC = c; };

    for (int r = 0; r <= lastRow; ++r) {
        for (int c = 0; c < SheetColumns; ++c) {
            const int16_t k = s.IndiceBitMapCella_RC(r, c);
            const int16_t left = c >= 1 ? s.IndiceBitMapCella_RC(r, c - 1) : int16_t(0);
            const int16_t right = c <= LastCol - 1 ? s.IndiceBitMapCella_RC(r, c + 1) : int16_t(0);

            if (k == BLANK) {
                // A blank cell right of something that drives a net leaves that net open.
                if (c >= 1 && isOneOf(left, {VCC, NA, NC, WIRE, CURVA2, IFF, NOTT, NAP, NAN_}) && !isLast(r, c)) {
                    if (!ReportCell(r, c, 858, true))
                        return false;
                    setLast(r, c);
                }
                // A blank cell left of something that needs an input leaves that input unfed.
                if (c <= LastCol - 1 && isOneOf(right, {NA, NC, WIRE, BOB, CURVA1, IFF, NOTT, NAP, NAN_})
                    && !isLast(r, c)) {
                    if (!ReportCell(r, c, 858, true))
                        return false;
                    setLast(r, c);
                }
                // The curve below is the cell reported, but the blank cell is the one remembered.
                if (r < lastRow && isOneOf(s.IndiceBitMapCella_RC(r + 1, c), {CURVA1, CURVA2}) && !isLast(r, c)) {
                    if (!ReportCell(r + 1, c, 858, true))
                        return false;
                    setLast(r, c);
                }
            }
            if (k == WIREV) {
                // A vertical wire in the last row has nothing below it to join.
                if (r == lastRow) {
                    if (!ReportCell(r, c, 858, true))
                        return false;
                } else {
                    if (!isOneOf(s.IndiceBitMapCella_RC(r + 1, c), {NODOV, WIREV, CURVA1, CURVA2, NODOVD})) {
                        if (!ReportCell(r + 1, c, 858, true))
                            return false;
                        setLast(r + 1, c);
                    }
                    // In the first row there is nothing above to join: the vertical wire
                    // itself is reported.
                    const int ar = r > 0 ? r - 1 : r;
                    if ((r == 0 || !isOneOf(s.IndiceBitMapCella_RC(r - 1, c), {NODO, NODOV, WIREV, NODOVD}))
                        && !isLast(ar, c)) {
                        if (!ReportCell(ar, c, 858, true))
                            return false;
                        setLast(ar, c);
                    }
                    // A vertical wire joins nothing sideways, so any left neighbour other than BOB
                    // or BLANK is reported.
                    if (c >= 1 && !isOneOf(left, {BOB, BLANK}) && !isLast(r, c)) {
                        if (!ReportCell(r, c - 1, 858, true))
                            return false;
                        setLast(r, c);
                    }
                    if (c <= LastCol - 1 && right != BLANK && !isLast(r, c)) {
                        if (!ReportCell(r, c + 1, 858, true))
                            return false;
                        setLast(r, c);
                    }
                }
            }
            if (k == CURVA2 && c >= 1 && !isOneOf(left, {BOB, BLANK})) {
                if (!ReportCell(r, c - 1, 858, true))
                    return false;
                setLast(r, c - 1);
            }
            if (k == CURVA1 && c <= LastCol - 1 && right != BLANK) {
                if (!ReportCell(r, c + 1, 858, true))
                    return false;
                setLast(r, c + 1);
            }
            // A node on a wire must carry the same number as that wire; a difference means the two
            // nets were not joined.
            if ((k == NODOV || k == CURVA1) && c >= 1 && left == WIRE
                && s.NumeroNodo(r, c - 1) != s.NumeroNodo(r, c)) {
                if (!ReportCell(r, c, 858, true))
                    return false;
            }
            // Text 859 reports with OK only, so the walk stops at once.
            if ((k == NA || k == NC || k == BOB) && s.IndiceTipoFunzioneLogicaCella_RC(r, c) == -1)
                return ReportCell(r, c, 859, false);
            // A contact in the last column has no cell left for its output.
            if (c == LastCol && isContact(k))
                return ReportCell(r, c, 859, false);
            // What the generation takes from the element must be what its dialog can write.
            if (catalogue && isElement(k)) {
                // A connection fault is shown as a drawing fault and any other as a stop; both
                // return false.
                if (const std::optional<CellFault> fault = catalogue->check(s, r, c))
                    return fault->connection ? ReportCell(r, c, fault->text, false)
                                             : ReportStop(r, c, fault->text, fault->detail);
            }
        }
    }
    // The capacity and area checks run only after the whole sheet has passed the walk.
    return checkCapacity();
}

} // namespace B_Compiler
