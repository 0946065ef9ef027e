// The decisions of the controller commands: registers by model, the clock's values, the send
// command's download mode and loader window, the boot-loader update's texts and the model
// folder files they read.
#include "link/plccommands.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

using namespace plclink;

namespace {

// The register table by model name: the KR470A family, RCQ900 and QKR303 use command word 2000 and
// clock base 2075. JB700 has the command word but no clock (-1). The KR480 models and KR310 use
// 1000 and 1009, and the MT panels use 1000 and 1030. Any other name gives -1 for both, and so do
// "kr470a" and the empty name, so the model match is case-sensitive.
TEST(ControllerRegisters, ByProjectModel)
{
    struct Case {
        const char* model;
        int32_t command;
        int32_t clock;
    };
    for (const Case& c : {Case{"KR470A", 2000, 2075}, Case{"KR470Ax1", 2000, 2075}, Case{"KR470AUC", 2000, 2075},
                          Case{"RCQ900", 2000, 2075}, Case{"QKR303", 2000, 2075}, Case{"JB700", 2000, -1},
                          Case{"KR480x1", 1000, 1009}, Case{"KR480x2", 1000, 1009}, Case{"KR310", 1000, 1009},
                          Case{"MT640", 1000, 1030}, Case{"MT560", 1000, 1030}, Case{"ZELTON", -1, -1},
                          Case{"kr470a", -1, -1}, Case{"", -1, -1}}) {
        const ControllerRegisters r = controllerRegistersOf(QString::fromLatin1(c.model));
        EXPECT_EQ(r.commandWord, c.command) << c.model;
        EXPECT_EQ(r.clockBase, c.clock) << c.model;
    }
}

// Run sets bit 0 and stop clears it, keeping the other fifteen bits. The result is the 16-bit word
// read as signed, so 0x8001 stopped becomes 0x8000, that is -32768, and 0xFFFF stopped becomes
// 0xFFFE, that is -2.
TEST(ControllerRegisters, RunSetsAndStopClearsOnlyBitZero)
{
    struct Case {
        uint16_t read;
        bool run;
        int32_t written;
    };
    for (const Case& c : {Case{0x0000, true, 0x0001}, Case{0x0001, true, 0x0001}, Case{0x8001, false, -32768},
                          Case{0x8000, true, -32767}, Case{0xFFFF, false, -2}, Case{0x0000, false, 0}})
        EXPECT_EQ(commandWordAfter(int16_t(c.read), c.run), c.written) << std::hex << c.read << " " << c.run;
}

// The seven words are seconds, minutes, hours, day, month, year within the century and weekday.
// For example, 23:59:59 on 31 December 2024 gives {59, 59, 23, 31, 12, 24, 2}.
TEST(ClockValues, OneReadingAndTheWeekdayFromMondayToSunday)
{
    const QDateTime newYearsEve(QDate(2024, 12, 31), QTime(23, 59, 59)); // a Tuesday
    using V = std::array<int16_t, 7>;
    // The default locale is saved so that the loop's setDefault calls are undone for the tests
    // that follow.
    const QLocale kept;
    // Under a desktop whose week starts on Sunday and one whose week starts on Monday alike.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Italian, QLocale::Italy)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(clockValues(newYearsEve), (V{59, 59, 23, 31, 12, 24, 2}));
        // A Sunday is 7, a Monday 1; the year 2000 gives 0.
        EXPECT_EQ(clockValues(QDateTime(QDate(2000, 1, 2), QTime(0, 0, 0))), (V{0, 0, 0, 2, 1, 0, 7}));
        // 3 January 2000 is a Monday. Together with 2 January's 7, this pins the weekday to 1..7
        // counted from Monday, whichever locale is the default.
        EXPECT_EQ(clockValues(QDateTime(QDate(2000, 1, 3), QTime(0, 0, 0)))[6], 1);
    }
    QLocale::setDefault(kept);
}

