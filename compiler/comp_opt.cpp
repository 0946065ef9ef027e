#include "compiler/comp_opt.h"

#include "compiler/b_compiler.h"
#include "compiler/modulo_comp.h"
#include "compiler/param_list.h"

#include "core/sheet.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/programstate.h"

#include <charconv>
#include <cmath>

namespace Mod_CompOpt {
namespace {

using namespace core;

QString maskText(int32_t bit)
{
    if (bit >= 0)
        return QString::number(uint32_t(1) << (bit & 31));
    return QString::number(std::ldexp(1.0, bit));
}

// The texts below are built in one string each: the sequential mode makes one or two for every
// element of the sheet.
void appendDecimal(QString& out, int64_t value)
{
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(QLatin1StringView(digits, end - digits));
}

void appendMask(QString& out, int32_t bit)
{
    if (bit >= 0)
        appendDecimal(out, int64_t(uint32_t(1) << (bit & 31)));
    else
        out += maskText(bit);
}

// array[w] of operand n's 0-based bit n - 1, and the bit's mask after infix.
void appendBit(QString& out, const char* array, int32_t n, const char* infix)
{
    const int32_t bit = n - 1;
    out += QLatin1StringView(array);
    out += QLatin1Char('[');
    appendDecimal(out, bit / 16);
    out += QLatin1StringView(infix);
    appendMask(out, bit % 16);
}

// (array[w] & m) of operand n; the word and the mask from the 0-based bit n - 1.
QString bitTest(const char* array, int32_t n, bool open)
{
    QString t;
    t.reserve(48);
    t += QLatin1StringView(open ? "(" : "(!(");
    appendBit(t, array, n, "] & ");
    t += QLatin1StringView(open ? ")" : "))");
    return t;
}

QString bitSet(const char* array, int32_t n)
{
    QString t;
    t.reserve(48);
    appendBit(t, array, n, "] |= ");
    t += QLatin1Char(';');
    return t;
}

int16_t nodeAt(int r, int c)
{
    if (c < 0 || c >= SheetColumns)
        return 0; // beyond the sheet's edge: the rail
    return sheet().NumeroNodo(r, c);
}

void markRowLeftOf(int r, int c)
{
    Graph& g = graph();
    for (int j = 0; j < c; ++j) {
        const int16_t n = sheet().NumeroNodo(r, j);
        if (n >= 0 && size_t(n) < g.NodeMarks.size())
            g.NodeMarks[size_t(n)] = 2;
    }
}

// A placement the sequential code cannot express: reported with the cell position, the
// element then contributes the condition "0".
void reportOnRail(int r, int c)
{
    const QString prompt = Variabili_A::LangText(857) + QStringLiteral(" r:") + QString::number(r)
        + QStringLiteral(" c:") + QString::number(c);
    dialogs::current().MsgBox(prompt, int(dialogs::vbCritical) | int(dialogs::vbOKOnly), Variabili_A::LangText(114));
}

QString contactText(int r, int c, bool open)
{
    Sheet& s = sheet();
    QString code = s.TestoFunzioneLogicaEnumero_RC(r, c).str();
    const bool digits = StripCode(code);
    const int32_t n = int32_t(s.NumeroFunzioneLogicaCella_RC(r, c)) + 1;
    if (code == QLatin1String("I"))
        return open ? InputContactNA(n) : InputContactNC(n);
    if (code == QLatin1String("Q"))
        return open ? OutputContactNA(n) : OutputContactNC(n);
    if (code == QLatin1String("M"))
        return open ? MarkerContactNA(n) : MarkerContactNC(n);
    if (code == QLatin1String("B"))
        return open ? BistableContactNA(n) : BistableContactNC(n);
    const QString x = open ? QStringLiteral("na(") : QStringLiteral("nc(");
    if (s.AuxALParametro_NRC0(0, r, c) == -1)
        return code + x + B_Compiler::NumText(n) + QStringLiteral(" )");
    const QString p = B_Compiler::ParamList(r, c, false);
    if (code == QLatin1String("BIT"))
        return open ? ModuloComp::CompileBITna(p) : ModuloComp::CompileBITnc(p);
    if (code == QLatin1String("IF") && open)
        return ModuloComp::CompileIF(p);
    return code + x + (digits ? B_Compiler::NumText(n) + QLatin1Char(',') : QString()) + p + QStringLiteral(" )");
}

QString coilText(int r, int c)
{
    Sheet& s = sheet();
    QString code = s.TestoFunzioneLogicaEnumero_RC(r, c).str();
    const bool digits = StripCode(code);
    const int32_t n = int32_t(s.NumeroFunzioneLogicaCella_RC(r, c)) + 1;
    if (code == QLatin1String("Q"))
        return OutputCoil(n);
    if (code == QLatin1String("M"))
        return MarkerCoil(n);
    if (code == QLatin1String("B"))
        return BistableCoil(n);
    if (s.AuxALParametro_NRC0(0, r, c) == -1) {
        if (code == QLatin1String("c"))
            return B_Compiler::TrimBlanks(s.TestoDescrizioneCella_RC(r, c).str());
        return code + QStringLiteral("Set(") + B_Compiler::NumText(n) + QStringLiteral(" );");
    }
    QString p = B_Compiler::ParamList(r, c, true);
    if (code == QLatin1String("INPUT"))
        p += B_Compiler::CommentArgument(r, c);
    if (code == QLatin1String("MOV"))
        return ModuloComp::CompileMOV(p);
    if (code == QLatin1String("FM"))
        return ModuloComp::CompileFM(p);
    return code + QStringLiteral("Set(") + (digits ? B_Compiler::NumText(n) + QLatin1Char(',') : QString()) + p
        + QStringLiteral(");");
}

void graphEdge(int r, int c, bool rising)
{
    markRowLeftOf(r, c);
    B_Compiler::CompilerState& st = B_Compiler::state();
    const int32_t k = st.EdgeBitCount;
    const int32_t w = k / 16;
    const int32_t b = k % 16;
    const int16_t left = nodeAt(r, c - 1);
    const int16_t right = nodeAt(r, c + 1);
    // The edge's own bit k: operand k + 1 of the node state words.
    AddAction(graph().NodeActions, left, bitSet("StatoNodi", k + 1));
    QString condition;
    if (left <= 0) {
        // An edge of the always-on rail has nothing to close its call with.
        reportOnRail(r, c);
        condition = QStringLiteral("0");
    } else {
        condition = rising ? RisingEdgeCall(w, int32_t(1) << b) : FallingEdgeCall(w, int32_t(1) << b);
    }
    AddEdge(left, right, condition);
    st.EdgeBitCount = int16_t(k + 1);
}

void graphNot(int r, int c)
{
    markRowLeftOf(r, c);
    const int16_t left = nodeAt(r, c - 1);
    QString condition;
    if (left <= 0) {
        reportOnRail(r, c);
        condition = QStringLiteral("0");
    } else {
        condition = QStringLiteral("!(");
    }
    AddEdge(left, nodeAt(r, c + 1), condition);
}

void resetGraph(int16_t nodeCount)
{
    Graph& g = graph();
    const size_t n = size_t(std::max<int>(nodeCount, 0)) + 1;
    g.NodeMarks.assign(n, 0);
    g.NodeInputs.assign(n, NodeInputList{});
    g.NodeActions.assign(1, NodeAction{});
}

void writeLine(bool write, int16_t fileNo, const QString& line)
{
    if (write)
        B_Compiler::WriteLine(fileNo, line);
}

} // namespace

Graph& graph()
{
    return vb::programWide<Graph>();
}

QString InputContactNA(int32_t n) { return bitTest("IngressiDigitali", n, true); }
QString InputContactNC(int32_t n) { return bitTest("IngressiDigitali", n, false); }
QString OutputContactNA(int32_t n) { return bitTest("ContattiReleUscita", n, true); }
QString OutputContactNC(int32_t n) { return bitTest("ContattiReleUscita", n, false); }
QString OutputCoil(int32_t n) { return bitSet("BobineReleUscita", n); }
QString MarkerContactNA(int32_t n) { return bitTest("ContattiMarker", n, true); }
QString MarkerContactNC(int32_t n) { return bitTest("ContattiMarker", n, false); }
QString MarkerCoil(int32_t n) { return bitSet("BobineMarker", n); }
QString BistableContactNA(int32_t n) { return bitTest("ContattiReleBistabili", n, true); }
QString BistableContactNC(int32_t n) { return bitTest("ContattiReleBistabili", n, false); }
QString BistableCoil(int32_t n) { return bitSet("BobineReleBistabili", n); }

namespace {
QString edgeCall(int32_t word, int32_t mask, const char* rising)
{
    QString call;
    call.reserve(32);
    call += QLatin1StringView("Fronte(");
    appendDecimal(call, word);
    call += QLatin1StringView(", ");
    appendDecimal(call, mask);
    call += QLatin1StringView(rising);
    return call;
}
} // namespace

QString RisingEdgeCall(int32_t word, int32_t mask)
{
    return edgeCall(word, mask, ", 1, ");
}

QString FallingEdgeCall(int32_t word, int32_t mask)
{
    return edgeCall(word, mask, ", 0, ");
}

bool StripCode(QString& code)
{
    QString out;
    out.reserve(code.size());
    const bool digits = B_Compiler::AppendStrippedCode(out, code);
    code = out;
    return digits;
}

void AddEdge(int16_t source, int16_t target, const QString& condition)
{
    Graph& g = graph();
    if (target < 0 || size_t(target) >= g.NodeInputs.size())
        return; // a node outside the area's numbering has no list to join
    NodeInputList& in = g.NodeInputs[size_t(target)];
    in.Sources.push_back(source);
    in.Conditions.push_back(condition);
    in.Count = int16_t(in.Sources.size());
}

void AddAction(std::vector<NodeAction>& list, int16_t node, const QString& statement)
{
    if (list.empty() || list[0].Node == -1) {
        list.assign(1, NodeAction{node, statement});
        return;
    }
    list.push_back(NodeAction{node, statement});
}

void BuildGraph(int16_t& nodeCount, int16_t firstRow, int16_t endRow)
{
    resetGraph(nodeCount);
    Graph& g = graph();
    Sheet& s = sheet();
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = 0; c < SheetColumns; ++c) {
            switch (s.IndiceBitMapCella_RC(r, c)) {
            case NA:
            case IFF:
                AddEdge(nodeAt(r, c - 1), nodeAt(r, c + 1), contactText(r, c, true));
                break;
            case NC:
                AddEdge(nodeAt(r, c - 1), nodeAt(r, c + 1), contactText(r, c, false));
                break;
            case BOB:
                AddAction(g.NodeActions, nodeAt(r, c - 1), coilText(r, c));
                break;
            case CURVA1:
                markRowLeftOf(r, c);
                break;
            case CURVA2: {
                const int16_t n = s.NumeroNodo(r, c);
                if (n >= 0 && size_t(n) < g.NodeMarks.size() && g.NodeMarks[size_t(n)] == 0)
                    g.NodeMarks[size_t(n)] = 1;
                break;
            }
            case NOTT:
                graphNot(r, c);
                break;
            case NAP:
                graphEdge(r, c, true);
                break;
            case NAN_:
                graphEdge(r, c, false);
                break;
            default:
                break;
            }
        }
    }
}

