/*
 * Checks the settings record: encodeSettingsRecord lays the settings out as one fixed block of 824
 * bytes, core::SaveSettings writes that block to FileInc/Ladrix.ini under the application path,
 * and A_Main::LoadSettings reads it back. Tests that span runs save with one program state, call
 * testsupport::resetProgram, set the application path again and then load, so only the file
 * carries values from one run to the next. Files that are missing, short or name port 0 leave the
 * start values. A few stored values change on reading: the language index, a zero log position and
 * the padded texts.
 */
#include "core/settings_record.h"
#include "core/state.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "tests/support/programtest.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <optional>
#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// Settings with a distinct value in every field, so a field written at the wrong offset shows up:
// the booleans mix true and false, the font name ends in a non-ASCII letter, and PcRetryDelayMs is
// negative to test the sign.
core::Settings knownSettings()
{
    core::Settings s;
    s.ComPortNumber = 3;
    s.PlcType = QStringLiteral("KR480x1");
    s.LanguageIndex = 1;
    s.SheetBackColor = 0x00C0C0C0;
    s.DescriptionColor = 0x000000FF;
    s.BookmarkColor = 0x00002800;
    s.FunctionColor = 0x00FF0000;
    s.AreaTitleColor = 0x00123456;
    // QChar 0xE8 must come out as the single code-page 1252 byte 0xE8, which the offset test
    // expects as the last letter of the font name.
    s.CellFontName = QStringLiteral("Caff") + QChar(0xE8);
    s.CellFontSize = 10;
    s.CellFontBold = true;
    s.CellFontItalic = false;
    s.CellFontStrike = true;
    s.CellFontUnderline = false;
    s.HighlightActiveLines = true;
    s.KeepNcSymbol = true;
    s.AutoSaveSeconds = 300;
    s.LogPosition = 30125;
    s.LastProjectPath = QStringLiteral("/home/progetti/linea 2.lxp");
    s.InternalUseFlag = true;
    s.ShowEditorNotice = false;
    s.MultiPlcMode = true;
    s.PlcReplyDelayMs = 15;
    s.PcRetryDelayMs = -2;
    return s;
}

