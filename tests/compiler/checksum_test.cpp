// Checksum primitives and the inline instruction texts.
#include "tests/compiler/compiler_fixture.h"

#include "compiler/modulo_comp.h"
#include "platform/vb/err.h"

using namespace compilertest;

namespace {

// Fixture-backed, so ChecksumFile reads real files under the scratch root and StripDigits can be
// checked through the compiler's shared state.
class ChecksumTest : public CompilerTest {};

TEST_F(ChecksumTest, FileChecksum)
{
    // The expected values come from byte sums. "abc" is 97 + 98 + 99 = 294 = 0x0126, and "abd" is
    // one more. A trailing CR LF or an empty line leaves the sum unchanged, but a break inside the
    // text changes it. The byte 0xE9 counts as 233, not as a negative char, and an empty file
    // gives 0.
    struct Case { QByteArray bytes; int32_t expected; };
    const Case cases[] = {
        {"abc", 0x0126},
        {"abc\r\n", 0x0126},
        {"abc\r\n\r\n", 0x0126},         // an empty line adds no character
        {"ab\r\nc", 295},                // (195 + 99) XOR 1
        {"ab\rc", 295},                  // a lone carriage return ends a line too
        {"ab\nc", ((195 + 10) ^ 0) + 99}, // a lone line feed is a character of the line
        {"abd", 0x0127},
        {"\xe9", 0xE9},                  // code-page bytes as they are
        {"", 0},
    };
    // Every case writes its bytes to the same f.c before checksumming it; the streamed bytes name
    // a failing case.
    for (const Case& c : cases) {
        root.write(QStringLiteral("f.c"), c.bytes);
        EXPECT_EQ(B_Compiler::ChecksumFile(root.file(QStringLiteral("f.c"))), c.expected) << c.bytes.toStdString();
    }
}

TEST_F(ChecksumTest, MissingFileIsAClearError)
{
    // FAIL() is reached only if ChecksumFile returns instead of throwing; the catch checks the
    // error number and that the description names the file.
    try {
        B_Compiler::ChecksumFile(root.file(QStringLiteral("missing.c")));
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::ErrFileNotFound);
        EXPECT_TRUE(e.description().contains(QStringLiteral("missing.c"))) << e.description().toStdString();
    }
}

// ChecksumText takes the line's ordinal and a stride state, and advances that state on each call,
// as the step going from 0 to 1 shows.
TEST_F(ChecksumTest, LineChecksumStrides)
{
    // Ordinal 1, state 0: stride 2 over "abc" gives 97 + 99.
    int16_t ordinal = 1, step = 0;
    // With stride 2 only indexes 0 and 2 count: 97 + 99 = 196, which ordinal 1 turns into 197.
    EXPECT_EQ(B_Compiler::ChecksumText(ordinal, QStringLiteral("abc"), step), 197);
    EXPECT_EQ(step, 1);
    // The strides go 2, 3, 4, 5, 1, 2, ...
    const QString line = QStringLiteral("abcdefgh");
    // Over "abcdefgh", stride 2 takes indexes 0, 2, 4 and 6; stride 3 takes 0, 3 and 6; stride 1
    // takes all eight.
    const int32_t expected[] = {
        'a' + 'c' + 'e' + 'g', 'a' + 'd' + 'g', 'a' + 'e', 'a' + 'f', 'a' + 'b' + 'c' + 'd' + 'e' + 'f' + 'g' + 'h',
        'a' + 'c' + 'e' + 'g'};
    // Starting at 0 and carrying the state from call to call walks the cycle once and then wraps
    // to stride 2.
    step = 0;
    for (int32_t e : expected) {
        // Ordinal 0 on each call, so each expected value is the plain strided sum.
        int16_t zero = 0;
        EXPECT_EQ(B_Compiler::ChecksumText(zero, line, step), e);
    }
    // An empty line gives its ordinal; a one-character line its ordinal XOR the character.
    int16_t seven = 7;
    // Any stride picks only the first character of a one-character line, so state 3 changes
    // neither result.
    step = 3;
    EXPECT_EQ(B_Compiler::ChecksumText(seven, QString(), step), 7);
    EXPECT_EQ(B_Compiler::ChecksumText(seven, QStringLiteral("A"), step), 7 ^ 'A');
}

TEST_F(ChecksumTest, TextOfTheChecksum)
{
    // The text is a blank, the marker and four upper-case hexadecimal digits padded with zeros:
    // 0xabc gives "0ABC".
    EXPECT_EQ(B_Compiler::ChecksumTextOf(0), QStringLiteral(" [ChkSum: 0000]"));
    EXPECT_EQ(B_Compiler::ChecksumTextOf(0x01A0), QStringLiteral(" [ChkSum: 01A0]"));
    EXPECT_EQ(B_Compiler::ChecksumTextOf(0xFFFF), QStringLiteral(" [ChkSum: FFFF]"));
    EXPECT_EQ(B_Compiler::ChecksumTextOf(0xabc), QStringLiteral(" [ChkSum: 0ABC]"));
}

