#pragma once
// The assembler table of a panel picture: the 8-bit work copy Bitmap.bmp beside the executable,
// written as a labelled table of constant bytes, once raw and once run-length encoded.
#include <QString>
#include <array>
#include <cstdint>

namespace Modulo_BmpToAsm {

struct AsmState {
    // The text of each byte value in a table.
    std::array<QString, 256> ValueTexts;
    // Set by the converter window from the loaded picture.
    QString TableName;
    QString AsmFilePath;
    int16_t PictureWidth = 0;
    int16_t PictureHeight = 0;
};
AsmState& state();

// Bitmap.bmp in the executable's folder.
QString WorkCopyPath();

void BuildValueTexts();

// Write the raw table to AsmFilePath + "_0" and the run-length table to AsmFilePath + "_1";
// each returns the table's size in bytes. A work copy that cannot be read or is shorter than the
// picture, and an output that cannot be written, raise a vb::Error.
int32_t WriteRawTable();
int32_t WriteRunLengthTable();

// Letters, digits and "_", not starting with a digit: a name the assembler takes as a label.
bool IsAssemblerLabel(const QString& name);

} // namespace Modulo_BmpToAsm
