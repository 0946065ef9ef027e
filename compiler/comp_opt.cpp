/*
 * Turns the ladder rows of one area into C statements through a node graph held in the
 * program-wide Graph. BuildGraph resets the graph and walks the cells: contacts, negations and
 * edges become inputs of the node to their right carrying a condition text, while coils and edge
 * bits become actions on the node to their left. Every text goes into the shared Graph::Text pool
 * and is referenced by offset and size. EmitStatements then writes each action under the condition
 * AppendNodeExpression builds by walking inputs back to the rail, node 0, and returns the checksum
 * of the bytes written. FindGraphFault can reject an area beforehand if that walk would find a
 * node without input or run in a cycle.
 */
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
#include <cstring>

namespace Mod_CompOpt {
namespace {

using namespace core;

// A negative bit, which bit % 16 gives for an operand number below 1, comes out as a floating
// power of two: -1 gives "0.5".
QString maskText(int32_t bit)
{
    if (bit >= 0)
        return QString::number(uint32_t(1) << (bit & 31));
    return QString::number(std::ldexp(1.0, bit));
}

// Appends bytes without QByteArray's general insertion path: the sequential mode appends
// millions of short pieces.
void appendBytes(QByteArray& out, QByteArrayView bytes)
{
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), size_t(bytes.size()));
}

// A short text of an element, built on the stack and appended to the graph's text at once.
class ShortText {
public:
    void add(const char* text) { add(QByteArrayView(text)); }
    void add(QByteArrayView text)
    {
        // Text past the 128 bytes is dropped rather than written beyond the buffer.
        const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(sizeof buf_) - size_);
        std::memcpy(buf_ + size_, text.data(), size_t(n));
        size_ += n;
    }
    // Writes the decimal digits in place with std::to_chars, with no locale and no heap string.
    void add(int64_t value) { size_ = std::to_chars(buf_ + size_, buf_ + sizeof buf_, value).ptr - buf_; }
    void appendTo(QByteArray& out) const { appendBytes(out, QByteArrayView(buf_, size_)); }

private:
    char buf_[128];
    qsizetype size_ = 0;
};

void appendMask(ShortText& out, int32_t bit)
{
    if (bit >= 0)
        out.add(int64_t(uint32_t(1) << (bit & 31)));
    else
        out.add(QByteArrayView(maskText(bit).toLatin1()));
}

// array[w] of operand n's 0-based bit n - 1, and the bit's mask after infix.
void appendBit(ShortText& out, const char* array, int32_t n, const char* infix)
{
    // Sixteen bits per word: operand 20 is bit 19, in word 19 / 16 = 1, with mask 1 << 3 = 8,
    // giving e.g. "IngressiDigitali[1] & 8".
    const int32_t bit = n - 1;
    out.add(array);
    out.add("[");
    out.add(int64_t(bit / 16));
    out.add(infix);
    appendMask(out, bit % 16);
}

// (array[w] & m) of operand n; the word and the mask from the 0-based bit n - 1.
void bitTest(QByteArray& out, const char* array, int32_t n, bool open)
{
    ShortText t;
    // A normally open contact gives "(A[w] & m)", a normally closed one "(!(A[w] & m))".
    t.add(open ? "(" : "(!(");
    appendBit(t, array, n, "] & ");
    t.add(open ? ")" : "))");
    t.appendTo(out);
}

void bitSet(QByteArray& out, const char* array, int32_t n)
{
    ShortText t;
    // Operand 3 of the marker coils gives "BobineMarker[0] |= 4;".
    appendBit(t, array, n, "] |= ");
    t.add(";");
    t.appendTo(out);
}

// What build appends to the graph's text.
template <class Build>
TextRef storeWith(Build build)
{
    // Texts are located by offset and size, not by pointers, so later appends that move the pool
    // leave earlier references valid.
    QByteArray& pool = graph().Text;
    const qsizetype at = pool.size();
    build(pool);
    return TextRef{at, pool.size() - at};
}