// An empty entry in the first array leaves that port unchecked, while a filled entry must equal
// the second array's entry. An empty project choice matches any protocol, but FREE-PORT fails
// against an empty port and against MODBUS-SLAVE.
TEST(SendChoice, ProtocolsOfThePortsTheProjectChose)
{
    using P = std::array<QString, 3>;
    const QString modbus = QStringLiteral("MODBUS-SLAVE");
    const QString free = QStringLiteral("FREE-PORT");
    EXPECT_TRUE(protocolsMatch(P{modbus, QString(), QString()}, P{modbus, free, QString()})) << "SER2 left empty";
    EXPECT_TRUE(protocolsMatch(P{}, P{modbus, free, free}));
    EXPECT_FALSE(protocolsMatch(P{modbus, free, QString()}, P{modbus, QString(), QString()}));
    EXPECT_FALSE(protocolsMatch(P{QString(), QString(), free}, P{QString(), QString(), modbus}));
}

// With no fact set, the mode is 2 and the version is read. A memory card gives 6 whatever else
// holds. Boot software, in both listed forms, passes the full mode through with no messages and no
// version read. A firmware difference adds text 313 and a protocol difference adds 314; both add
// 313 then 314. Each of these takes the full mode and still reads the version.
TEST(SendChoice, DownloadModeAndMessages)
{
    struct Case {
        const char* what;
        SendFacts facts;
        int16_t fullMode;
        int16_t mode;
        std::vector<int16_t> messages;
        bool readsVersion;
    };
    const std::vector<Case> cases = {
        {"program only", {false, false, false, false}, 3, 2, {}, true},
        {"memory card, even in boot software", {true, true, true, true}, 3, 6, {}, false},
        {"boot software, H8-2134", {false, true, true, true}, 3, 3, {}, false},
        {"boot software, H8-2148", {false, true, false, false}, 7, 7, {}, false},
        {"firmware differs", {false, false, true, false}, 3, 3, {313}, true},
        {"protocols differ", {false, false, false, true}, 7, 7, {314}, true},
        {"both differ: both messages", {false, false, true, true}, 3, 3, {313, 314}, true},
    };
    for (const Case& c : cases) {
        const SendChoice choice = chooseSend(c.facts, c.fullMode);
        EXPECT_EQ(choice.downloadMode, c.mode) << c.what;
        EXPECT_EQ(choice.messages, c.messages) << c.what;
        EXPECT_EQ(choice.readsFirmwareVersion, c.readsVersion) << c.what;
    }
}

// The MT640 and MT560 get the panel window, OTHER gets none, and every other listed name gets the
// controller window. There, modes 2 and 3 become 4 and 5 unless noLink64 is true, and other modes
// pass unchanged; OTHER keeps 2. On panels, 2 becomes 9, 6 becomes 8 and 0 stays 0. Modes 1 and 7
// give 7, except on MT560 with fpga 1, where both give 10.
TEST(LoaderChoice, WindowAndModeByModel)
{
    struct Case {
        const char* model;
        int16_t mode;
        bool noLink64;
        int16_t fpga;
        LoaderWindow window;
        int16_t sent;
    };
    const LoaderWindow C = LoaderWindow::Controller, P = LoaderWindow::Panel, N = LoaderWindow::None;
    for (const Case& c : {Case{"KR470A", 2, false, 0, C, 4}, Case{"KR470A", 3, false, 0, C, 5},
                          Case{"KR310", 2, true, 0, C, 2}, Case{"QKR303", 3, true, 0, C, 3},
                          Case{"ZELTON", 2, false, 0, C, 4}, Case{"JB700", 6, false, 0, C, 6},
                          Case{"KR480x1", 1, false, 0, C, 1}, Case{"RCQ900", 0, false, 0, C, 0},
                          Case{"MT640", 1, false, 1, P, 7}, Case{"MT640", 2, false, 0, P, 9},
                          Case{"MT640", 6, false, 0, P, 8}, Case{"MT640", 7, false, 0, P, 7},
                          Case{"MT640", 0, false, 0, P, 0}, Case{"MT560", 7, false, 0, P, 7},
                          Case{"MT560", 1, false, 1, P, 10}, Case{"MT560", 7, false, 1, P, 10},
                          Case{"MT560", 2, false, 1, P, 9}, Case{"MT560", 6, false, 1, P, 8},
                          Case{"MT560", 0, false, 1, P, 0}, Case{"OTHER", 2, false, 0, N, 2}}) {
        const LoaderChoice l = loaderFor(QString::fromLatin1(c.model), c.mode, c.noLink64, c.fpga);
        EXPECT_EQ(l.window, c.window) << c.model << " " << c.mode;
        EXPECT_EQ(l.downloadMode, c.sent) << c.model << " " << c.mode << " fpga " << c.fpga;
    }
}

