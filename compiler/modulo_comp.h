#pragma once
// Inline C texts of the comparison, bit-test, move and arithmetic instructions, written by the
// optimising compile modes in place of runtime calls when the operands allow it.
#include <QString>
#include <cstdint>

namespace ModuloComp {

QString CompileIF(const QString& p);
QString CompileMOV(const QString& p);
QString CompileFM(const QString& p);
QString CompileBIT(const QString& p, bool open);
QString CompileBITna(const QString& p);
QString CompileBITnc(const QString& p);

QString OperandText(int16_t subRange, int32_t value, bool cast);
QString ArithOperandText(int16_t subRange, int32_t value, int16_t op);
QString CompareText(int16_t code);

} // namespace ModuloComp