// Little-endian bytes of a 16- or 32-bit value, the form every number takes in the record.
QByteArray le16(int16_t v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray le32(int32_t v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }
// A text field as stored: the code-page 1252 bytes padded with spaces to 256. The padding count
// uses the character count, so the text must encode to one byte per character.
QByteArray text256(const QString& t) { return vb::toCp1252(t) + QByteArray(256 - t.size(), ' '); }

class SettingsRecordTest : public testsupport::ProgramTest {
protected:
    // Points the application path at the temporary folder and creates its FileInc folder through a
    // placeholder file, so saves and loads use FileInc/Ladrix.ini inside it.
    void SetUp() override
    {
        core::app().AppPath = dir.path();
        dir.write(QStringLiteral("FileInc/.keep"), QByteArray());
    }
    QString iniPath() const { return dir.file(QStringLiteral("FileInc/Ladrix.ini")); }
    TempDir dir;
};

// Booleans are stored as 16-bit -1 for true and 0 for false, and the two bytes at 260 stay zero.
TEST(SettingsRecordBytes, EveryFieldSitsAtItsOffset)
{
    const QByteArray rec = core::encodeSettingsRecord(knownSettings());
    ASSERT_EQ(rec.size(), 824);

    struct Field { const char* name; int offset; QByteArray bytes; };
    const Field fields[] = {
        {"ComPortNumber", 0, le16(3)},
        {"PlcType", 2, text256(QStringLiteral("KR480x1"))},
        {"LanguageIndex", 258, le16(1)},
        {"reserved", 260, le16(0)},
        {"SheetBackColor", 262, le32(0x00C0C0C0)},
        {"DescriptionColor", 266, le32(0x000000FF)},
        {"BookmarkColor", 270, le32(0x00002800)},
        {"FunctionColor", 274, le32(0x00FF0000)},
        {"AreaTitleColor", 278, le32(0x00123456)},
        {"CellFontName", 282, QByteArray("Caff\xE8", 5) + QByteArray(251, ' ')},
        {"CellFontSize", 538, le16(10)},
        {"CellFontBold", 540, le16(-1)},
        {"CellFontItalic", 542, le16(0)},
        {"CellFontStrike", 544, le16(-1)},
        {"CellFontUnderline", 546, le16(0)},
        {"HighlightActiveLines", 548, le16(-1)},
        {"KeepNcSymbol", 550, le16(-1)},
        {"AutoSaveSeconds", 552, le16(300)},
        {"LogPosition", 554, le32(30125)},
        {"LastProjectPath", 558, text256(QStringLiteral("/home/progetti/linea 2.lxp"))},
        {"InternalUseFlag", 814, le16(-1)},
        {"ShowEditorNotice", 816, le16(0)},
        {"MultiPlcMode", 818, le16(-1)},
        {"PlcReplyDelayMs", 820, le16(15)},
        {"PcRetryDelayMs", 822, le16(-2)},
    };
    int covered = 0;
    for (const Field& f : fields) {
        EXPECT_EQ(rec.mid(f.offset, f.bytes.size()).toHex(), f.bytes.toHex()) << f.name;
        // Each of the 25 fields must start where the previous one ended, so together they cover
        // bytes 0 to 823 with no gap or overlap. For example, CellFontName starts at 282 and is
        // 256 bytes long, so covered is 538, the offset of CellFontSize.
        EXPECT_EQ(f.offset, covered) << f.name << " leaves a gap";
        covered = f.offset + int(f.bytes.size());
    }
    EXPECT_EQ(covered, 824);
}

TEST(SettingsRecordBytes, LongTextsAreCutTo256Characters)
{
    core::Settings s = knownSettings();
    s.LastProjectPath = QString(300, QLatin1Char('p'));
    const QByteArray rec = core::encodeSettingsRecord(s);
    EXPECT_EQ(rec.size(), 824);
    // A 300-character path keeps its first 256 characters, and the next field, InternalUseFlag at
    // 814, is not overwritten.
    EXPECT_EQ(rec.mid(558, 256), QByteArray(256, 'p'));
    EXPECT_EQ(rec.mid(814, 2), le16(-1));
}

TEST_F(SettingsRecordTest, WrittenByOneRunReadBackByTheNext)
{
    core::settings() = knownSettings();
    core::SaveSettings();
    // With no file present beforehand, saving writes exactly one record.
    EXPECT_EQ(QFileInfo(iniPath()).size(), 824);

    testsupport::resetProgram(); // as a new run of the program
    core::app().AppPath = dir.path();
    A_Main::LoadSettings();
    const core::Settings& got = core::settings();
    const core::Settings want = knownSettings();
    EXPECT_EQ(got.ComPortNumber, want.ComPortNumber);
    EXPECT_EQ(got.PlcType, QStringLiteral("KR480x1")); // trimmed
    EXPECT_EQ(got.LanguageIndex, 1);
    EXPECT_EQ(got.SheetBackColor, want.SheetBackColor);
    EXPECT_EQ(got.DescriptionColor, want.DescriptionColor);
    EXPECT_EQ(got.BookmarkColor, want.BookmarkColor);
    EXPECT_EQ(got.FunctionColor, want.FunctionColor);
    EXPECT_EQ(got.AreaTitleColor, want.AreaTitleColor);
    EXPECT_EQ(got.CellFontName, want.CellFontName + QString(251, QLatin1Char(' '))); // padding kept
    EXPECT_EQ(got.CellFontSize, 10);
    EXPECT_TRUE(got.CellFontBold);
    EXPECT_FALSE(got.CellFontItalic);
    EXPECT_TRUE(got.CellFontStrike);
    EXPECT_FALSE(got.CellFontUnderline);
    EXPECT_TRUE(got.HighlightActiveLines);
    EXPECT_TRUE(got.KeepNcSymbol);
    EXPECT_EQ(got.AutoSaveSeconds, 300);
    EXPECT_EQ(got.LogPosition, 30125);
    // The path comes back padded to the full 256-character field, so only its trimmed form equals
    // the saved one.
    EXPECT_EQ(got.LastProjectPath.size(), 256);
    EXPECT_EQ(got.LastProjectPath.trimmed(), want.LastProjectPath);
    EXPECT_TRUE(got.InternalUseFlag);
    EXPECT_FALSE(got.ShowEditorNotice);
    EXPECT_TRUE(got.MultiPlcMode);
    EXPECT_EQ(got.PlcReplyDelayMs, 15);
    EXPECT_EQ(got.PcRetryDelayMs, -2);
}

// Each case loads into a reset program. A file shorter than 824 bytes (500 here) or one whose port
// field is 0 is treated like no file, so none of its fields is taken, not even the language or the
// log position.
TEST_F(SettingsRecordTest, FilesWithoutSettingsLeaveTheStartValues)
{
    QByteArray portZero = core::encodeSettingsRecord(knownSettings());
    portZero[0] = 0;
    portZero[1] = 0;
    const QByteArray full = core::encodeSettingsRecord(knownSettings());

    struct Case { const char* name; std::optional<QByteArray> content; };
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"empty file", QByteArray()},
        {"short file", full.left(500)},
        {"port field 0", portZero},
    };
    for (const Case& c : cases) {
        QFile::remove(iniPath());
        if (c.content)
            dir.write(QStringLiteral("FileInc/Ladrix.ini"), *c.content);
        testsupport::resetProgram(); // as a new run of the program
        core::app().AppPath = dir.path();
        A_Main::LoadSettings();
        // These are start values, not values read from a record: LogPosition stays 0 here, while a
        // stored 0 reads as 1 in StoredLogPositionZeroStartsAtByteOne.
        EXPECT_EQ(core::settings().ComPortNumber, 0) << c.name;
        EXPECT_EQ(core::settings().LanguageIndex, 0) << c.name; // Italian
        EXPECT_TRUE(core::settings().PlcType.isEmpty()) << c.name;
        EXPECT_EQ(core::settings().LogPosition, 0) << c.name;
        EXPECT_EQ(core::settings().AutoSaveSeconds, core::DefaultAutoSaveSeconds) << c.name << ": auto-save on";
    }
}