QString NodeExpression(int16_t node, bool& stop)
{
    Graph& g = graph();
    if (node < 0 || size_t(node) >= g.NodeInputs.size())
        return QString();
    const NodeInputList& in = g.NodeInputs[size_t(node)];
    const int count = int(in.Sources.size());
    QString earlier;
    QString last;
    for (int i = 0; i < count; ++i) {
        const int16_t src = in.Sources[size_t(i)];
        const QString& t = in.Conditions[size_t(i)];
        const uint8_t mark = size_t(src) < g.NodeMarks.size() ? g.NodeMarks[size_t(src)] : 0;
        QString tail;
        if (src == 0) {
            g.GroupNode = 0;
        } else if (t == QLatin1String("!(") || t.startsWith(QLatin1String("Fronte"))) {
            bool fresh = false;
            tail = NodeExpression(src, fresh) + QLatin1Char(')');
            stop = false;
            g.GroupNode = 0;
        } else if (stop && mark == 1) {
            g.GroupNode = src;
        } else if (stop) {
            bool fresh = true;
            tail = QStringLiteral(" && ") + NodeExpression(src, fresh);
        } else {
            bool fresh = false;
            tail = QStringLiteral(" && ") + NodeExpression(src, fresh);
            if (mark == 1)
                g.GroupNode = src;
        }
        if (i < count - 1)
            earlier += t + tail + QStringLiteral(" || ");
        else
            last = t + tail;
    }
    if (count <= 1)
        return last;
    return QLatin1Char('(') + earlier + last + QLatin1Char(')');
}

