#pragma once
// How the data tables show a controller register: the 18 display modes, the mode a row's
// Visualizzazione names, and the texts of binary, hexadecimal, byte-character, digit and
// 7-segment views. No widgets: the grid, the value editor and their tests share them.
#include <QLocale>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

namespace plclink {

enum class DisplayMode : int16_t {
    Unsigned = 0,
    Signed = 1,
    Signed32 = 2,
    Binary16 = 3,
    Hex16 = 4,
    Hex32 = 5,
    TwoChars = 6,
    LowChar = 7,
    HighChar = 8,
    Hidden = 9,
    LowCharHex = 10,
    LowCharUnsigned = 11,
    LowHexUnsigned = 12,
    Binary8 = 13,
    Binary8Segment = 14,
    SegmentValue = 15,
    Scaled = 16,
    LowHex = 17,
};

constexpr int DisplayModeCount = 18;

// Slot k holds the name of mode k in the current language; slot 18 stays empty.
using DisplayModeNameTable = std::array<QString, 19>;

// The number of the text that names each mode, by mode.
int16_t DisplayModeTextNumber(DisplayMode mode);
// The names of the modes from the text table (the texts must be open).
DisplayModeNameTable DisplayModeNamesFromTexts();

// The mode whose name equals the text exactly (letter case included), tried in the grid's
// order, or in the value editor's (which never picks LowHex); none when no name is equal.
std::optional<DisplayMode> GridDisplayMode(const QString& visualizzazione, const DisplayModeNameTable& names);
std::optional<DisplayMode> EditorDisplayMode(const QString& visualizzazione, const DisplayModeNameTable& names);

// The grid's text of a register word v in a mode. next is the word of the following grid row,
// the low word of the 32-bit modes. rowText is the row's decimal text as the refresh prepared
// it: mode Scaled and no mode at all show it unchanged.
QString GridText(std::optional<DisplayMode> mode, int16_t v, int16_t next, const QString& rowText);

// The word's unsigned binary digits, cut to their last `digits` characters or padded on the
// left with zeros to that many.
QString BinaryText(int16_t value, int16_t digits);
// The low 16 bits as exactly four upper-case hexadecimal digits.
QString Hex4(int32_t value);
QVariant Hex4Var(int32_t value);
// The low byte as exactly two upper-case hexadecimal digits.
QString LowByteHex(int32_t value);
// The character of the high or low byte ("high", "low", any case; else byte 0) in the code
// page of the suite's texts; "" for a byte below 32.
QString ByteChar(int16_t value, const QString& which);
// The digit at position (0 the least significant) of the unsigned word written in base; 0 past
// its digits, and for a base below 2 or a negative position.
int16_t DigitOf(int16_t value, int16_t position, int16_t base);

// 7-segment display codes: bits 0 to 6 light segments a to g, bit 7 is the decimal point.
struct SevenSegmentEntry {
    char16_t character;
    uint8_t code;
};
extern const std::array<SevenSegmentEntry, 44> SevenSegmentTable;

// The character of a code (the last table entry with that code wins); "" when none has it.
QString SevenSegmentChar(int16_t code);
// The code of a character with an optional point after it ("8." 255, "." 128, "" 0). A
// character the table lacks is reported (text 666 with the characters the display has) and
// counts as 0; unknown is then set when given.
int16_t SevenSegmentCode(const QString& text, bool* unknown = nullptr);
// The report of a text the display cannot show: text 666, two blanks and the table's characters.
QString SevenSegmentMessage();

// Number texts of the refresh, with the locale's separators: a single-precision value with up
// to 7 significant digits, and a value through a format pattern ("0" and "#" digits, "." the
// decimal point, "," grouping, anything else literal; halves round away from zero).
QString SingleText(float value, const QLocale& locale = QLocale());
QString FormatPattern(double value, const QString& pattern, const QLocale& locale = QLocale());

} // namespace plclink
