/*
 * Builds inline C text from a comma-separated parameter list. Each Compile function reads fields
 * through Fields, checks the sub-range codes, and assembles operands with OperandText, CompareText
 * and ArithOperandText. When the list is too short or a code falls outside the accepted set, it
 * returns the runtime call wrapped around the parameter text unchanged.
 */
#include "compiler/modulo_comp.h"

#include <QStringList>

namespace ModuloComp {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The parameter list read field by field from the left. A list with fewer fields than the
// instruction reads gives no inline text: the caller then writes the runtime call with the
// list as it came.
struct Fields {
    // Each comma starts a field; blanks around a value are trimmed when it is read.
    explicit Fields(const QString& p) : parts(p.split(QLatin1Char(','))) {}
    bool has(int n) const { return parts.size() >= n; }
    // A field that is not a number reads as 0, and i16 keeps only the low 16 bits.
    int16_t i16(int i) const { return int16_t(parts[i].trimmed().toLong()); }
    int32_t i32(int i) const { return int32_t(parts[i].trimmed().toLongLong()); }
    QStringList parts;
};

// Sub-range 0 is a constant, so it can serve as a source but never as a destination.
bool isOperandRange(int16_t t) { return t == 0 || t == 1 || t == 10 || t == 11 || t == 12; }
bool isDestinationRange(int16_t t) { return t == 1 || t == 10 || t == 11 || t == 12; }

QString arithOperator(int16_t op)
{
    switch (op) {
    case 0: return QStringLiteral(" + ");
    case 1: return QStringLiteral(" - ");
    case 2: return QStringLiteral(" * ");
    case 3: return QStringLiteral(" / ");
    case 4: return QStringLiteral(" | ");
    case 5: return QStringLiteral(" & ");
    case 6: return QStringLiteral(" ^ ");
    case 7: return QStringLiteral(" << ");
    case 8: return QStringLiteral(" >> ");
    default: return QString();
    }
}

} // namespace

QString OperandText(int16_t t, int32_t v, bool cast)
{
    // The "(long)" cast applies only to sub-ranges 1, 10 and 11. Sub-range 12 is already read as a
    // long, and a constant gets no cast.
    const QString c = cast ? QStringLiteral("(long)") : QString();
    switch (t) {
    case 0: return QString::number(v);
    case 1: return c + QStringLiteral("AreaVariabili[") + QString::number(v) + QLatin1Char(']');
    // Values 10 and 11 count from 1, so value 1 becomes index 0. The 64-bit subtraction cannot
    // overflow at the lowest int32_t.
    case 10: return c + QStringLiteral("Contatore[") + QString::number(int64_t(v) - 1) + QLatin1Char(']');
    case 11: return c + QStringLiteral("PresetContatore[") + QString::number(int64_t(v) - 1) + QLatin1Char(']');
    // Reads a long at byte offset v from PMV.
    case 12: return QStringLiteral("*((long *)(PMV + ") + QString::number(v) + QStringLiteral("))");
    default: return QString();
    }
}

QString CompareText(int16_t code)
{
    switch (code) {
    case 0: return QStringLiteral(" == ");
    case 1: return QStringLiteral(" != ");
    case 2: return QStringLiteral(" > ");
    case 3: return QStringLiteral(" < ");
    case 4: return QStringLiteral(" >= ");
    case 5: return QStringLiteral(" <= ");
    default: return QString();
    }
}

QString ArithOperandText(int16_t t, int32_t v, int16_t op)
{
    const QString opText = arithOperator(op);
    if (opText.isEmpty())
        return QString();
    const QString operand = OperandText(t, v, true);
    // For operator 8 the left operand is masked to its low 16 bits unless it is sub-range 12. For
    // example, sub-range 1, value 5 gives "((long)AreaVariabili[5] & 0x0000FFFFl) >> ".
    if (op == 8 && t != 12)
        return QLatin1Char('(') + operand + QStringLiteral(" & 0x0000FFFFl)") + opText;
    return operand + opText;
}

QString CompileIF(const QString& p)
{
    const Fields f(p);
    // Fields are the first sub-range and value, the comparison code, then the second sub-range and
    // value. For example, "1,5,2,0,10" gives "(long)AreaVariabili[5] > 10".
    if (f.has(5)) {
        const int16_t t1 = f.i16(0), code = f.i16(2), t2 = f.i16(3);
        if (isOperandRange(t1) && isOperandRange(t2) && code >= 0 && code <= 5)
            return OperandText(t1, f.i32(1), true) + CompareText(code) + OperandText(t2, f.i32(4), true);
    }
    return QStringLiteral("IFna(") + p + QStringLiteral(") ");
}

QString CompileMOV(const QString& p)
{
    const Fields f(p);
    // Fields are the destination sub-range and value, then the source sub-range and value.
    if (f.has(4)) {
        const int16_t td = f.i16(0), ts = f.i16(2);
        if (isDestinationRange(td) && isOperandRange(ts))
            return OperandText(td, f.i32(1), false) + QStringLiteral(" = ") + OperandText(ts, f.i32(3), true)
                + QLatin1Char(';');
    }
    return QStringLiteral("MOVSet(") + p + QStringLiteral(");");
}

QString CompileFM(const QString& p)
{
    const Fields f(p);
    // Fields are destination, first operand, operator and second operand. The assignment sits in
    // braces between the two calls, each on its own line indented four spaces.
    if (f.has(7)) {
        const int16_t td = f.i16(0), t1 = f.i16(2), op = f.i16(4), t2 = f.i16(5);
        if (isDestinationRange(td) && isOperandRange(t1) && isOperandRange(t2)) {
            const QString indent = QStringLiteral("    ");
            return kCrLf + indent + QStringLiteral("{DisabilitaInterruptLadder();") + kCrLf + indent
                + OperandText(td, f.i32(1), false) + QStringLiteral(" = ") + ArithOperandText(t1, f.i32(3), op)
                + OperandText(t2, f.i32(6), true) + QLatin1Char(';') + kCrLf + indent
                + QStringLiteral("AbilitaInterruptLadder(); }");
        }
    }
    return QStringLiteral("FMSet(") + p + QStringLiteral(");");
}

QString CompileBIT(const QString& p, bool open)
{
    const Fields f(p);
    if (f.has(3)) {
        const int16_t t = f.i16(0);
        // The bit field indexes TabMaskBitIO. The open form has no leading "!", and the other form
        // negates the test.
        if (t == 0 || t == 1 || t == 12)
            return (open ? QString() : QStringLiteral("!")) + QLatin1Char('(') + OperandText(t, f.i32(1), true)
                + QStringLiteral(" & TabMaskBitIO[") + QString::number(f.i16(2)) + QStringLiteral("])");
    }
    return (open ? QStringLiteral("BITna(") : QStringLiteral("BITnc(")) + p + QStringLiteral(") ");
}

QString CompileBITna(const QString& p) { return CompileBIT(p, true); }
QString CompileBITnc(const QString& p) { return CompileBIT(p, false); }

} // namespace ModuloComp