int32_t EmitStatements(int16_t fileNo, bool write)
{
    Graph& g = graph();
    if (g.NodeActions.empty() || g.NodeActions[0].Node == -1)
        return 0;

    std::vector<NodeAction> local(1);
    for (const NodeAction& a : g.NodeActions) {
        const uint8_t mark = a.Node >= 0 && size_t(a.Node) < g.NodeMarks.size() ? g.NodeMarks[size_t(a.Node)] : 0;
        if (a.Node == 0 || mark != 0) {
            AddAction(local, a.Node, a.Statement);
            continue;
        }
        g.GroupNode = 0;
        bool stop = true;
        const QString e = NodeExpression(a.Node, stop);
        AddAction(local, g.GroupNode, QStringLiteral("if(") + e + QStringLiteral(")   ") + a.Statement);
    }

    // Each line is turned into the file's bytes once: the checksum counts the bytes written.
    int16_t counter = 0;
    int64_t sum = 0;
    QByteArray bytes;
    auto put = [&](QStringView prefix, const QString& line, bool counted) {
        bytes.truncate(0);
        vb::appendCp1252(bytes, prefix);
        vb::appendCp1252(bytes, line);
        if (counted) {
            int16_t step = 0;
            sum = (sum + B_Compiler::ChecksumBytes(counter, bytes, step)) % 65536;
        }
        if (write)
            B_Compiler::WriteLineBytes(fileNo, bytes);
    };
    size_t i = 0;
    while (i < local.size()) {
        const int16_t node = local[i].Node;
        if (node == 0) {
            put({}, local[i].Statement, true);
            counter = int16_t(counter + 1);
            ++i;
            continue;
        }
        bool fresh = false;
        put(u"if(", NodeExpression(node, fresh) + QLatin1Char(')'), true);
        counter = int16_t(counter + 1);
        writeLine(write, fileNo, QStringLiteral("{"));
        while (i < local.size() && local[i].Node == node) {
            put(u"\t", local[i].Statement, true);
            ++i;
        }
        writeLine(write, fileNo, QStringLiteral("}"));
    }
    return int32_t((sum + 65536) % 65536);
}