TextRef storeText(const QString& text)
{
    return storeWith([&](QByteArray& out) { vb::appendCp1252(out, text); });
}

int16_t nodeAt(int r, int c)
{
    if (c < 0 || c >= SheetColumns)
        return 0; // beyond the sheet's edge: the rail
    return sheet().NumeroNodo(r, c);
}

// Gives mark 2 to the node of every cell left of column c in row r; EmitStatements then keeps
// actions on those nodes with their bare statement.
void markRowLeftOf(int r, int c)
{
    Graph& g = graph();
    for (int j = 0; j < c; ++j) {
        const int16_t n = sheet().NumeroNodo(r, j);
        if (n >= 0 && size_t(n) < g.NodeMarks.size())
            g.NodeMarks[size_t(n)] = 2;
    }
}

uint8_t markOf(const Graph& g, int16_t node)
{
    // A node outside the array, including a negative one wrapped by the size_t cast, counts as
    // unmarked.
    return size_t(node) < g.NodeMarks.size() ? g.NodeMarks[size_t(node)] : 0;
}

// A placement the sequential code cannot express: reported with the cell position, the
// element then contributes the condition "0".
void reportOnRail(int r, int c)
{
    // The prompt is message text 857 followed by " r:<row> c:<col>", with text 114 as the box's
    // title.
    const QString prompt = Variabili_A::LangText(857) + QStringLiteral(" r:") + QString::number(r)
        + QStringLiteral(" c:") + QString::number(c);
    dialogs::current().MsgBox(prompt, int(dialogs::vbCritical) | int(dialogs::vbOKOnly), Variabili_A::LangText(114));
}

// A contact of a function code: its call in the program's text.
QString contactCall(int r, int c, const QString& code, bool digits, int32_t n, bool open)
{
    Sheet& s = sheet();
    const QString x = open ? QStringLiteral("na(") : QStringLiteral("nc(");
    // Without parameters the call is the code, "na(" or "nc(", the operand number and " )".
    if (s.AuxALParametro_NRC0(0, r, c) == -1)
        return code + x + B_Compiler::NumText(n) + QStringLiteral(" )");
    const QString p = B_Compiler::ParamList(r, c, false);
    // BIT and the open IF have their own compiled forms; a closed IF falls through to the general
    // call.
    if (code == QLatin1String("BIT"))
        return open ? ModuloComp::CompileBITna(p) : ModuloComp::CompileBITnc(p);
    if (code == QLatin1String("IF") && open)
        return ModuloComp::CompileIF(p);
    // The operand number goes before the parameters only when the written code held digits.
    return code + x + (digits ? B_Compiler::NumText(n) + QLatin1Char(',') : QString()) + p + QStringLiteral(" )");
}

// The one character left of a code without its digits and blanks, or 0: the bit-array codes
// are told apart without making the stripped copy.
char16_t codeLetter(QStringView code)
{
    char16_t letter = 0;
    for (const QChar ch : code) {
        // "I 12" gives 'I', while "BIT" gives 0 because a second letter is met, so BIT never takes
        // the bistable path.
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char(' '))
            continue;
        if (letter != 0)
            return 0;
        letter = ch.unicode();
    }
    return letter;
}

void appendContact(QByteArray& out, int r, int c, bool open)
{
    Sheet& s = sheet();
    const QString& raw = s.TestoFunzioneLogicaEnumero_RC(r, c).str();
    const int32_t n = int32_t(s.NumeroFunzioneLogicaCella_RC(r, c)) + 1;
    // Input, output, marker and bistable contacts test their array bit directly; any other code
    // becomes a call of its function.
    switch (codeLetter(raw)) {
    case u'I': return open ? InputContactNA(out, n) : InputContactNC(out, n);
    case u'Q': return open ? OutputContactNA(out, n) : OutputContactNC(out, n);
    case u'M': return open ? MarkerContactNA(out, n) : MarkerContactNC(out, n);
    case u'B': return open ? BistableContactNA(out, n) : BistableContactNC(out, n);
    default: break;
    }
    QString code = raw;
    const bool digits = StripCode(code);
    vb::appendCp1252(out, contactCall(r, c, code, digits, n, open));
}

