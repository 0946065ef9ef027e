/*
 * Resolves a data-table row's Visualizzazione text to a display mode and renders a register word
 * in that mode. DisplayModeNamesFromTexts builds the name table from the open language texts.
 * GridDisplayMode and EditorDisplayMode match a text against that table in a fixed order. GridText
 * then builds the cell from the hexadecimal, binary, byte-character and 7-segment helpers. The
 * 7-segment table is read both ways: code to character for display, and character to code for
 * entry, where an unknown character is reported in a message box.
 */
#include "link/displayformats.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/format.h"

namespace plclink {
namespace {

// Indexed by mode number: slot k is the text number of DisplayMode k.
constexpr std::array<int16_t, DisplayModeCount> kTextNumbers = {
    377, 378, 379, 380, 382, 387, 384, 385, 386, 388, 660, 661, 662, 663, 664, 665, 383, 381,
};

// The grid tries the names in this order; the editor the same without LowHex.
constexpr std::array<int16_t, DisplayModeCount> kGridOrder = {
    15, 13, 14, 10, 11, 12, 9, 16, 7, 8, 6, 17, 0, 1, 3, 4, 2, 5,
};

uint16_t unsignedOf(int16_t v)
{
    return uint16_t(v);
}

QString decimal(int64_t n)
{
    return QString::number(n);
}

// The first mode of kGridOrder whose name equals the text wins, so when two modes share a name the
// one earlier in that order is chosen. Slot 18 is never compared.
std::optional<DisplayMode> resolve(const QString& text, const DisplayModeNameTable& names, bool editor)
{
    for (int16_t m : kGridOrder) {
        if (editor && m == int16_t(DisplayMode::LowHex))
            continue;
        if (names[size_t(m)] == text)
            return DisplayMode(m);
    }
    return std::nullopt;
}

} // namespace

int16_t DisplayModeTextNumber(DisplayMode mode)
{
    return kTextNumbers[size_t(mode)];
}

DisplayModeNameTable DisplayModeNamesFromTexts()
{
    DisplayModeNameTable names;
    for (int m = 0; m < DisplayModeCount; ++m)
        names[size_t(m)] = Variabili_A::LangText(kTextNumbers[size_t(m)]);
    return names;
}

std::optional<DisplayMode> GridDisplayMode(const QString& visualizzazione, const DisplayModeNameTable& names)
{
    return resolve(visualizzazione, names, false);
}

std::optional<DisplayMode> EditorDisplayMode(const QString& visualizzazione, const DisplayModeNameTable& names)
{
    return resolve(visualizzazione, names, true);
}

QString GridText(std::optional<DisplayMode> mode, int16_t v, int16_t next, const QString& rowText)
{
    if (!mode)
        return rowText;
    const uint16_t u = unsignedOf(v);
    switch (*mode) {
    case DisplayMode::Unsigned:
        return decimal(u);
    case DisplayMode::Signed:
        return decimal(v);
    case DisplayMode::Signed32:
        // The signed high word is multiplied by 65536 and the unsigned next word is added: v = 1
        // with next = -1 gives 65536 + 65535 = 131071, and v = -1 with next = 0 gives -65536.
        return decimal(int64_t(v) * 65536 + unsignedOf(next));
    case DisplayMode::Binary16:
        return BinaryText(v, 16) + QLatin1Char('b');
    case DisplayMode::Hex16:
        return QStringLiteral("0x") + Hex4(v);
    case DisplayMode::Hex32:
        // Example: v = 0x1234 with next = -1 gives "0x1234FFFF".
        return QStringLiteral("0x") + Hex4(v) + Hex4(unsignedOf(next));
    case DisplayMode::TwoChars:
        return ByteChar(v, QStringLiteral("high")) + ByteChar(v, QStringLiteral("low"));
    case DisplayMode::LowChar:
        return ByteChar(v, QStringLiteral("low"));
    case DisplayMode::HighChar:
        return ByteChar(v, QStringLiteral("high"));
    case DisplayMode::Hidden:
        return QString();
    case DisplayMode::LowCharHex:
        return ByteChar(v, QStringLiteral("low")) + QStringLiteral("  ( ") + LowByteHex(v) + QStringLiteral(" )");
    case DisplayMode::LowCharUnsigned:
        return ByteChar(v, QStringLiteral("low")) + QStringLiteral("  ( ") + decimal(u) + QStringLiteral("  )");
    case DisplayMode::LowHexUnsigned:
        return LowByteHex(v) + QStringLiteral("  ( ") + decimal(u) + QStringLiteral("  )");
    case DisplayMode::Binary8:
        return BinaryText(v, 8) + QLatin1Char('b');
    case DisplayMode::Binary8Segment:
        // Values of 128 and up carry the point: v = 200 shows the bits 11001000, the character of
        // code 72 and a point. A negative word matches no table code, so its character part is
        // empty.
        if (v >= 128)
            return BinaryText(v, 8) + QStringLiteral("b  ( ") + SevenSegmentChar(int16_t(v - 128)) + QStringLiteral(". )");
        return BinaryText(v, 8) + QStringLiteral("b  ( ") + SevenSegmentChar(v) + QStringLiteral(" )");
    case DisplayMode::SegmentValue:
        if (v >= 128)
            return SevenSegmentChar(int16_t(v - 128)) + QStringLiteral(".  ( ") + decimal(v) + QStringLiteral(" )");
        return SevenSegmentChar(v) + QStringLiteral("  ( ") + decimal(v) + QStringLiteral(" )");
    case DisplayMode::Scaled:
        return rowText;
    case DisplayMode::LowHex:
        return LowByteHex(v);
    }
    // Reached only for a number outside the enumerators.
    return rowText;
}

QString BinaryText(int16_t value, int16_t digits)
{
    // The unsigned digits come first without padding: value 5 with 8 digits pads to "00000101",
    // and value -1 gives sixteen ones, cut to the last eight.
    const QString bits = QString::number(unsignedOf(value), 2);
    if (digits <= 0)
        return QString();
    if (bits.size() > digits)
        return bits.right(digits);
    return bits.rightJustified(digits, QLatin1Char('0'));
}

QString Hex4(int32_t value)
{
    // Masking after the unsigned cast makes negative values wrap: -1 gives "FFFF", and 0x12345
    // gives "2345".
    return QStringLiteral("%1").arg(uint32_t(value) & 0xFFFFu, 4, 16, QLatin1Char('0')).toUpper();
}

QVariant Hex4Var(int32_t value)
{
    return Hex4(value);
}

QString LowByteHex(int32_t value)
{
    return QStringLiteral("%1").arg(uint32_t(value) & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
}

QString ByteChar(int16_t value, const QString& which)
{
    const QString selector = which.toLower();
    const uint16_t u = unsignedOf(value);
    int byte = 0;
    if (selector == QLatin1String("high"))
        byte = u >> 8;
    else if (selector == QLatin1String("low"))
        byte = u & 0xFF;
    // A selector other than high or low leaves byte 0, so it also returns "".
    if (byte < 32)
        return QString();
    const char c = char(byte);
    return vb::fromCp1252(&c, 1);
}

int16_t DigitOf(int16_t value, int16_t position, int16_t base)
{
    // Only bases 2 and 10 are asked for; anything below 2 has no digits.
    if (base < 2 || position < 0)
        return 0;
    uint32_t u = unsignedOf(value);
    // The loop stops once u is 0, so positions past the last digit give 0. Example: 1234 at
    // position 2 in base 10 is divided twice to 12, and the result is 2.
    for (int i = 0; i < position && u != 0; ++i)
        u /= uint32_t(base);
    return int16_t(u % uint32_t(base));
}

const std::array<SevenSegmentEntry, 44> SevenSegmentTable = {{
    {u' ', 0},   {u'i', 4},   {u'1', 6},   {u'7', 7},   {u'_', 8},   {u']', 15},  {u'u', 28},  {u'v', 28},
    {u'J', 30},  {u'I', 48},  {u'M', 55},  {u'L', 56},  {u'[', 57},  {u'C', 57},  {u'G', 61},  {u'g', 61},
    {u'U', 62},  {u'0', 63},  {u'-', 64},  {u'=', 72},  {u'3', 79},  {u'r', 80},  {u'n', 84},  {u'c', 88},
    {u'2', 91},  {u'o', 92},  {u'd', 94},  {u'4', 102}, {u'S', 109}, {u's', 109}, {u'5', 109}, {u'y', 110},
    {u'9', 111}, {u'F', 113}, {u'P', 115}, {u'H', 118}, {u'A', 119}, {u't', 120}, {u'T', 120}, {u'E', 121},
    {u'b', 124}, {u'B', 124}, {u'6', 125}, {u'8', 127},
}};

QString SevenSegmentChar(int16_t code)
{
    QString found;
    // There is no early exit, so the last entry with the code decides.
    for (const SevenSegmentEntry& e : SevenSegmentTable)
        if (e.code == code)
            found = QChar(e.character);
    return found;
}

int16_t SevenSegmentCode(const QString& text, bool* unknown)
{
    if (unknown)
        *unknown = false;
    const QString kept = text.left(2);
    // Only the first two characters count: "8." and "." add 128 for the point, while "88" adds
    // none and its second 8 is ignored.
    const int16_t point = (kept.size() == 2 && kept[1] == QLatin1Char('.')) || kept == QLatin1String(".") ? 128 : 0;
    const QString first = kept.left(1);
    int16_t digit = 0;
    bool matched = false;
    for (const SevenSegmentEntry& e : SevenSegmentTable) {
        if (first == QChar(e.character)) {
            digit = e.code;
            matched = true;
        }
    }
    // A lone point or an empty text is no error. Anything else unmatched opens the message box and
    // then returns just the point, so "Q." gives 128.
    if (!matched && !first.isEmpty() && first != QLatin1String(".")) {
        dialogs::current().MsgBox(SevenSegmentMessage(), dialogs::vbOKOnly);
        if (unknown)
            *unknown = true;
        digit = 0;
    }
    return int16_t(point + digit);
}

QString SevenSegmentMessage()
{
    QString list;
    for (const SevenSegmentEntry& e : SevenSegmentTable)
        list += QLatin1Char('"') + QChar(e.character) + QStringLiteral("\" ");
    return Variabili_A::LangText(666) + QStringLiteral("  ") + list;
}

QString SingleText(float value, const QLocale& locale)
{
    // Seven significant digits in shortest form, upper-cased so an exponent reads "E". The point
    // then becomes the locale's, so 1234.5 in a comma locale gives "1234,5".
    QString text = QString::number(double(value), 'g', 7).toUpper();
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString FormatPattern(double value, const QString& pattern, const QLocale& locale)
{
    return vb::Format(value, pattern, locale);
}

} // namespace plclink