int32_t EmitBlock(int16_t fileNo, bool write)
{
    const int32_t sum = EmitStatements(fileNo, write);
    writeLine(write, fileNo, QStringLiteral("}"));
    return sum;
}

bool FindGraphFault(int16_t firstRow, int16_t endRow, int& row, int& col)
{
    Sheet& s = sheet();
    struct Edge { int16_t source; int row; int col; };
    struct Reader { int16_t node; int row; int col; };
    const int nodes = std::max<int>(B_Compiler::state().NodesUsed, 0) + 1;
    std::vector<std::vector<Edge>> inputs(static_cast<size_t>(nodes));
    std::vector<Reader> actions;
    auto valid = [&](int16_t n) { return n >= 0 && n < nodes; };

    for (int r = firstRow; r < endRow; ++r) {
        for (int c = 0; c < SheetColumns; ++c) {
            const int16_t k = s.IndiceBitMapCella_RC(r, c);
            const int16_t left = nodeAt(r, c - 1);
            if (k == NA || k == IFF || k == NC || k == NOTT || k == NAP || k == NAN_) {
                const int16_t right = nodeAt(r, c + 1);
                // Negations and edges on the rail read nothing: they are written as "0".
                const bool readsLeft = !((k == NOTT || k == NAP || k == NAN_) && left <= 0);
                if (valid(right))
                    inputs[size_t(right)].push_back(Edge{readsLeft ? left : int16_t(0), r, c});
            }
            if (k == BOB || k == NAP || k == NAN_)
                actions.push_back(Reader{left, r, c});
        }
    }

    // Depth-first over the sources of every node an action hangs on; 1 = on the current path.
    std::vector<uint8_t> state(static_cast<size_t>(nodes), 0);
    struct Frame { int16_t node; size_t next; };
    for (const Reader& a : actions) {
        if (a.node == 0 || !valid(a.node) || state[size_t(a.node)] == 2)
            continue;
        if (inputs[size_t(a.node)].empty()) {
            row = a.row;
            col = a.col;
            return true;
        }
        std::vector<Frame> stack{{a.node, 0}};
        state[size_t(a.node)] = 1;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<Edge>& in = inputs[size_t(f.node)];
            if (f.next == in.size()) {
                state[size_t(f.node)] = 2;
                stack.pop_back();
                continue;
            }
            const Edge& e = in[f.next++];
            if (e.source == 0 || state[size_t(e.source)] == 2)
                continue;
            if (!valid(e.source) || state[size_t(e.source)] == 1 || inputs[size_t(e.source)].empty()) {
                row = e.row;
                col = e.col;
                return true;
            }
            state[size_t(e.source)] = 1;
            stack.push_back(Frame{e.source, 0});
        }
    }
    return false;
}

} // namespace Mod_CompOpt