// A coil of a function code or a C line: its statement in the program's text.
QString coilCall(int r, int c, const QString& code, bool digits, int32_t n)
{
    Sheet& s = sheet();
    if (s.AuxALParametro_NRC0(0, r, c) == -1) {
        // A coil coded "c" without parameters emits its cell description, blanks trimmed, as the C
        // line itself.
        if (code == QLatin1String("c"))
            return B_Compiler::TrimBlanks(s.TestoDescrizioneCella_RC(r, c).str());
        return code + QStringLiteral("Set(") + B_Compiler::NumText(n) + QStringLiteral(" );");
    }
    QString p = B_Compiler::ParamList(r, c, true);
    // INPUT takes the cell's comment as an extra argument after its parameters.
    if (code == QLatin1String("INPUT"))
        p += B_Compiler::CommentArgument(r, c);
    if (code == QLatin1String("MOV"))
        return ModuloComp::CompileMOV(p);
    if (code == QLatin1String("FM"))
        return ModuloComp::CompileFM(p);
    return code + QStringLiteral("Set(") + (digits ? B_Compiler::NumText(n) + QLatin1Char(',') : QString()) + p
        + QStringLiteral(");");
}

void appendCoil(QByteArray& out, int r, int c)
{
    Sheet& s = sheet();
    const QString& raw = s.TestoFunzioneLogicaEnumero_RC(r, c).str();
    const int32_t n = int32_t(s.NumeroFunzioneLogicaCella_RC(r, c)) + 1;
    // Inputs have no coil form, so only Q, M and B take the direct bit-set path.
    switch (codeLetter(raw)) {
    case u'Q': return OutputCoil(out, n);
    case u'M': return MarkerCoil(out, n);
    case u'B': return BistableCoil(out, n);
    default: break;
    }
    QString code = raw;
    const bool digits = StripCode(code);
    vb::appendCp1252(out, coilCall(r, c, code, digits, n));
}

void graphEdge(int r, int c, bool rising)
{
    markRowLeftOf(r, c);
    B_Compiler::CompilerState& st = B_Compiler::state();
    // Each edge takes the next edge bit: with 17 edges placed before it, k = 17 is word 1, bit 1,
    // mask 2, and its action is "StatoNodi[1] |= 2;".
    const int32_t k = st.EdgeBitCount;
    const int32_t w = k / 16;
    const int32_t b = k % 16;
    const int16_t left = nodeAt(r, c - 1);
    const int16_t right = nodeAt(r, c + 1);
    // The edge's own bit k: operand k + 1 of the node state words.
    AddAction(left, storeWith([&](QByteArray& out) { bitSet(out, "StatoNodi", k + 1); }));
    TextRef condition;
    if (left <= 0) {
        // An edge of the always-on rail has nothing to close its call with.
        reportOnRail(r, c);
        condition = storeText(QStringLiteral("0"));
    } else {
        condition = storeWith([&](QByteArray& out) {
            // The call is left open: AddEdge marks a "Fronte" condition as wrapping, so the
            // expression walk appends the left node's condition and the ")" closing it, as in
            // "Fronte(1, 2, 1, <left>)".
            rising ? RisingEdgeCall(out, w, int32_t(1) << b) : FallingEdgeCall(out, w, int32_t(1) << b);
        });
    }
    AddEdge(left, right, condition);
    // The count advances after use, so the next edge takes bit k + 1.
    st.EdgeBitCount = int16_t(k + 1);
}

void graphNot(int r, int c)
{
    markRowLeftOf(r, c);
    const int16_t left = nodeAt(r, c - 1);
    TextRef condition;
    if (left <= 0) {
        reportOnRail(r, c);
        condition = storeText(QStringLiteral("0"));
    } else {
        // "!(" opens a negation that AddEdge marks as wrapping; the walk closes it after the left
        // node's condition.
        condition = storeText(QStringLiteral("!("));
    }
    AddEdge(left, nodeAt(r, c + 1), condition);
}

