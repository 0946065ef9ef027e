#include "compiler/b_compiler.h"
#include "compiler/modulo_comp.h"
#include "compiler/param_list.h"

#include "core/sheet.h"
#include "platform/vb/cp1252.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace B_Compiler {
namespace {

using namespace core;

enum class Mode { Calls, Inline };

int16_t nodeAt(const Sheet& s, int r, int c)
{
    if (c < 0 || c >= SheetColumns)
        return 0; // beyond the sheet's edge: the rail
    return s.NumeroNodo(r, c);
}

// The kinds of cell that make a statement.
bool makesStatement(int16_t kind)
{
    switch (kind) {
    case NA:
    case IFF:
    case NC:
    case BOB:
    case NOTT:
    case NAP:
    case NAN_:
        return true;
    default:
        return false;
    }
}

QString quotedComment(int r, int c)
{
    QString comment = sheet().TestoDescrizioneCella_RC(r, c).str();
    while (!comment.isEmpty() && comment.back() == QLatin1Char(' '))
        comment.chop(1);
    return QLatin1Char('"') + CStringBody(comment) + QLatin1Char('"');
}

// The statements are built in the file's code page by appending to one buffer the emitters
// reuse: joining them from temporary strings cost more than all the rest of the generation.
class Line {
public:
    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }
    QByteArrayView bytes() const { return QByteArrayView(buf_.data(), qsizetype(size_)); }

    void put(const char* text, size_t n)
    {
        char* const at = room(n);
        std::memcpy(at, text, n);
    }
    // A literal's length is known here, so its copy is a few moves.
    template <size_t N>
    Line& operator+=(const char (&literal)[N])
    {
        put(literal, N - 1);
        return *this;
    }
    Line& operator+=(char ch)
    {
        *room(1) = ch;
        return *this;
    }
    void text(const char* text) { put(text, std::strlen(text)); }
    void text(QStringView text)
    {
        char* p = room(size_t(text.size()));
        for (const QChar ch : text)
            *p++ = vb::cp1252Byte(ch);
    }

private:
    // n more bytes at the end; answers where they start.
    char* room(size_t n)
    {
        if (size_ + n > buf_.size())
            buf_.resize(std::max(buf_.size() * 2, size_ + n));
        char* const at = buf_.data() + size_;
        size_ += n;
        return at;
    }

    std::vector<char> buf_ = std::vector<char>(256);
    size_t size_ = 0;
};

void addText(Line& out, QStringView text)
{
    out.text(text);
}

// NumText's form: a blank in place of the plus sign.
void addNum(Line& out, int64_t value)
{
    char digits[24];
    digits[0] = ' ';
    const char* const end = std::to_chars(digits + 1, digits + sizeof digits, value).ptr;
    const char* const from = value >= 0 ? digits : digits + 1;
    out.put(from, size_t(end - from));
}

void addInt(Line& out, int64_t value)
{
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.put(digits, size_t(end - digits));
}

const char* maskOf(int bit)
{
    static const char* const kMasks[16] = {"0x01", "0x02", "0x04", "0x08", "0x10", "0x20", "0x40", "0x80",
                                           "0x0100", "0x0200", "0x0400", "0x0800", "0x1000", "0x2000", "0x4000", "0x8000"};
    return kMasks[bit & 15];
}

// "(StatoNodi[w] & mask)", or with set "(StatoNodi[w] |= mask)".
void addNodeBit(Line& out, int node, bool set)
{
    out += "(StatoNodi[";
    addInt(out, node / 16);
    if (set)
        out += "] |= ";
    else
        out += "] & ";
    out.text(maskOf(node % 16));
    out += ')';
}

// What sets the node on the cell's right: the bit itself inline, else the runtime's call.
void addNodeSet(Line& out, int16_t node, bool inl)
{
    if (inl) {
        addNodeBit(out, node, true);
        out += ';';
    } else {
        out += "NodoSet(";
        addNum(out, node);
        out += ");";
    }
}

// The test of the node on the cell's left that starts a statement: a coil's closes its
// condition, a contact's goes on with the contact's own. A cell on the rail has none.
void addGuard(Line& out, int16_t left, bool inl, bool coil)
{
    if (left == 0) {
        if (coil)
            out += "    ";
        else
            out += "    if (";
        return;
    }
    if (inl) {
        out += "    if (";
        addNodeBit(out, left, false);
    } else {
        out += "    if (Nodo(";
        addNum(out, left);
        out += ')';
    }
    if (coil)
        out += ") ";
    else
        out += " &&  ";
}