TEST_F(ChecksumTest, StripDigits)
{
    // The code is cut at its first blank or digit, so "I12" gives "I" and "T 3" gives "T".
    // Trailing blanks go too.
    struct Case { QString code; QString expected; bool digits; };
    const Case cases[] = {
        {QStringLiteral("IF              "), QStringLiteral("IF"), false},
        {QStringLiteral("I12             "), QStringLiteral("I"), true},
        {QStringLiteral("BIT"), QStringLiteral("BIT"), false},
        {QStringLiteral("T 3"), QStringLiteral("T"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(B_Compiler::StripDigits(c.code), c.expected);
        // StripDigits returns only the text, so whether digits followed is read from the
        // compiler's shared state right after each call.
        EXPECT_EQ(B_Compiler::state().DigitFlag, c.digits) << c.code.toStdString();
    }
}

TEST(InlineTexts, CasesByInstruction)
{
    using Fn = QString (*)(const QString&);
    // When a builder cannot inline, the call form keeps the parameter text exactly as given: " 1,
    // 5" becomes "IFna( 1, 5) ".
    struct Case { const char* name; Fn fn; QString p; QString expected; };
    const Case cases[] = {
        {"IF inline", ModuloComp::CompileIF, QStringLiteral(" 1, 5, 2, 0, 100"),
         QStringLiteral("(long)AreaVariabili[5] > 100")},
        {"IF counters are 0-based", ModuloComp::CompileIF, QStringLiteral(" 10, 1, 0, 11, 3"),
         QStringLiteral("(long)Contatore[0] == (long)PresetContatore[2]")},
        {"IF long word", ModuloComp::CompileIF, QStringLiteral(" 12, 4, 5, 0,-7"),
         QStringLiteral("*((long *)(PMV + 4)) <= -7")},
        {"IF code 6 falls back", ModuloComp::CompileIF, QStringLiteral(" 1, 5, 6, 0, 100"),
         QStringLiteral("IFna( 1, 5, 6, 0, 100) ")},
        {"IF other area falls back", ModuloComp::CompileIF, QStringLiteral(" 3, 5, 2, 0, 100"),
         QStringLiteral("IFna( 3, 5, 2, 0, 100) ")},
        {"IF with missing fields falls back", ModuloComp::CompileIF, QStringLiteral(" 1, 5"),
         QStringLiteral("IFna( 1, 5) ")},
        {"MOV inline", ModuloComp::CompileMOV, QStringLiteral(" 1, 7, 11, 3"),
         QStringLiteral("AreaVariabili[7] = (long)PresetContatore[2];")},
        {"MOV to a constant falls back", ModuloComp::CompileMOV, QStringLiteral(" 0, 7, 1, 3"),
         QStringLiteral("MOVSet( 0, 7, 1, 3);")},
        {"FM inline", ModuloComp::CompileFM, QStringLiteral(" 1, 10, 1, 3, 0, 0, 4"),
         QStringLiteral("\r\n    {DisabilitaInterruptLadder();\r\n    AreaVariabili[10] = (long)AreaVariabili[3] + 4;"
                        "\r\n    AbilitaInterruptLadder(); }")},
        {"FM shift right masks a word", ModuloComp::CompileFM, QStringLiteral(" 1, 1, 1, 2, 8, 0, 3"),
         QStringLiteral("\r\n    {DisabilitaInterruptLadder();\r\n    AreaVariabili[1] = ((long)AreaVariabili[2] & 0x0000FFFFl) >> 3;"
                        "\r\n    AbilitaInterruptLadder(); }")},
        {"FM shift right keeps a long word", ModuloComp::CompileFM, QStringLiteral(" 12, 0, 12, 2, 8, 0, 3"),
         QStringLiteral("\r\n    {DisabilitaInterruptLadder();\r\n    *((long *)(PMV + 0)) = *((long *)(PMV + 2)) >> 3;"
                        "\r\n    AbilitaInterruptLadder(); }")},
        {"FM unknown operator keeps the second operand", ModuloComp::CompileFM, QStringLiteral(" 1, 1, 1, 2, 9, 0, 3"),
         QStringLiteral("\r\n    {DisabilitaInterruptLadder();\r\n    AreaVariabili[1] = 3;\r\n    AbilitaInterruptLadder(); }")},
        {"FM to a constant falls back", ModuloComp::CompileFM, QStringLiteral(" 0, 1, 1, 2, 0, 0, 3"),
         QStringLiteral("FMSet( 0, 1, 1, 2, 0, 0, 3);")},
        {"BIT open", ModuloComp::CompileBITna, QStringLiteral(" 1, 4, 3"),
         QStringLiteral("((long)AreaVariabili[4] & TabMaskBitIO[3])")},
        {"BIT closed", ModuloComp::CompileBITnc, QStringLiteral(" 1, 4, 3"),
         QStringLiteral("!((long)AreaVariabili[4] & TabMaskBitIO[3])")},
        {"BIT constant", ModuloComp::CompileBITna, QStringLiteral(" 0, 9, 0"), QStringLiteral("(9 & TabMaskBitIO[0])")},
        {"BIT counter falls back", ModuloComp::CompileBITnc, QStringLiteral(" 10, 4, 3"),
         QStringLiteral("BITnc( 10, 4, 3) ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.p), c.expected) << c.name;
}

} // namespace