void resetGraph(int16_t nodeCount)
{
    Graph& g = graph();
    // One entry per node 0..nodeCount, node 0 being the rail; a negative count still leaves the
    // rail's entry.
    const size_t n = size_t(std::max<int>(nodeCount, 0)) + 1;
    g.NodeMarks.assign(n, 0);
    // The lists and the text keep their room from the previous area.
    g.NodeInputs.resize(n);
    for (std::vector<NodeInput>& in : g.NodeInputs)
        in.clear();
    // The action list restarts with a single default entry for the first action to replace.
    g.NodeActions.assign(1, NodeAction{});
    g.Text.resize(0);
}

QByteArrayView textOf(const QByteArray& pool, TextRef t)
{
    return QByteArrayView(pool.constData() + t.Offset, t.Size);
}

// An action list's first entry is a placeholder (node -1) until the first action replaces it.
void pushAction(std::vector<NodeAction>& list, NodeAction action)
{
    // The first AddAction after resetGraph replaces the placeholder; later ones are appended in
    // call order.
    if (list.empty() || list[0].Node == -1)
        list.assign(1, action);
    else
        list.push_back(action);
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

void InputContactNA(QByteArray& out, int32_t n) { bitTest(out, "IngressiDigitali", n, true); }
void InputContactNC(QByteArray& out, int32_t n) { bitTest(out, "IngressiDigitali", n, false); }
void OutputContactNA(QByteArray& out, int32_t n) { bitTest(out, "ContattiReleUscita", n, true); }
void OutputContactNC(QByteArray& out, int32_t n) { bitTest(out, "ContattiReleUscita", n, false); }
void OutputCoil(QByteArray& out, int32_t n) { bitSet(out, "BobineReleUscita", n); }
void MarkerContactNA(QByteArray& out, int32_t n) { bitTest(out, "ContattiMarker", n, true); }
void MarkerContactNC(QByteArray& out, int32_t n) { bitTest(out, "ContattiMarker", n, false); }
void MarkerCoil(QByteArray& out, int32_t n) { bitSet(out, "BobineMarker", n); }
void BistableContactNA(QByteArray& out, int32_t n) { bitTest(out, "ContattiReleBistabili", n, true); }
void BistableContactNC(QByteArray& out, int32_t n) { bitTest(out, "ContattiReleBistabili", n, false); }
void BistableCoil(QByteArray& out, int32_t n) { bitSet(out, "BobineReleBistabili", n); }

namespace {
void edgeCall(QByteArray& out, int32_t word, int32_t mask, const char* rising)
{
    // The direction flag follows the mask, and the trailing ", " leaves room for the wrapped
    // condition: "Fronte(0, 8, 1, ".
    ShortText t;
    t.add("Fronte(");
    t.add(int64_t(word));
    t.add(", ");
    t.add(int64_t(mask));
    t.add(rising);
    t.appendTo(out);
}
} // namespace

void RisingEdgeCall(QByteArray& out, int32_t word, int32_t mask)
{
    edgeCall(out, word, mask, ", 1, ");
}

void FallingEdgeCall(QByteArray& out, int32_t word, int32_t mask)
{
    edgeCall(out, word, mask, ", 0, ");
}

bool StripCode(QString& code)
{
    // Like StripDigits, but in place and without touching the compiler state's DigitFlag: "VW 12"
    // becomes "VW" and the result is true.
    QString out;
    out.reserve(code.size());
    const bool digits = B_Compiler::AppendStrippedCode(out, code);
    code = out;
    return digits;
}

void AddEdge(int16_t source, int16_t target, TextRef condition)
{
    Graph& g = graph();
    if (target < 0 || size_t(target) >= g.NodeInputs.size())
        return; // a node outside the area's numbering has no list to join
    const QByteArrayView text = textOf(g.Text, condition);
    // Only a negation "!(" or an edge call stays open to wrap its source's condition; any other
    // condition is followed by " && " and the source's.
    const bool wraps = text == QByteArrayView("!(") || text.startsWith(QByteArrayView("Fronte"));
    g.NodeInputs[size_t(target)].push_back(NodeInput{source, condition, wraps});
}

void AddAction(int16_t node, TextRef statement)
{
    pushAction(graph().NodeActions, NodeAction{node, statement});
}

void BuildGraph(int16_t& nodeCount, int16_t firstRow, int16_t endRow)
{
    // The reset must come first, because the node numbers read below index the arrays it sizes
    // from nodeCount.
    resetGraph(nodeCount);
    Graph& g = graph();
    Sheet& s = sheet();
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = 0; c < SheetColumns; ++c) {
            switch (s.IndiceBitMapCella_RC(r, c)) {
            case NA:
            case IFF:
                // A contact reads the node on its left and feeds the node on its right; IFF
                // compiles as an open contact.
                AddEdge(nodeAt(r, c - 1), nodeAt(r, c + 1),
                        storeWith([&](QByteArray& out) { appendContact(out, r, c, true); }));
                break;
            case NC:
                AddEdge(nodeAt(r, c - 1), nodeAt(r, c + 1),
                        storeWith([&](QByteArray& out) { appendContact(out, r, c, false); }));
                break;
            case BOB:
                // A coil's statement runs when the node on its left is on.
                AddAction(nodeAt(r, c - 1), storeWith([&](QByteArray& out) { appendCoil(out, r, c); }));
                break;
            case CURVA1:
                // CURVA1 marks every node left of it in the row with 2; CURVA2 marks its own node
                // 1 unless already marked, making it a point where a condition stops and its
                // actions group.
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

void AppendNodeExpression(QByteArray& out, int16_t node, bool& stop)
{
    Graph& g = graph();
    if (node < 0 || size_t(node) >= g.NodeInputs.size())
        return;
    const std::vector<NodeInput>& in = g.NodeInputs[size_t(node)];
    const size_t count = in.size();
    // Several inputs of one node are alternatives, joined as "(a && … || b && …)".
    if (count > 1)
        appendBytes(out, "(");
    for (size_t i = 0; i < count; ++i) {
        const NodeInput& e = in[i];
        const int16_t src = e.Source;
        const uint8_t mark = markOf(g, src);
        appendBytes(out, textOf(g.Text, e.Condition));
        // An input from the rail needs no further condition and clears the group node.
        if (src == 0) {
            g.GroupNode = 0;
        } else if (e.Wraps) {
            bool fresh = false;
            AppendNodeExpression(out, src, fresh);
            appendBytes(out, ")");
            stop = false;
            g.GroupNode = 0;
        } else if (stop && mark == 1) {
            g.GroupNode = src;
        } else if (stop) {
            bool fresh = true;
            appendBytes(out, " && ");
            AppendNodeExpression(out, src, fresh);
        } else {
            bool fresh = false;
            appendBytes(out, " && ");
            AppendNodeExpression(out, src, fresh);
            if (mark == 1)
                g.GroupNode = src;
        }
        if (i + 1 < count)
            appendBytes(out, " || ");
    }
    if (count > 1)
        appendBytes(out, ")");
}

int32_t EmitStatements(int16_t fileNo, bool write)
{
    Graph& g = graph();
    if (g.NodeActions.empty() || g.NodeActions[0].Node == -1)
        return 0;

    // An action on a plain node becomes "if(condition)   statement", grouped under the node the
    // condition stops at; its text goes to lines, the other actions keep theirs in Graph::Text.
    QByteArray lines;
    std::vector<NodeAction> local(1);
    std::vector<bool> ownLine(1, false);
    for (const NodeAction& a : g.NodeActions) {
        // Actions on the rail or on a marked node keep their bare statement; a marked node's full
        // condition is written once, as the if of its block.
        if (a.Node == 0 || markOf(g, a.Node) != 0) {
            pushAction(local, a);
            ownLine.resize(local.size());
            ownLine.back() = false;
            continue;
        }
        // Each plain action starts its walk stopping, so its condition ends at the first node
        // marked 1 that it meets, and it is filed under the group node the walk leaves, 0 when
        // none.
        g.GroupNode = 0;
        bool stop = true;
        const qsizetype at = lines.size();
        appendBytes(lines, "if(");
        AppendNodeExpression(lines, a.Node, stop);
        appendBytes(lines, ")   ");
        appendBytes(lines, textOf(g.Text, a.Statement));
        // ownLine records that this entry's offset points into lines rather than Graph::Text, so
        // statementOf reads the right pool.
        pushAction(local, NodeAction{g.GroupNode, TextRef{at, lines.size() - at}});
        ownLine.resize(local.size());
        ownLine.back() = true;
    }

    // The checksum counts the bytes written.
    int16_t counter = 0;
    int64_t sum = 0;
    QByteArray bytes;
    auto put = [&] {
        // The step restarts at 0 for every line, so each line sums every second byte, XORed with
        // the counter.
        int16_t step = 0;
        sum = (sum + B_Compiler::ChecksumBytes(counter, bytes, step)) % 65536;
        if (write)
            B_Compiler::WriteLineBytes(fileNo, bytes);
    };
    auto statementOf = [&](size_t i) { return textOf(ownLine[i] ? lines : g.Text, local[i].Statement); };
    size_t i = 0;
    while (i < local.size()) {
        const int16_t node = local[i].Node;
        if (node == 0) {
            bytes.truncate(0);
            appendBytes(bytes, statementOf(i));
            put();
            // The counter advances for each rail statement and each if line; statements inside a
            // block share the counter of their if, and braces stay out of the sum.
            counter = int16_t(counter + 1);
            ++i;
            continue;
        }
        bool fresh = false;
        bytes.truncate(0);
        appendBytes(bytes, "if(");
        AppendNodeExpression(bytes, node, fresh);
        appendBytes(bytes, ")");
        put();
        counter = int16_t(counter + 1);
        writeLine(write, fileNo, QStringLiteral("{"));
        // Only consecutive entries on one node share a block; the same node further on opens
        // another.
        while (i < local.size() && local[i].Node == node) {
            bytes.truncate(0);
            appendBytes(bytes, "\t");
            appendBytes(bytes, statementOf(i));
            put();
            ++i;
        }
        writeLine(write, fileNo, QStringLiteral("}"));
    }
    return int32_t((sum + 65536) % 65536);
}

int32_t EmitBlock(int16_t fileNo, bool write)
{
    const int32_t sum = EmitStatements(fileNo, write);
    // One "}" line follows the statements, outside the checksum.
    writeLine(write, fileNo, QStringLiteral("}"));
    return sum;
}

bool FindGraphFault(int16_t firstRow, int16_t endRow, int& row, int& col)
{
    Sheet& s = sheet();
    struct Edge { int16_t source; int row; int col; };
    struct Reader { int16_t node; int row; int col; };
    // Its own input lists over NodesUsed + 1 nodes, separate from Graph, keep each edge's cell for
    // the report.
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
            // Coils and edges hang actions on their left node; an edge's action sets its own bit.
            if (k == BOB || k == NAP || k == NAN_)
                actions.push_back(Reader{left, r, c});
        }
    }

    // Depth-first over the sources of every node an action hangs on; 1 = on the current path.
    std::vector<uint8_t> state(static_cast<size_t>(nodes), 0);
    struct Frame { int16_t node; size_t next; };
    for (const Reader& a : actions) {
        // The rail needs no condition, and a finished node was already checked from an earlier
        // action.
        if (a.node == 0 || !valid(a.node) || state[size_t(a.node)] == 2)
            continue;
        // A node without inputs would leave its if condition empty, so the fault is reported at
        // the action's cell.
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
            // Reaching the rail or a finished node ends this branch.
            if (e.source == 0 || state[size_t(e.source)] == 2)
                continue;
            // A source outside the numbering, one already on the current path (a cycle, where the
            // expression walk could recurse without end) or one with no inputs is a fault at the
            // cell of the edge that reads it.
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
