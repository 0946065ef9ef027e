#pragma once
// Number conversions with the rules the stored files and the controllers rely on.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace vb {

// Flags are 16-bit integers: true = -1, false = 0.
constexpr int16_t True = -1;
constexpr int16_t False = 0;
constexpr int16_t Flag(bool b) { return b ? True : False; }

// Rounding half to even, as the conversion of a floating value to an integer does.
double RoundHalfEven(double value);

// Integer conversions with half-to-even rounding; a result outside the type raises error 6.
int16_t CInt(double value);
int32_t CLng(double value);

// Val: the leading number of a text. Blanks, tabs and line feeds are skipped anywhere;
// "&H" and "&O" prefixes give hexadecimal and octal; no number gives 0.
double Val(const QString& text);
// Val reading "&H" and "&O" digits as a Long does, as the 32-bit number they spell whatever
// their count ("&HFFFF" is 65535 where Val gives -1; "&HFFFFFFFF" is -1 in both).
double ValLong(const QString& text);
// The text as Val reads it: blanks, tabs and line feeds dropped wherever they stand.
QString ValBlanksRemoved(const QString& text);

// The whole text, blanks around it allowed, is one number: an optional sign, digits with an
// optional point (at least one digit), an optional exponent (E or D, optional sign, digits).
bool IsNumeric(const QString& text);

// A number typed for the program or the controller, in the user's notation: the text with the
// locale's decimal mark turned into the point, which Val reads; the point counts as a decimal
// mark too. None where the number the text begins with can be read two ways: two decimal marks
// ("1.234,5", "1,5,0"), a grouping mark between digits (comma where it is no decimal mark,
// apostrophe, a space of any width: "1,234" in English, "1'234", "1 234"), and, where the decimal
// mark is not the point, a point before exactly three digits ("1.500" is 1500 to an Italian).
// "&H"/"&O" texts come back as they are.
std::optional<QString> InUsersNotation(const QString& text, const QLocale& locale = QLocale());
// The whole text as one number (IsNumeric) in the user's notation (InUsersNotation), as Val
// reads it; none for any other text.
std::optional<double> UsersNumber(const QString& text, const QLocale& locale = QLocale());
// The whole number a box's text is, for every box that takes one (an address, an operand
// number, a register): the whole text in the user's notation (InUsersNotation) as Val reads it,
// a decimal number (IsNumeric) or "&H"/"&O" digits within 32 bits. None for a fraction, which
// rounded would be another number than the one typed, and for any other text. Each box says its
// own refusal and checks its own range.
std::optional<double> UsersWholeNumber(const QString& text, const QLocale& locale = QLocale());

} // namespace vb
