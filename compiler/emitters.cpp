#include "compiler/b_compiler.h"
#include "compiler/modulo_comp.h"
#include "compiler/param_list.h"

#include "core/sheet.h"

namespace B_Compiler {
namespace {

using namespace core;

enum class Mode { Calls, Inline };

int16_t nodeAt(int r, int c)
{
    if (c < 0 || c >= SheetColumns)
        return 0; // beyond the sheet's edge: the rail
    return sheet().NumeroNodo(r, c);
}

QString quotedComment(int r, int c)
{
    QString comment = sheet().TestoDescrizioneCella_RC(r, c).str();
    while (!comment.isEmpty() && comment.back() == QLatin1Char(' '))
        comment.chop(1);
    return QLatin1Char('"') + CStringBody(comment) + QLatin1Char('"');
}

// The statement of one cell; empty for cells that are not elements.
QString statementOf(int r, int c, Mode mode)
{
    Sheet& s = sheet();
    const int16_t kind = s.IndiceBitMapCella_RC(r, c);
    const bool inl = mode == Mode::Inline;
    switch (kind) {
    case NA:
    case IFF:
    case NC:
    case BOB:
        break;
    case NOTT: {
        const int16_t left = nodeAt(r, c - 1);
        const QString set = inl ? NodeBitSet(nodeAt(r, c + 1)) + QLatin1Char(';')
                                : QStringLiteral("NodoSet(") + NumText(nodeAt(r, c + 1)) + QStringLiteral(");");
        if (inl)
            return QStringLiteral("    if (!") + NodeBitTest(left) + QStringLiteral(") ") + set;
        return QStringLiteral("    if (!Nodo(") + NumText(left) + QStringLiteral(")) ") + set;
    }
    case NAP:
    case NAN_: {
        const int16_t left = nodeAt(r, c - 1);
        const QString set = inl ? NodeBitSet(nodeAt(r, c + 1)) + QLatin1Char(';')
                                : QStringLiteral("NodoSet(") + NumText(nodeAt(r, c + 1)) + QStringLiteral(");");
        return (kind == NAP ? QStringLiteral("    if (Pna(") : QStringLiteral("    if (Nna(")) + NumText(left)
            + QStringLiteral(")) ") + set;
    }
    default:
        return QString();
    }

    const int16_t left = nodeAt(r, c - 1);
    const QString code = StripDigits(s.TestoFunzioneLogicaEnumero_RC(r, c).str());
    const bool digits = state().DigitFlag;
    const QString n = NumText(int32_t(s.NumeroFunzioneLogicaCella_RC(r, c)) + 1);
    const bool hasParams = s.AuxALParametro_NRC0(0, r, c) != -1;

    if (kind == BOB) {
        QString guard;
        if (left != 0)
            guard = inl ? QStringLiteral("    if (") + NodeBitTest(left) + QStringLiteral(") ")
                        : QStringLiteral("    if (Nodo(") + NumText(left) + QStringLiteral(")) ");
        else
            guard = QStringLiteral("    ");
        if (!hasParams) {
            if (code == QLatin1String("c"))
                return guard + TrimBlanks(s.TestoDescrizioneCella_RC(r, c).str());
            return guard + code + QStringLiteral("Set(") + n + QStringLiteral(");");
        }
        QString p = ParamList(r, c, true);
        if (code == QLatin1String("INPUT"))
            p += CommentArgument(r, c);
        if (inl && code == QLatin1String("MOV"))
            return guard + ModuloComp::CompileMOV(p);
        if (inl && code == QLatin1String("FM"))
            return guard + ModuloComp::CompileFM(p);
        return guard + code + QStringLiteral("Set(") + (digits ? n + QLatin1Char(',') : QString()) + p
            + QStringLiteral(");");
    }

    // Contacts.
    QString guard;
    if (left != 0)
        guard = inl ? QStringLiteral("    if (") + NodeBitTest(left) + QStringLiteral(" &&  ")
                    : QStringLiteral("    if (Nodo(") + NumText(left) + QStringLiteral(") &&  ");
    else
        guard = QStringLiteral("    if (");
    const int16_t right = nodeAt(r, c + 1);
    const QString set = inl ? NodeBitSet(right) + QLatin1Char(';')
                            : QStringLiteral("NodoSet(") + NumText(right) + QStringLiteral(");");
    const QString x = kind == NC ? QStringLiteral("nc(") : QStringLiteral("na(");
    if (!hasParams)
        return guard + code + x + n + QStringLiteral(")) ") + set;
    const QString p = ParamList(r, c, false);
    if (inl && code == QLatin1String("BIT"))
        return guard + (kind == NC ? ModuloComp::CompileBITnc(p) : ModuloComp::CompileBITna(p)) + QStringLiteral(") ")
            + set;
    if (inl && kind != NC && code == QLatin1String("IF"))
        return guard + ModuloComp::CompileIF(p) + QStringLiteral(") ") + set;
    return guard + code + x + (digits ? n + QLatin1Char(',') : QString()) + p + QStringLiteral(")) ") + set;
}

struct Emission {
    bool write;
    int16_t fileNo;
    int16_t counter = 0;
    int16_t step = 0;
    int64_t sum = 0;

    void add(const QString& statement)
    {
        if (statement.isEmpty())
            return;
        counter = int16_t(counter + 1); // the connection check keeps an area within the 16-bit range
        if (write)
            WriteLine(fileNo, statement);
        sum = (sum + ChecksumText(counter, statement, step)) % 65536;
    }
    int32_t result() const { return int32_t((sum + 65536) % 65536); }
};

int32_t emitColumns(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo, Mode mode)
{
    Emission e{write, fileNo};
    for (int c = 0; c < SheetColumns; ++c)
        for (int r = firstRow; r < endRow; ++r)
            e.add(statementOf(r, c, mode));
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
    static const char* const kMasks[16] = {"0x01", "0x02", "0x04", "0x08", "0x10", "0x20", "0x40", "0x80",
                                           "0x0100", "0x0200", "0x0400", "0x0800", "0x1000", "0x2000", "0x4000", "0x8000"};
    return QLatin1String(kMasks[bit & 15]);
}

QString NodeBitTest(int node)
{
    return QStringLiteral("(StatoNodi[") + QString::number(node / 16) + QStringLiteral("] & ")
        + BitMaskText(node % 16) + QLatin1Char(')');
}

QString NodeBitSet(int node)
{
    return QStringLiteral("(StatoNodi[") + QString::number(node / 16) + QStringLiteral("] |= ")
        + BitMaskText(node % 16) + QLatin1Char(')');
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
    Emission e{write, fileNo};
    for (int r = firstRow; r < endRow; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            e.add(statementOf(r, c, Mode::Inline));
    return e.result();
}

} // namespace B_Compiler