// The statement of one cell into out (emptied first); empty for cells that are not elements.
void statementOf(Line& out, Line& code, const Sheet& s, int r, int c, Mode mode)
{
    out.clear();
    const int16_t kind = s.IndiceBitMapCella_RC(r, c);
    const bool inl = mode == Mode::Inline;
    switch (kind) {
    case NA:
    case IFF:
    case NC:
    case BOB:
        break;
    case NOTT: {
        const int16_t left = nodeAt(s, r, c - 1);
        if (inl) {
            out += "    if (!";
            addNodeBit(out, left, false);
            out += ") ";
        } else {
            out += "    if (!Nodo(";
            addNum(out, left);
            out += ")) ";
        }
        addNodeSet(out, nodeAt(s, r, c + 1), inl);
        return;
    }
    case NAP:
    case NAN_: {
        const int16_t left = nodeAt(s, r, c - 1);
        if (kind == NAP)
            out += "    if (Pna(";
        else
            out += "    if (Nna(";
        addNum(out, left);
        out += ")) ";
        addNodeSet(out, nodeAt(s, r, c + 1), inl);
        return;
    }
    default:
        return;
    }

    const int16_t left = nodeAt(s, r, c - 1);
    // The code without its digits and blanks. Only ASCII letters become ASCII bytes, so it is
    // compared as bytes.
    code.clear();
    bool digits = false;
    for (const QChar ch : s.TestoFunzioneLogicaEnumero_RC(r, c).str()) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits = true;
        else if (ch != QLatin1Char(' '))
            code += vb::cp1252Byte(ch);
    }
    state().DigitFlag = digits;
    const int32_t n = int32_t(s.NumeroFunzioneLogicaCella_RC(r, c)) + 1;
    const bool hasParams = s.AuxALParametro_NRC0(0, r, c) != -1;

    if (kind == BOB) {
        addGuard(out, left, inl, true);
        if (!hasParams) {
            if (code.bytes() == QByteArrayView("c")) {
                addText(out, TrimBlanks(s.TestoDescrizioneCella_RC(r, c).str()));
            } else {
                out.put(code.bytes().data(), size_t(code.bytes().size()));
                out += "Set(";
                addNum(out, n);
                out += ");";
            }
            return;
        }
        QString p = ParamList(r, c, true);
        if (code.bytes() == QByteArrayView("INPUT"))
            p += CommentArgument(r, c);
        if (inl && code.bytes() == QByteArrayView("MOV")) {
            addText(out, ModuloComp::CompileMOV(p));
            return;
        }
        if (inl && code.bytes() == QByteArrayView("FM")) {
            addText(out, ModuloComp::CompileFM(p));
            return;
        }
        out.put(code.bytes().data(), size_t(code.bytes().size()));
        out += "Set(";
        if (digits) {
            addNum(out, n);
            out += ',';
        }
        addText(out, p);
        out += ");";
        return;
    }

    // Contacts.
    addGuard(out, left, inl, false);
    const int16_t right = nodeAt(s, r, c + 1);
    const char* const x = kind == NC ? "nc(" : "na(";
    if (!hasParams) {
        out.put(code.bytes().data(), size_t(code.bytes().size()));
        out.text(x);
        addNum(out, n);
        out += ")) ";
        addNodeSet(out, right, inl);
        return;
    }
    const QString p = ParamList(r, c, false);
    if (inl && code.bytes() == QByteArrayView("BIT")) {
        addText(out, kind == NC ? ModuloComp::CompileBITnc(p) : ModuloComp::CompileBITna(p));
        out += ") ";
    } else if (inl && kind != NC && code.bytes() == QByteArrayView("IF")) {
        addText(out, ModuloComp::CompileIF(p));
        out += ") ";
    } else {
        out.put(code.bytes().data(), size_t(code.bytes().size()));
        out.text(x);
        if (digits) {
            addNum(out, n);
            out += ',';
        }
        addText(out, p);
        out += ")) ";
    }
    addNodeSet(out, right, inl);
}

// Numbers, checksums and writes the statements of an area; the checksum counts the bytes
// that are written.
struct Emission {
    Emission(bool write, int16_t fileNo) : write(write), fileNo(fileNo) {}
    const Sheet& sheet = core::sheet();
    bool write;
    int16_t fileNo;
    int16_t counter = 0;
    int16_t step = 0;
    int64_t sum = 0;
    Line statement;
    Line code;

    void add(int r, int c, Mode mode)
    {
        if (!makesStatement(sheet.IndiceBitMapCella_RC(r, c)))
            return;
        statementOf(statement, code, sheet, r, c, mode);
        if (statement.empty())
            return;
        counter = int16_t(counter + 1); // the connection check keeps an area within the 16-bit range
        const QByteArrayView bytes = statement.bytes();
        if (write)
            WriteLineBytes(fileNo, bytes);
        sum = (sum + ChecksumBytes(counter, bytes, step)) % 65536;
    }
    int32_t result() const { return int32_t((sum + 65536) % 65536); }
};

int32_t emitColumns(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo, Mode mode)
{
    Emission e(write, fileNo);
    for (int c = 0; c < SheetColumns; ++c)
        for (int r = firstRow; r < endRow; ++r)
            e.add(r, c, mode);
    return e.result();
}

} // namespace

QString ParamList(int r, int c, bool coil)
{
    Sheet& s = sheet();
    QString p;
    for (int k = 0; k < ParamSlots; ++k) {
        const int16_t id = s.AuxALParametro_NRC0(k, r, c);
        if (id == -1)
            break;
        if (k > 0)
            p += QLatin1Char(',');
        if (coil && id == 142)
            p += quotedComment(r, c);
        else
            p += NumText(s.TipoParametro_NRC0(k, r, c));
        if (id < 100)
            p += QLatin1Char(',') + NumText(s.ValoreParametro_NRC0(k, r, c));
    }
    return p;
}

QString CommentArgument(int r, int c)
{
    return QLatin1Char(',') + quotedComment(r, c);
}

QString BitMaskText(int bit)
{
    return QLatin1String(maskOf(bit));
}

QString NodeBitTest(int node)
{
    Line out;
    addNodeBit(out, node, false);
    return QString::fromLatin1(out.bytes());
}

QString NodeBitSet(int node)
{
    Line out;
    addNodeBit(out, node, true);
    return QString::fromLatin1(out.bytes());
}

int32_t EmitColumnsCalls(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo)
{
    return emitColumns(firstRow, endRow, write, fileNo, Mode::Calls);
}

int32_t EmitColumnsInline(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo)
{
    return emitColumns(firstRow, endRow, write, fileNo, Mode::Inline);
}

int32_t EmitRowsInline(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo)
{
    Emission e(write, fileNo);
    for (int r = firstRow; r < endRow; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            e.add(r, c, Mode::Inline);
    return e.result();
}

} // namespace B_Compiler
