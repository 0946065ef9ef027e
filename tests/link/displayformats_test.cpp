// The texts a data-table row shows for a register word, and the 7-segment codes the value
// editor writes.
#include "link/displayformats.h"

#include "core/texts.h"
#include "tests/link/fixture.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace linktest {
namespace {

using plclink::DisplayMode;

// Gives each test the texts of the installed model database, which the mode names and the
// unknown-character message use, and the scripted dialogs that answer and record the message box.
class Formats : public ProgramFolder {};

// One expectation: `v` is the row's own word and `next` the following row's word. Only the 32-bit
// modes read `next`, as the low half.
struct ModeCase {
    DisplayMode mode;
    int16_t v;
    int16_t next;
    const char* expected;
};

TEST_F(Formats, RegisterWordsShowAsTheirModeSays)
{
    // Words are 16-bit, so -1 reads as 0xFFFF, which shows as 65535 unsigned. For Signed32, -1
    // over 0 makes 0xFFFF0000, which is -65536. 1 over 0 makes 0x00010000, which is 65536. 0 over
    // -1 makes 0x0000FFFF, which is 65535. TwoChars shows the high byte first: 0x4142 gives "AB".
    // In 0x0041 the high byte 0 is below 32 and shows nothing. In Binary8Segment, 134 is 128 plus
    // 6: the 128 bit adds the point, as 128 alone shows " .".
    const ModeCase cases[] = {
        {DisplayMode::Unsigned, -1, 0, "65535"},
        {DisplayMode::Signed, -1, 0, "-1"},
        {DisplayMode::Binary16, -1, 0, "1111111111111111b"},
        {DisplayMode::Hex16, -1, 0, "0xFFFF"},
        {DisplayMode::LowHexUnsigned, -1, 0, "FF  ( 65535  )"},
        {DisplayMode::Binary8, -1, 0, "11111111b"},
        {DisplayMode::LowHex, -1, 0, "FF"},
        {DisplayMode::Unsigned, 10, 0, "10"},
        {DisplayMode::Signed, 10, 0, "10"},
        {DisplayMode::Binary16, 10, 0, "0000000000001010b"},
        {DisplayMode::Hex16, 10, 0, "0x000A"},
        {DisplayMode::LowHexUnsigned, 10, 0, "0A  ( 10  )"},
        {DisplayMode::Binary8, 10, 0, "00001010b"},
        {DisplayMode::LowHex, 10, 0, "0A"},
        // 32-bit values take their low word from the next row.
        {DisplayMode::Signed32, -1, 0, "-65536"},
        {DisplayMode::Signed32, 1, 0, "65536"},
        {DisplayMode::Signed32, 0, -1, "65535"},
        {DisplayMode::Hex32, 18, 52, "0x00120034"},
        {DisplayMode::Hex32, -1, -2, "0xFFFFFFFE"},
        // Characters: a byte below 32 shows nothing; bytes above 127 in the code page.
        {DisplayMode::TwoChars, 0x4142, 0, "AB"},
        {DisplayMode::TwoChars, 0x0041, 0, "A"},
        {DisplayMode::LowChar, 0x4180, 0, "\u20AC"},
        {DisplayMode::HighChar, 0x4180, 0, "A"},
        {DisplayMode::LowCharHex, 0x0041, 0, "A  ( 41 )"},
        {DisplayMode::LowCharUnsigned, 0x0141, 0, "A  ( 321  )"},
        {DisplayMode::Hidden, 1234, 0, ""},
        // 7-segment views with their exact blanks.
        {DisplayMode::Binary8Segment, 6, 0, "00000110b  ( 1 )"},
        {DisplayMode::Binary8Segment, 134, 0, "10000110b  ( 1. )"},
        {DisplayMode::SegmentValue, 63, 0, "0  ( 63 )"},
        {DisplayMode::SegmentValue, 191, 0, "0.  ( 191 )"},
        {DisplayMode::SegmentValue, 128, 0, " .  ( 128 )"},
        {DisplayMode::SegmentValue, 5, 0, "  ( 5 )"},
        {DisplayMode::SegmentValue, -1, 0, "  ( -1 )"},
        // Scaled shows the row's prepared text unchanged.
        {DisplayMode::Scaled, 123, 0, "12,3"},
    };
    // The streamed mode number, word and next word name the failing row.
    for (const ModeCase& c : cases)
        EXPECT_EQ(plclink::GridText(c.mode, c.v, c.next, QStringLiteral("12,3")), QString::fromUtf8(c.expected))
            << "mode " << int(c.mode) << ", v " << c.v << ", next " << c.next;
    // Without a mode the prepared text passes through, and the word is ignored.
    EXPECT_EQ(plclink::GridText(std::nullopt, 123, 0, QStringLiteral("123")), QStringLiteral("123")) << "no mode: the row's text";
}

TEST_F(Formats, ModeNamesResolveExactlyInTheGridsAndTheEditorsOrder)
{
    // One name per mode slot, taken from the language texts, so the names follow the interface
    // language.
    const plclink::DisplayModeNameTable names = plclink::DisplayModeNamesFromTexts();
    // Each slot's name must round-trip through the grid lookup to the mode with that index.
    for (int m = 0; m < plclink::DisplayModeCount; ++m) {
        EXPECT_EQ(names[size_t(m)], Variabili_A::LangText(plclink::DisplayModeTextNumber(DisplayMode(m))));
        EXPECT_EQ(plclink::GridDisplayMode(names[size_t(m)], names), DisplayMode(m));
    }
    EXPECT_TRUE(names[18].isEmpty());
    // The editor skips slot 17, so its name resolves to no mode there even though the grid accepts
    // it.
    EXPECT_EQ(plclink::EditorDisplayMode(names[17], names), std::nullopt) << "the editor has no low-byte hex mode";
    // Matching is exact: a change of case or a trailing space finds nothing.
    EXPECT_EQ(plclink::GridDisplayMode(names[0].toUpper(), names), std::nullopt);
    EXPECT_EQ(plclink::GridDisplayMode(names[0] + QLatin1Char(' '), names), std::nullopt);
    EXPECT_EQ(plclink::GridDisplayMode(QString(), names), std::nullopt) << "the empty slot 18 is never a mode";

    // Names shared by two modes: the one tried first wins.
    plclink::DisplayModeNameTable shared = names;
    // Slots 0 and 17 share a name: the grid answers LowHex (slot 17) and the editor answers
    // Unsigned (slot 0). So the two lookups try the slots in different orders.
    shared[0] = shared[17] = QStringLiteral("same");
    EXPECT_EQ(plclink::GridDisplayMode(QStringLiteral("same"), shared), DisplayMode::LowHex);
    EXPECT_EQ(plclink::EditorDisplayMode(QStringLiteral("same"), shared), DisplayMode::Unsigned);
    // Three slots share a name, and both lookups settle on SegmentValue. Slot 5 is then renamed
    // together with slot 2, and the grid picks Signed32.
    shared[13] = shared[15] = shared[5] = QStringLiteral("seg");
    EXPECT_EQ(plclink::GridDisplayMode(QStringLiteral("seg"), shared), DisplayMode::SegmentValue);
    EXPECT_EQ(plclink::EditorDisplayMode(QStringLiteral("seg"), shared), DisplayMode::SegmentValue);
    shared[2] = shared[5] = QStringLiteral("wide");
    EXPECT_EQ(plclink::GridDisplayMode(QStringLiteral("wide"), shared), DisplayMode::Signed32);
}

TEST_F(Formats, DigitsOfAWord)
{
    // `digit` is what DigitOf must return for `value` at `position` in `base`.
    struct Case {
        int16_t value, position, base, digit;
    };
    // 2765 in base 10 at position 2 is 7, because 2765 / 100 = 27 and 27 % 10 = 7. -1 is read as
    // 65535, whose digit at position 4 is 6. A base of 0 or 1, or a negative position, gives 0.
    const Case cases[] = {
        {2765, 2, 10, 7}, {5, 0, 2, 1}, {5, 7, 2, 0}, {-1, 15, 2, 1}, {0, 3, 10, 0}, {-1, 4, 10, 6}, // 65535
        {8, 3, 2, 1}, {7, 3, 2, 0}, {5, 0, 0, 0}, {5, 0, 1, 0}, {5, -1, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plclink::DigitOf(c.value, c.position, c.base), c.digit) << c.value << " " << c.position << " " << c.base;
}

TEST_F(Formats, SevenSegmentCharactersAndCodes)
{
    struct Char {
        int16_t code;
        const char* character;
    };
    // Code 0 shows a space, while 5 and a lone 128 show nothing at all.
    const Char decoded[] = {{28, "v"}, {57, "C"}, {61, "g"}, {109, "5"}, {120, "T"}, {124, "B"}, {0, " "}, {127, "8"}, {5, ""}, {128, ""}};
    for (const Char& c : decoded)
        EXPECT_EQ(plclink::SevenSegmentChar(c.code), QString::fromLatin1(c.character)) << c.code;

    struct Code {
        const char* text;
        int16_t code;
        bool reported;
    };
    // "3." gives 207 and "." gives 128, so a trailing point adds 128. "K" is unknown and gives 0
    // with a message. "K." still keeps the point's 128. In "3.x" anything after the point is
    // ignored. An empty text gives 0 silently.
    const Code encoded[] = {
        {"3.", 207, false}, {"c", 88, false}, {"C", 57, false}, {"8.", 255, false}, {".", 128, false},
        {" ", 0, false},    {"", 0, false},   {"K", 0, true},   {"K.", 128, true},  {"3.x", 207, false},
    };
    for (const Code& c : encoded) {
        // Counting the dialog calls before and after each encode shows that only an unknown
        // character opens a box.
        const size_t before = scripted->calls().size();
        // The box must be answered in advance, or the scripted dialogs record an unexpected call.
        if (c.reported)
            scripted->answerMsgBox(dialogs::vbOK);
        bool unknown = false;
        EXPECT_EQ(plclink::SevenSegmentCode(QString::fromLatin1(c.text), &unknown), c.code) << c.text;
        EXPECT_EQ(unknown, c.reported) << c.text;
        EXPECT_EQ(scripted->calls().size() - before, c.reported ? 1u : 0u) << c.text;
    }
    // The last box lists the known characters, each in quotes after text 666. 88 quote marks means
    // 44 characters.
    ASSERT_FALSE(scripted->calls().empty());
    const QString message = scripted->calls().back().prompt;
    EXPECT_TRUE(message.startsWith(Variabili_A::LangText(666) + QStringLiteral("  \" \" \"i\" \"1\" \"7\"")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("\"6\" \"8\" ")));
    EXPECT_EQ(message.count(QLatin1Char('"')), 88);
    EXPECT_EQ(scripted->calls().back().buttons, dialogs::vbOKOnly);
    // No dialog came up without a scripted answer.
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(Formats, PatternsAndScaledValuesUseTheLocalesSeparators)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Case {
        double value;
        const char* pattern;
        const char* italian;
        const char* english;
    };
    // Halves round away from zero: 12.25 gives 12.3 and -12.25 gives -12.3. -0.04 rounds to "0,0"
    // with no minus. 999.5 rounds up into a group separator. "#.##" drops the leading zero, and
    // literal text such as " V" is kept.
    const Case cases[] = {
        {12.3, "0.0", "12,3", "12.3"},
        {12.25, "0.0", "12,3", "12.3"},
        {-12.25, "0.0", "-12,3", "-12.3"},
        {0.15, "0.0", "0,2", "0.2"},
        {-0.04, "0.0", "0,0", "0.0"},
        {1234567, "#,##0", "1.234.567", "1,234,567"},
        {999.5, "#,##0", "1.000", "1,000"},
        {0, "#,##0", "0", "0"},
        {-1234, "#,##0", "-1.234", "-1,234"},
        {0.125, "0.00", "0,13", "0.13"},
        {3, "0.00", "3,00", "3.00"},
        {1234.5, "#,##0.00", "1.234,50", "1,234.50"},
        {0.5, "#.##", ",5", ".5"},
        {7, "00", "07", "07"},
        {5, "0.0 V", "5,0 V", "5.0 V"},
        {-3276.8, "0.0", "-3276,8", "-3276.8"},
    };
    // Each pattern is run under both locales, so the decimal and group separators swap while the
    // digits stay the same.
    for (const Case& c : cases) {
        EXPECT_EQ(plclink::FormatPattern(c.value, QString::fromLatin1(c.pattern), it), QString::fromLatin1(c.italian)) << c.value << " " << c.pattern;
        EXPECT_EQ(plclink::FormatPattern(c.value, QString::fromLatin1(c.pattern), en), QString::fromLatin1(c.english)) << c.value << " " << c.pattern;
    }

    EXPECT_EQ(plclink::SingleText(123 * 0.1f, it), QStringLiteral("12,3"));
    EXPECT_EQ(plclink::SingleText(123 * 0.1f, en), QStringLiteral("12.3"));
    // Float text keeps seven significant digits: 1/3 gives 0.3333333.
    EXPECT_EQ(plclink::SingleText(1.0f / 3.0f, en), QStringLiteral("0.3333333")) << "seven significant digits";
    // A whole float value shows no decimals.
    EXPECT_EQ(plclink::SingleText(-32768 * 1.5f, en), QStringLiteral("-49152"));
    EXPECT_EQ(plclink::SingleText(0.0f, it), QStringLiteral("0"));
    // Past seven digits the text turns to exponent form, still with the locale's decimal comma.
    EXPECT_EQ(plclink::SingleText(12345678.0f, it), QStringLiteral("1,234568E+07"));
    // An infinite value bypasses the pattern.
    EXPECT_EQ(plclink::FormatPattern(double(std::numeric_limits<float>::infinity()), QStringLiteral("0.0"), it), QStringLiteral("INF"));
}

} // namespace
} // namespace linktest
