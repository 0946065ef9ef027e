// The memory backup file: its layout byte for byte, what the reader takes and what it refuses
// (a file cut short inside its last line among them), and a write that fails leaving the
// previous file as it was.
#include "link/datafile.h"

#include "tests/support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace linktest {
namespace {

using plclink::DataPair;
using plclink::DataPairs;

TEST(DataFile, WritesPrintZonesWithCrLf)
{
    const struct {
        DataPair pair;
        const char* line;
    } cases[] = {
        {{1000, 5}, " 1000          5 \r\n"},
        {{0, 0}, " 0             0 \r\n"},
        {{32767, -32768}, " 32767        -32768 \r\n"},
        {{4000, -25536}, " 4000         -25536 \r\n"},
        {{int16_t(40000), 7}, " 40000         7 \r\n"},
    };
    DataPairs all;
    QByteArray expected;
    for (const auto& c : cases) {
        EXPECT_EQ(plclink::formatDataFile({c.pair}), QByteArray(c.line)) << c.line;
        all.push_back(c.pair);
        expected += c.line;
    }
    EXPECT_EQ(plclink::formatDataFile(all), expected);
    EXPECT_EQ(plclink::formatDataFile({}), QByteArray());
}

TEST(DataFile, ReadsWhatItWritesAndLooserSeparators)
{
    const DataPairs pairs{{1000, 5}, {1001, -1}, {6511, 32767}, {0, -32768}, {int16_t(65535), 1}};
    plclink::DataFileParse back = plclink::parseDataFile(plclink::formatDataFile(pairs));
    ASSERT_TRUE(back.ok) << back.reason.toStdString();
    EXPECT_EQ(back.pairs, pairs);

    // Commas, tabs, lone CR or LF between lines, signs; values above 32767 as their 16-bit
    // pattern.
    back = plclink::parseDataFile("10,+7\r11\t40000\n12 , -3\r\n\r\n13,65535\r\n");
    ASSERT_TRUE(back.ok) << back.reason.toStdString();
    EXPECT_EQ(back.pairs, (DataPairs{{10, 7}, {11, -25536}, {12, -3}, {13, -1}}));

    back = plclink::parseDataFile("  \r\n");
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.pairs.empty());

    // A whole backup after a line-end conversion: every CR gone, or LF after the last line only.
    QByteArray saved = plclink::formatDataFile(pairs);
    for (const QByteArray& converted : {QByteArray(saved).replace("\r\n", "\n"), saved.chopped(2) + '\n'}) {
        back = plclink::parseDataFile(converted);
        ASSERT_TRUE(back.ok) << back.reason.toStdString();
        EXPECT_EQ(back.pairs, pairs);
    }
}

TEST(DataFile, RefusesMalformedFilesNamingTheLine)
{
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {" 1000  5 \r\n 1001  A \r\n", 2, "\"A\""},
        {" 1000  5 \r\n 1001  7 \r\n 1002\r\n", 3, "without a value"},
        {" 1000  5 \r\n70000  1\r\n", 2, "70000"},
        {"-1 5\r\n", 1, "-1"},
        {"1 65536\r\n", 1, "65536"},
        {"1 -32769\r\n", 1, "-32769"},
        {"1\r\n\r\n2.5\r\n", 3, "\"2.5\""},
        {"1,,2\r\n", 1, "commas"},
        {"1 2,\r\n3 4\r\n", 1, "line end"},
        {"1 99999999999999999999999\r\n", 1, "outside"},
        {"1 0x10\r\n", 1, "0x10"},
        {"1 +\r\n", 1, "\"+\""},
        // Cut short inside the last line: its number may have lost digits.
        {" 4998          7 \r\n 4999          -2800", 2, "cut short"},
        {" 4998          7 \r\n 4999          -28002 \r", 2, "cut short"},
        {" 4998          7 \r\n ", 2, "cut short"},
        {" 4998          7 \n 4999          -28002 \r", 2, "cut short"},
        {"1 2\r", 1, "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const plclink::DataFileParse refused = plclink::parseDataFile(c.text);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.pairs.empty());
        EXPECT_EQ(refused.line, c.line);
        EXPECT_TRUE(refused.reason.contains(QLatin1String(c.says))) << refused.reason.toStdString();
    }
}

TEST(DataFile, AFailedWriteLeavesThePreviousFile)
{
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("ARCHIVE.DF"));
    QString reason;
    ASSERT_TRUE(plclink::writeDataFile(target, {{1000, 5}}, &reason)) << reason.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("ARCHIVE.DF")), QByteArray(" 1000          5 \r\n"));

    // A name the temporary file beside it cannot take: the rename never happens.
    const QString longName = QString(250, QLatin1Char('d'));
    dir.write(longName, "old backup\r\n");
    EXPECT_FALSE(plclink::writeDataFile(dir.file(longName), {{1, 2}}, &reason));
    EXPECT_TRUE(reason.contains(longName)) << reason.toStdString();
    EXPECT_EQ(dir.read(longName), QByteArray("old backup\r\n"));

    const plclink::DataFileParse missing = plclink::readDataFile(dir.file(QStringLiteral("none.df")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.line, 0);
    EXPECT_TRUE(missing.reason.contains(QLatin1String("none.df")));
}

} // namespace
} // namespace linktest
