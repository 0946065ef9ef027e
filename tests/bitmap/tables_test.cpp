// The assembler tables of the work copy, raw and run-length encoded, as exact texts.
#include "tests/bitmap/bitmaptest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace bitmaptest {
namespace {

using Rows = std::vector<std::vector<uint32_t>>;

Rows filled(int w, int h, uint32_t value) { return Rows(size_t(h), std::vector<uint32_t>(size_t(w), value)); }

QString head(int encoding, int w, int h)
{
    // The label line, the encoding byte (0 raw, 1 run-length), then the width and height as words,
    // each line ending in CR LF.
    return QStringLiteral("Pic:\r\n\tDC.B\t %1\r\n\tDC.W\t %2, %3\r\n").arg(encoding).arg(w).arg(h);
}

// One data line of the items.
QString data(const QStringList& items) { return QStringLiteral("\tDC.B\t") + items.join(QLatin1Char(',')) + QStringLiteral("\r\n"); }

QStringList times(int n, const QString& item)
{
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << item;
    return items;
}

// One picture with the exact data lines and byte counts both writers must give.
struct TableCase {
    const char* name;
    Rows pixels; // top row first
    QString raw; // the data lines
    // The count the writer returns: data bytes only, so 6 pixels of raw data give 6.
    int32_t rawSize;
    QString runs;
    // Two bytes per run, count and value: one run of six gives 2.
    int32_t runsSize;
};

class Tables : public BitmapTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(Tables, AreWrittenAsTheirExactTexts)
{
    const TableCase& c = GetParam();
    const int w = int(c.pixels.front().size()), h = int(c.pixels.size());
    // Row pad bytes that would show if a writer read them.
    writeFile(QStringLiteral("exe/Bitmap.bmp"), indexedPicture(c.pixels, 99));
    // The writers read the picture's name, size and output path from this shared state, so it must
    // be set before either is called.
    Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
    s.TableName = QStringLiteral("Pic");
    s.AsmFilePath = dir.file(QStringLiteral("out/CodBitmap.s20"));
    QDir().mkpath(dir.file(QStringLiteral("out")));
    s.PictureWidth = int16_t(w);
    s.PictureHeight = int16_t(h);

    EXPECT_EQ(Modulo_BmpToAsm::WriteRawTable(), c.rawSize);
    EXPECT_EQ(Modulo_BmpToAsm::WriteRunLengthTable(), c.runsSize);
    // The raw table goes to the path with _0 appended and the run-length table to the one with _1.
    EXPECT_EQ(QString::fromLatin1(dir.read(QStringLiteral("out/CodBitmap.s20_0"))), head(0, w, h) + c.raw);
    EXPECT_EQ(QString::fromLatin1(dir.read(QStringLiteral("out/CodBitmap.s20_1"))), head(1, w, h) + c.runs);
}

Rows alternating(int w)
{
    // A single row 1, 2, 1, 2, so no two neighbours form a run.
    Rows rows(1);
    for (int x = 0; x < w; ++x)
        rows[0].push_back(x % 2 == 0 ? 1 : 2);
    return rows;
}

// Run counts are written with a leading space. A run stops at 255, so 300 equal pixels become 255
// and 45 and 320 become 255 and 65; runs carry on across rows, and 7 and 164 are written as 247
// and 248.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Tables,
    ::testing::Values(
        TableCase{"SixPixelsOfFive", filled(3, 2, 5), data(times(3, "5")) + data(times(3, "5")), 6, data({" 6", "5"}), 2},
        TableCase{"SevenAndOneSixtyFourUnderTheirTwinsNumbers", Rows{{7, 164}}, data({"247", "248"}), 2,
                  data({" 1", "247", " 1", "248"}), 4},
        TableCase{"ARunOfSevenSevens", filled(7, 1, 7), data(times(7, "247")), 7, data({" 7", "247"}), 2},
        TableCase{"ThreeHundredEqualPixels", filled(300, 1, 9), data(times(223, "9")) + data(times(77, "9")), 300,
                  data({" 255", "9", " 45", "9"}), 4},
        TableCase{"FiveWideWithoutItsPadBytes", Rows{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}},
                  data({"1", "2", "3", "4", "5"}) + data({"6", "247", "8", "9", "10"}), 10,
                  data({" 1", "1", " 1", "2", " 1", "3", " 1", "4", " 1", "5", " 1", "6", " 1", "247", " 1", "8", " 1", "9",
                        " 1", "10"}),
                  20},
        TableCase{"ARowOfThreeHundredTwentyThreeDigitValues", filled(320, 1, 200),
                  data(times(112, "200")) + data(times(112, "200")) + data(times(96, "200")), 320,
                  data({" 255", "200", " 65", "200"}), 4},
        TableCase{"ARunAcrossTwoRows", Rows{{1, 3}, {3, 2}}, data({"1", "3"}) + data({"3", "2"}), 4,
                  data({" 1", "1", " 2", "3", " 1", "2"}), 6},
        TableCase{"RunsPastAHundredCharactersStartANewLine", alternating(30), data(QStringList{"1", "2"} + times(14, "1,2")),
                  30, data(times(9, " 1,1, 1,2") + QStringList{" 1", "1"}) + data(QStringList{" 1", "2"} + times(5, " 1,1, 1,2")),
                  60}),
    [](const auto& info) { return std::string(info.param.name); });

class TableFailures : public BitmapTest {
protected:
    // A 4 × 3 picture whose work copy each test leaves missing or writes too short.
    void SetUp() override
    {
        BitmapTest::SetUp();
        Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
        s.TableName = QStringLiteral("Pic");
        s.AsmFilePath = dir.file(QStringLiteral("CodBitmap.s20"));
        s.PictureWidth = 4;
        s.PictureHeight = 3;
    }
};

TEST_F(TableFailures, AWorkCopyMissingOrShorterThanThePictureWritesNothing)
{
    // With no work copy, the raw writer raises file-not-found.
    EXPECT_EQ(testsupport::errorOf([] { Modulo_BmpToAsm::WriteRawTable(); }), vb::ErrFileNotFound);
    // Two rows where three are expected make both writers run past the end, and neither output
    // file may be left behind.
    writeFile(QStringLiteral("exe/Bitmap.bmp"), indexedPicture(filled(4, 2, 1)));
    EXPECT_EQ(testsupport::errorOf([] { Modulo_BmpToAsm::WriteRawTable(); }), vb::ErrInputPastEnd);
    EXPECT_EQ(testsupport::errorOf([] { Modulo_BmpToAsm::WriteRunLengthTable(); }), vb::ErrInputPastEnd);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("CodBitmap.s20_0"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("CodBitmap.s20_1"))));
}

TEST(AssemblerLabel, LettersDigitsAndUnderscoreNotStartingWithADigit)
{
    // Labels need a letter or underscore first, then only letters, digits or underscores; the
    // empty string, a leading digit, spaces, punctuation and non-ASCII letters are refused.
    for (const char* good : {"Logo", "_logo2", "LOGO_320x240", "a"})
        EXPECT_TRUE(Modulo_BmpToAsm::IsAssemblerLabel(QLatin1String(good))) << good;
    for (const char* bad : {"", "2logo", "my logo", "logo-1", "logo.big", "caffè"})
        EXPECT_FALSE(Modulo_BmpToAsm::IsAssemblerLabel(QString::fromUtf8(bad))) << bad;
}

} // namespace
} // namespace bitmaptest