// The two panels share text 840 before and 842 after, set between their own first and last texts.
// The controllers take three texts before, ending with 307, and two after. ZELTON, which has no
// registers in the first test, gets the KR470A texts.
TEST(BootUpdateTexts, ByModel)
{
    using T = std::vector<int16_t>;
    struct Case {
        const char* model;
        T before;
        T after;
    };
    for (const Case& c : {Case{"MT560", {882, 840, 883}, {882, 842, 883}}, Case{"MT640", {839, 840, 841}, {839, 842, 841}},
                          Case{"KR480x1", {872, 873, 307}, {874, 875}}, Case{"KR480x2", {872, 873, 307}, {874, 875}},
                          Case{"KR310", {888, 889, 307}, {890, 891}}, Case{"KR470A", {305, 306, 307}, {308, 309}},
                          Case{"ZELTON", {305, 306, 307}, {308, 309}}}) {
        const BootUpdateTexts t = bootUpdateTextsOf(QString::fromLatin1(c.model));
        EXPECT_EQ(t.instructions, c.before) << c.model;
        EXPECT_EQ(t.afterTransfer, c.after) << c.model;
    }
}

// A number with leading spaces and trailing text is read, so " 103 ,7" gives 103, and a final line
// end is optional. An empty file, a non-number, a number only on the second line, 70000 (outside
// the signed 16-bit range) and no file all fail. A failure leaves the caller's version untouched
// and fills the reason; success leaves the reason empty.
TEST(ModelFolderFiles, FirmwareVersionIsTheFilesFirstNumber)
{
    testsupport::TempDir dir;
    struct Case {
        const char* content; // nullptr: no file
        bool ok;
        int16_t version;
    };
    for (const Case& c : {Case{"100\r\n", true, 100}, Case{" 103 ,7\r\n", true, 103}, Case{"98", true, 98},
                          Case{"", false, 0}, Case{"abc\r\n", false, 0}, Case{"\r\n100", false, 0},
                          Case{"70000", false, 0}, Case{nullptr, false, 0}}) {
        const QString path = dir.file(QStringLiteral("VerFirm.txt"));
        // The file is removed first so that the case that writes no file doesn't read the previous
        // case's content.
        QFile::remove(path);
        if (c.content)
            dir.write(QStringLiteral("VerFirm.txt"), QByteArray(c.content));
        int16_t version = -5;
        QString why;
        EXPECT_EQ(readFirmwareVersion(path, version, why), c.ok) << (c.content ? c.content : "(none)");
        EXPECT_EQ(version, c.ok ? c.version : int16_t(-5)) << "a failed read leaves the version";
        EXPECT_EQ(why.isEmpty(), c.ok);
    }
}

// A missing or empty boot image fails with a reason and leaves Prg.bin as it was. A good image is
// copied byte for byte, and a destination folder that does not exist fails.
TEST(ModelFolderFiles, BootImageCopiedOverPrgBin)
{
    testsupport::TempDir dir;
    const QString boot = dir.file(QStringLiteral("Boot.bin"));
    const QString prg = dir.file(QStringLiteral("Prg.bin"));
    dir.write(QStringLiteral("Prg.bin"), QByteArray("older image"));
    QString why;

    EXPECT_FALSE(copyBootImage(boot, prg, why)) << "missing";
    EXPECT_FALSE(why.isEmpty());
    dir.write(QStringLiteral("Boot.bin"), QByteArray());
    EXPECT_FALSE(copyBootImage(boot, prg, why)) << "empty";
    EXPECT_EQ(dir.read(QStringLiteral("Prg.bin")), QByteArray("older image")) << "left as it was";

    // The explicit length of 9 keeps the zero byte and the text after it; the length-less
    // constructor would stop at the zero byte.
    const QByteArray image("\x01\x02\xFF\x00 boot", 9);
    dir.write(QStringLiteral("Boot.bin"), image);
    ASSERT_TRUE(copyBootImage(boot, prg, why)) << why.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("Prg.bin")), image);
    // A folder where Prg.bin goes cannot take it.
    EXPECT_FALSE(copyBootImage(boot, dir.file(QStringLiteral("missing/Prg.bin")), why));
}

} // namespace