// A run in which no port was chosen (a fresh installation) still keeps its settings: the record
// names port 1, which the next run takes as a record with settings.
TEST_F(SettingsRecordTest, ARecordWrittenWithoutAPortIsReadBackByTheNextRun)
{
    core::Settings s = knownSettings();
    s.ComPortNumber = 0;
    core::settings() = s;
    core::SaveSettings();
    EXPECT_EQ(core::settings().ComPortNumber, 0) << "the run itself keeps its port";
    // The file's first two bytes hold 1, though the running program's port stays 0.
    EXPECT_EQ(dir.read(QStringLiteral("FileInc/Ladrix.ini")).left(2), le16(1));

    testsupport::resetProgram(); // as a new run of the program
    core::app().AppPath = dir.path();
    A_Main::LoadSettings();
    EXPECT_EQ(core::settings().ComPortNumber, 1);
    EXPECT_EQ(core::settings().LanguageIndex, 1);
    EXPECT_EQ(core::settings().AreaTitleColor, s.AreaTitleColor);
    EXPECT_EQ(core::settings().LogPosition, s.LogPosition);
}

// Only the four languages have texts and databases: any other stored index reads as Italian.
TEST_F(SettingsRecordTest, ALanguageIndexOutsideTheFourLanguagesReadsAsItalian)
{
    // Pairs of stored index and index taken: 0 to 3 are kept, while 4, 7, -1 and 32767 read as 0.
    const std::pair<int16_t, int16_t> cases[] = {{0, 0}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}, {32767, 0}};
    for (const auto& [stored, taken] : cases) {
        core::Settings s = knownSettings();
        s.LanguageIndex = stored;
        dir.write(QStringLiteral("FileInc/Ladrix.ini"), core::encodeSettingsRecord(s));
        testsupport::resetProgram(); // as a new run of the program
        core::app().AppPath = dir.path();
        A_Main::LoadSettings();
        EXPECT_EQ(core::settings().LanguageIndex, taken) << stored;
        EXPECT_EQ(core::settings().ComPortNumber, 3) << "the other settings are taken: " << stored;
    }
}

TEST_F(SettingsRecordTest, StoredLogPositionZeroStartsAtByteOne)
{
    core::Settings s = knownSettings();
    s.LogPosition = 0;
    dir.write(QStringLiteral("FileInc/Ladrix.ini"), core::encodeSettingsRecord(s));
    // No resetProgram is needed here, because SetUp's application path already points at the file
    // just written; the stored 0 comes back as 1.
    A_Main::LoadSettings();
    EXPECT_EQ(core::settings().LogPosition, 1);
}

TEST_F(SettingsRecordTest, WritingKeepsBytesBeyondTheRecord)
{
    // The file holds 824 filler bytes plus four more. Saving overwrites the record in place
    // without truncating, so the size stays 828 and the last four bytes stay TAIL.
    dir.write(QStringLiteral("FileInc/Ladrix.ini"), QByteArray(824, 'a') + QByteArray("TAIL"));
    core::settings() = knownSettings();
    core::SaveSettings();
    const QByteArray content = dir.read(QStringLiteral("FileInc/Ladrix.ini"));
    EXPECT_EQ(content.size(), 828);
    EXPECT_EQ(content.left(824), core::encodeSettingsRecord(knownSettings()));
    EXPECT_EQ(content.mid(824), QByteArray("TAIL"));
}

TEST_F(SettingsRecordTest, AFailedWriteRaisesForTheEndLine)
{
    // The application path names a plain file, so FileInc/Ladrix.ini cannot be created beneath it,
    // and SaveSettings raises a vb::Error instead of returning.
    core::app().AppPath = dir.file(QStringLiteral("nowhere"));
    dir.write(QStringLiteral("nowhere"), QByteArray("a file, not a folder"));
    EXPECT_THROW(core::SaveSettings(), vb::Error);
}

} // namespace
