#pragma once
// Drawing on the ladder sheet from a test: cells written as words, rows as lines of words.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace testsupport {

// One cell as a word: a kind ("VCC", "NA", "NC", "BOB", "WIRE", "NODO", "NODOV", "WIREV",
// "CURVA1", "CURVA2", "NODOVD", "IFF", "NOTT", "NAP", "NAN", "SEPA", "_" for blank), optionally
// followed by ":" and the instruction code as the element dialogs write it ("I4", "Q1", "IF");
// the operand number is taken from the code's digits.
void putCell(int row, int col, const QString& word);
// A row from words separated by blanks, from column 0.
void putRow(int row, const QString& words);
// A row as putRow takes it, codes included ("VCC NA:? WIRE"), trailing blank cells left off.
QString rowWords(int row);
// Parameter slot k of a cell: identifier, sub-range, value.
void putParam(int row, int col, int slot, int16_t id, int16_t subRange, int32_t value);
void putComment(int row, int col, const QString& comment);
// A comment longer than the comment field runs on into the code field, as the comment dialog
// stores it.
void putLongComment(int row, int col, const QString& text);
// A separator row with its title.
void putSeparator(int row, const QString& title);
// The parameter text of a cell, as the element dialogs write it.
void putParameterText(int row, int col, const QString& text);
// The symbolic texts the variable window writes: the operand's name, the parameters' texts.
void putSymbolicName(int row, int col, const QString& name);
void putParameterNames(int row, int col, const QStringList& texts);

// The sheet's colours in the settings (24-bit RGB, red in the low byte).
struct SheetColours {
    int32_t back;
    int32_t function;
    int32_t description;
    int32_t bookmark;
    int32_t areaTitle;
    void apply() const;
};

} // namespace testsupport
