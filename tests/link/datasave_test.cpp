// The memory backup against a simulated KR470A: the blocks and runs on the line, a read that
// fails part-way, a whole round trip through a file, the refusals of the save, the send and the
// file reader (a refused file leaves nothing to send), a restore only into a controller of the
// project's model and saying how far it got when it stops, the area choice, and the window after
// a read.
#include "link/datablocks.h"
#include "tests/support/skips.h"
#include "link/formdatasave.h"
#include "link/portfailure.h"
#include "link/formleggidatiplc.h"

#include "core/modulo_db.h"
#include "core/texts.h"
#include "platform/grid/flexgrid.h"
#include "platform/comm/mscomm.h"
#include "platform/smrx/smrx.h"
#include "tests/link/fixture.h"
#include "tests/support/clipping.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <optional>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace linktest {
namespace {

using plclink::DataPair;
using plclink::DataPairs;
using testsupport::SimulatedController;
using Variabili_A::LangText;

// Fixture for the backup window: it points the project at a controller id before loading the form
// that names the user-data database, and keeps that name for tests that edit the database. Each
// test starts its own simulated controller with start() before touching the line.
class DataSave : public ProgramFolder {
protected:
    // The controller id is set before FormLeggiDatiPLC::Load, which reports the database name. The
    // assertion stops a test early when there is no name, since shrinkVArea and the area cases
    // would otherwise run their SQL against nothing.
    void SetUp() override
    {
        ProgramFolder::SetUp();
        core::project().IdPlc = 2;
        database = FormLeggiDatiPLC::Load().NomeDatabase;
        ASSERT_FALSE(database.isEmpty());
    }
    // Both forms are unloaded so the next test loads fresh windows rather than reusing one that
    // still holds a block, grid rows or a chosen area.
    void TearDown() override
    {
        FormDataSave::Unload();
        FormLeggiDatiPLC::Unload();
    }

    // presets are (register, value) pairs the controller holds at start, faults are the errors it
    // injects, and model is what it reports itself as. The port number is written to the settings
    // so forms loaded afterwards open this controller's port. Calling start again replaces the
    // earlier simulator, because emplace destroys the value it holds.
    void start(std::vector<std::pair<int, int>> presets = {}, ctlsim::Faults faults = {}, const char* model = "KR470A")
    {
        ctlsim::Config cfg = testsupport::pacedConfig(model);
        cfg.presets = std::move(presets);
        cfg.faults = std::move(faults);
        sim.emplace(std::move(cfg));
        ASSERT_TRUE(sim->started());
        core::settings().ComPortNumber = int16_t(sim->comPort());
    }

    // The Modbus requests the controller received: "fn4 r1000 n15", "fn16 r10 n3 =1 =2 =3".
    std::vector<std::string> requests()
    {
        std::vector<std::string> out;
        for (const ctlsim::LogEntry& e : (*sim)->log()) {
            if (e.kind != ctlsim::LogEntry::Kind::Modbus)
                continue;
            // Each entry reads "fn<function> s<slave> r<first register>". A count is added only
            // for functions 3, 4 and 16, because a single-register write (6) carries just its
            // value. For example, a write of 0 to register 12 of slave 1 gives "fn6 s1 r12 =0".
            std::string s = "fn" + std::to_string(e.function) + " s" + std::to_string(e.slave) + " r" + std::to_string(e.first);
            if (e.function == 3 || e.function == 4 || e.function == 16)
                s += " n" + std::to_string(e.count);
            for (uint16_t v : e.values)
                s += " =" + std::to_string(v);
            out.push_back(s);
        }
        return out;
    }
    // This is true for any single write (6) or multiple write (16). Since a send writes the reply
    // delay first, false means not even that register was touched.
    bool anyWrite()
    {
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && (e.function == 6 || e.function == 16))
                return true;
        return false;
    }

    // The V area of the project's user-data database cut to count registers, so a whole area
    // fits a hand-written file.
    void shrinkVArea(int count)
    {
        // The new count is bound through the placeholder. Only rows whose Area is 'VW' change, so
        // the EEPROM area keeps its size.
        open(database)->Execute(QStringLiteral("UPDATE TabContattiBit SET NumWordMB = ? WHERE Area = 'VW'"), {count});
    }

    // Row 0 holds the column titles, so data starts at row 1.
    QStringList gridColumn(const FormDataSave& form, int col) const
    {
        QStringList out;
        for (int r = 1; r < form.MSFlexGrid_princ->Rows(); ++r)
            out << form.MSFlexGrid_princ->TextMatrix(r, col);
        return out;
    }

    // Every message box shown so far, in order. Tests take mid(before) to look only at what one
    // action said.
    QStringList prompts() { return scripted->msgBoxPrompts(); }

    QString database;
    // This is optional so each test can build the controller with its own presets and faults, and
    // reset it between cases.
    std::optional<SimulatedController> sim;
};

// --- The transfers on the line ----------------------------------------------------------------

TEST_F(DataSave, ReadsInBlocksOfFifteenAndWritesRunsOfConsecutiveRegisters)
{
    // Register 1005 holds a value above 32767 and register 1039 is the last of the 40 registers
    // read, so both ends of the block are checked.
    start({{1005, 40000}, {1039, 7}});
    smrx::SMRX master;
    master.setCommPort(int16_t(sim->comPort()));
    master.setSettings(QStringLiteral("19200,N,8,1"));
    const plclink::BackupLink link{master, 1, 0, 0};

    const struct {
        int16_t count;
        std::vector<std::string> seen;
    } reads[] = {
        {40, {"fn6 s1 r12 =0", "fn4 s1 r1000 n15", "fn4 s1 r1015 n15", "fn4 s1 r1030 n10"}},
        {30, {"fn6 s1 r12 =0", "fn4 s1 r1000 n15", "fn4 s1 r1015 n15"}},
    };
    // 40 registers from 1000 split into blocks of at most 15: 1000 and 1015 (n15 each), then 1030
    // with the remaining 10. 30 registers make exactly two full blocks. Each read starts by
    // writing 0 to register 12.
    for (const auto& c : reads) {
        SCOPED_TRACE(c.count);
        (*sim)->clearLog();
        const plclink::BlockRead read = plclink::ReadBlocks(link, 1000, c.count);
        EXPECT_FALSE(read.failed) << read.errorText.toStdString();
        EXPECT_EQ(requests(), c.seen);
        ASSERT_EQ(read.pairs.size(), size_t(c.count));
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(read.pairs[size_t(k)].address, 1000 + k);
        EXPECT_EQ(read.pairs[5].value, -25536) << "40000 is the 16-bit pattern of -25536";
        // The port is closed again after each transfer, whether it read or wrote.
        EXPECT_FALSE(master.PortOpen());
    }

    // 25 consecutive registers 4000–4024 with values 0–24. They are expected as runs of at most
    // 10: 4000 n10, 4010 n10, then 4020 with the 5 left over.
    DataPairs consecutive;
    for (int16_t k = 0; k < 25; ++k)
        consecutive.push_back({int16_t(4000 + k), k});
    std::vector<std::string> runs{"fn6 s1 r12 =0"};
    for (int from : {0, 10, 20}) {
        std::string run = "fn16 s1 r" + std::to_string(4000 + from) + " n" + std::to_string(from == 20 ? 5 : 10);
        for (int k = from; k < std::min(from + 10, 25); ++k)
            run += " =" + std::to_string(k);
        runs.push_back(run);
    }
    const struct {
        DataPairs pairs;
        std::vector<std::string> seen;
    } writes[] = {
        // Register 12 is the reply delay: 0 keeps the controller answering at once.
        {{{10, 1}, {11, 2}, {12, 0}, {20, 4}, {21, -25536}},
         {"fn6 s1 r12 =0", "fn16 s1 r10 n3 =1 =2 =0", "fn16 s1 r20 n2 =4 =40000"}},
        {consecutive, runs},
    };
    for (const auto& c : writes) {
        (*sim)->clearLog();
        QString error;
        EXPECT_TRUE(plclink::WriteBlocks(link, c.pairs, &error)) << error.toStdString();
        EXPECT_EQ(requests(), c.seen);
        EXPECT_FALSE(master.PortOpen());
    }
    EXPECT_EQ((*sim)->reg(21), 40000) << "written back as the value read";
}

// In multi-controller mode every request of the backup goes out the transmission delay after the
// line's silence: a hand-over comes no sooner than the request before it and its reply have been
// on the wire, and the delay. Timed at each hand-over as the program sees it.
TEST_F(DataSave, InMultiControllerModeEveryRequestWaitsTheTransmissionDelay)
{
    constexpr int kDelayMs = 60;
    // 20 registers give one read block of 15 and one of 5, so there are three requests and two
    // hand-overs to time.
    shrinkVArea(20);
    start({{4000, 11}});
    core::settings().MultiPlcMode = true;
    core::settings().PcRetryDelayMs = kDelayMs;
    FormDataSave& form = FormDataSave::Load();
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> handed;
    // The hook records the moment each request is handed to the port. The guard removes it at the
    // end of the scope so later tests are not timed.
    comm::onOutputForTests([&handed](const QByteArray&) { handed.push_back(Clock::now()); });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });

    form.cmdLeggiPLC_Click();

    ASSERT_EQ(requests(), (std::vector<std::string>{"fn6 s1 r12 =0", "fn4 s1 r4000 n15", "fn4 s1 r4015 n5"}));
    EXPECT_EQ(form.BlockData.size(), 20u);
    EXPECT_TRUE(prompts().isEmpty());
    // 19200 bit/s, ten bits a character: each request and its reply (8 and 8, 8 and 35 bytes).
    const double charUs = 10e6 / 19200;
    const int onTheWire[] = {8 + 8, 8 + 35};
    ASSERT_EQ(handed.size(), 3u);
    for (std::size_t i = 0; i + 1 < handed.size(); ++i) {
        const double apartUs = std::chrono::duration<double, std::micro>(handed[i + 1] - handed[i]).count();
        EXPECT_GE(apartUs, onTheWire[i] * charUs + kDelayMs * 1000.0) << "request " << i + 1;
    }
}

TEST_F(DataSave, APortThatCannotOpenIsReportedWithTheRunCommandsText)
{
    // Port 9 is pointed at a path inside the test folder that does not exist, so opening it fails
    // before any request is made.
    testsupport::ScopedEnv port("LADRIX_COM9", QDir(dir.path()).filePath(QStringLiteral("no-such-port")));
    core::settings().ComPortNumber = 9;
    FormDataSave& form = FormDataSave::Load();

    form.cmdLeggiPLC_Click();

    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts()[0], LangText(401));
    EXPECT_TRUE(form.ReadFailed);
    EXPECT_TRUE(form.BlockData.empty());
    EXPECT_TRUE(form.cmdLeggiPLC->isEnabled());
    // The hourglass is switched on and then off again, so the failure path still restores the
    // cursor.
    EXPECT_EQ(mainUi.hourglass, (std::vector<bool>{true, false}));
}

// --- The window ---------------------------------------------------------------------------------

TEST_F(DataSave, ASecondBlockFailingTwiceLeavesNothingToSaveOrSend)
{
    shrinkVArea(20);
    ctlsim::Faults faults;
    // Any read touching register 4015 gets Modbus exception 4 (slave device failure), so the first
    // block succeeds and the second fails.
    faults.registerExceptions[4015] = 4;
    start({{4000, 11}}, faults);
    FormDataSave& form = FormDataSave::Load();
    // An earlier good read is no longer what the controller holds once a read fails.
    form.BlockData = {{4000, 1}, {4001, 2}};
    form.FillGrid(2);

    form.cmdLeggiPLC_Click();

    // The failing block is asked for twice, a single retry, before the read gives up.
    EXPECT_EQ(requests(), (std::vector<std::string>{"fn6 s1 r12 =0", "fn4 s1 r4000 n15", "fn4 s1 r4015 n5", "fn4 s1 r4015 n5"}));
    // In the interface's language, with the reply delay it wrote first; the master's own words are
    // in the log.
    EXPECT_EQ(prompts(), QStringList{LangText(2248) + QLatin1Char(' ')
                                     + LangText(plclink::kTextAcknowledgedAndUnconfirmed).arg(1).arg(0) + QLatin1Char(' ')
                                     + LangText(plclink::kTextCheckThePlc)});
    EXPECT_TRUE(dir.read(QStringLiteral("LogErr.txt")).contains(smrx::SMRX::textOf(smrx::ExSlaveDeviceFailure).toLatin1()));
    EXPECT_TRUE(form.ReadFailed);
    EXPECT_TRUE(form.BlockData.empty());
    EXPECT_EQ(form.MSFlexGrid_princ->Rows(), 1);

    (*sim)->clearLog();
    form.cmdSalvaFile_Click();
    form.cmdSendPLC_Click();
    // mid(1) skips the read's failure message. Save and send are then both refused with the same
    // text, and neither reaches the line.
    EXPECT_EQ(prompts().mid(1), (QStringList{LangText(2260), LangText(2260)}));
    for (const dialogs::ScriptedDialogs::Call& call : scripted->calls())
        EXPECT_NE(call.kind, QStringLiteral("ShowSave")) << "refused before the file dialog";
    EXPECT_TRUE(requests().empty());
}

TEST_F(DataSave, ARunFailingTwiceStopsTheSendSayingHowFarItGot)
{
    ctlsim::Faults faults;
    // The fault sits inside the second run (4010–4019), so the first run of ten is acknowledged
    // and the second fails on both tries.
    faults.registerExceptions[4012] = 4;
    start({}, faults);
    FormDataSave& form = FormDataSave::Load();
    for (int16_t k = 0; k < 25; ++k)
        form.BlockData.push_back({int16_t(4000 + k), int16_t(100 + k)});

    form.cmdSendPLC_Click();

    std::vector<std::string> seen = requests();
    // Written values are cut off so only the shape of each request is compared. The send begins
    // with the identity read (fn3 r0) and then the reply-delay write.
    for (std::string& s : seen)
        s = s.substr(0, s.find(" ="));
    EXPECT_EQ(seen, (std::vector<std::string>{"fn3 s1 r0 n1", "fn6 s1 r12", "fn16 s1 r4000 n10", "fn16 s1 r4010 n10",
                                              "fn16 s1 r4010 n10"}));
    // The reply delay and the first run were acknowledged: eleven registers.
    EXPECT_EQ(prompts(), QStringList{LangText(2248) + QStringLiteral("\r\n") + LangText(2267).arg(11).arg(4009)});
    EXPECT_TRUE(dir.read(QStringLiteral("LogErr.txt")).contains(smrx::SMRX::textOf(smrx::ExSlaveDeviceFailure).toLatin1()));
    // 4009 holds the last value of the acknowledged run (100 + 9). This matches the 4009 the
    // message reports.
    EXPECT_EQ((*sim)->reg(4009), 109);
    EXPECT_EQ((*sim)->reg(4020), 0) << "nothing after the failed run";
    EXPECT_EQ(form.BlockData.size(), 25u) << "the block stays for another try";
    EXPECT_TRUE(form.cmdSendPLC->isEnabled());
}

TEST_F(DataSave, RoundTripRestoresEveryRegister)
{
    shrinkVArea(17);
    // The presets include values outside the signed 16-bit range: 40000, 65535 and 32768 are saved
    // as −25536, −1 and −32768. With 17 registers the read is 15 + 2 and the restore is runs of 10
    // and 7.
    const std::vector<std::pair<int, int>> presets{{4000, 0},     {4001, 1},     {4002, -1},    {4003, 32767}, {4004, 40000}, {4005, 65535},
                                                   {4006, 12345}, {4007, -12345}, {4008, 8},    {4009, 9},     {4010, 100},   {4011, 1000},
                                                   {4012, 10000}, {4013, -2},    {4014, 14},    {4015, 15},    {4016, 32768}};
    start(presets);
    FormDataSave& form = FormDataSave::Load();
    const QString file = dir.file(QStringLiteral("backup.df"));

    form.cmdLeggiPLC_Click();
    scripted->answerFile(file);
    form.cmdSalvaFile_Click();

    // Each line is a space, the address, ten characters of padding ending in the value's sign (a
    // space for non-negative, '-' for negative), the digits, a space and CRLF.
    const QByteArray expected = " 4000          0 \r\n"
                                " 4001          1 \r\n"
                                " 4002         -1 \r\n"
                                " 4003          32767 \r\n"
                                " 4004         -25536 \r\n"
                                " 4005         -1 \r\n"
                                " 4006          12345 \r\n"
                                " 4007         -12345 \r\n"
                                " 4008          8 \r\n"
                                " 4009          9 \r\n"
                                " 4010          100 \r\n"
                                " 4011          1000 \r\n"
                                " 4012          10000 \r\n"
                                " 4013         -2 \r\n"
                                " 4014          14 \r\n"
                                " 4015          15 \r\n"
                                " 4016         -32768 \r\n";
    EXPECT_EQ(dir.read(QStringLiteral("backup.df")), expected);
    EXPECT_EQ(form.MSFlexGrid_princ->TextMatrix(5, 1), QStringLiteral("-25536"));
    const dialogs::FileRequest& asked = scripted->lastFileRequest();
    EXPECT_EQ(asked.title, QStringLiteral("Destination file"));
    EXPECT_EQ(asked.filter, QStringLiteral("Data File (*.df)|*.df"));
    // The save dialog offers ARCHIVE.DF as the file name when nothing has been chosen.
    EXPECT_EQ(asked.fileName, QStringLiteral("ARCHIVE.DF"));

    // Every register is moved off its saved value, so the restore has to rewrite each one. The
    // cast wraps, so 65535 + 3 becomes 2.
    for (const auto& [reg, value] : presets)
        (*sim)->setReg(reg, uint16_t(value + 3));
    form.BlockData.clear();
    // The block and grid are emptied so the following send can carry only what the file loaded.
    form.ClearGrid();
    scripted->answerFile(file);
    form.cmdReadFile_Click();
    EXPECT_EQ(gridColumn(form, 0).size(), 17);
    (*sim)->clearLog();
    form.cmdSendPLC_Click();

    for (const auto& [reg, value] : presets)
        EXPECT_EQ((*sim)->reg(reg), uint16_t(value)) << reg;
    EXPECT_EQ(requests().size(), 1u + 1u + 2u) << "identifier, reply delay, then runs of 10 and 7";
    EXPECT_TRUE(prompts().isEmpty());
}

// Makes a folder unwritable for this process, root included where the file system allows it;
// undone when it goes.
class ReadOnlyFolder {
public:
    // Write permission is dropped first. If the process can still write (as root can), the Linux
    // immutable attribute is tried next. immutable_ records whether that actually took effect, so
    // the destructor undoes only what was set.
    explicit ReadOnlyFolder(QString path)
        : path_(std::move(path))
    {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
        if (!writable())
            return;
#ifdef __linux__
        setImmutable(true);
        immutable_ = !writable();
#endif
    }
    // The immutable flag is cleared before permissions are restored, because an immutable folder
    // refuses a permission change as well.
    ~ReadOnlyFolder()
    {
#ifdef __linux__
        if (immutable_)
            setImmutable(false);
#endif
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // This is tested by creating a file, since permission bits alone do not show what root may do.
    // A successful probe is removed again so the folder's contents stay unchanged.
    bool writable() const
    {
        QFile probe(QDir(path_).filePath(QStringLiteral("probe")));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    }

private:
#ifdef __linux__
    // The current flags are read and only the immutable bit is changed, so other attributes are
    // kept. A folder that cannot be opened is left as it is, while a refused flag change fails the
    // test.
    void setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                ADD_FAILURE_AT(__FILE__, __LINE__) << "could not change the folder's flags";
        }
        ::close(fd);
    }
    bool immutable_ = false;
#endif
    QString path_;
};

TEST_F(DataSave, ASaveThatCannotBeWrittenKeepsThePreviousFile)
{
    // The previous backup holds 5 at register 4000. The block below would replace it if the save
    // got through.
    dir.write(QStringLiteral("locked/ARCHIVE.DF"), " 4000          5 \r\n");
    FormDataSave& form = FormDataSave::Load();
    form.BlockData = {{4000, 6}, {4001, 7}};
    {
        ReadOnlyFolder locked(dir.file(QStringLiteral("locked")));
        if (locked.writable())
            SKIP_CASE(ThisMachine) << "this process can write into any folder here";
        scripted->answerFile(dir.file(QStringLiteral("locked/ARCHIVE.DF")));
            form.cmdSalvaFile_Click();
    }
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith(LangText(2263))) << prompts()[0].toStdString();
    EXPECT_TRUE(prompts()[0].contains(QLatin1String("ARCHIVE.DF")));
    // The old content is intact and no partial or temporary file is left beside it.
    EXPECT_EQ(dir.read(QStringLiteral("locked/ARCHIVE.DF")), QByteArray(" 4000          5 \r\n"));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("locked"))).entryList(QDir::Files), QStringList{QStringLiteral("ARCHIVE.DF")});
}

TEST_F(DataSave, SendRefusesAFileOfAnotherModelButTakesAnyAreaOfItsOwn)
{
    start();
    // The first registers of the KR480's V area, which the KR470A has no memory at.
    const plclink::BackupAreas kr480 = plclink::readBackupAreas(fileInc(core::userDatabaseNameOf(QStringLiteral("KR480x1"))));
    // The KR480x1 database must define a V area for its addresses to be used. Twelve registers
    // from its start are written into a file.
    ASSERT_TRUE(kr480.v.has_value());
    DataPairs foreign;
    for (int k = 0; k < 12; ++k)
        foreign.push_back({int16_t(kr480.v->start + k), int16_t(k)});
    dir.write(QStringLiteral("kr480.df"), plclink::formatDataFile(foreign));
    dir.write(QStringLiteral("v.df"), " 4000  7\r\n 4001  8\r\n 4002  9\r\n");

    FormDataSave& form = FormDataSave::Load();
    scripted->answerFile(dir.file(QStringLiteral("kr480.df")));
    form.cmdReadFile_Click();
    ASSERT_EQ(form.BlockData, foreign);
    // The send refuses a file with another model's addresses before writing anything.
    form.cmdSendPLC_Click();
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith(LangText(2262)));
    EXPECT_FALSE(anyWrite());

    // A V file while "Block EEPROM" is chosen writes the V registers it names.
    form.Option1[1]->click();
    EXPECT_EQ(form.txtAddInizio->text(), QStringLiteral("6000"));
    EXPECT_EQ(form.txtNumeroWord->text(), QStringLiteral("512"));
    scripted->answerFile(dir.file(QStringLiteral("v.df")));
    form.cmdReadFile_Click();
    form.cmdSendPLC_Click();
    EXPECT_EQ(requests(), (std::vector<std::string>{"fn3 s1 r0 n1", "fn6 s1 r12 =0", "fn16 s1 r4000 n3 =7 =8 =9"}));
    // Still one message: the successful send adds none.
    EXPECT_EQ(prompts().size(), 1);
}

// A restore asks the controller what it is before anything is written: a controller of
// another model, or one that does not say, gets nothing at all.
TEST_F(DataSave, ARestoreWritesOnlyIntoAControllerOfTheProjectsModel)
{
    dir.write(QStringLiteral("v.df"), " 4000  7\r\n 4001  8\r\n 4002  9\r\n");
    ctlsim::Faults silent;
    silent.silence = -1;
    // Each case starts its own controller model with its own faults. The expected requests show
    // the identity read alone for a KR480x1, and asked twice for a controller that stays silent.
    const struct {
        const char* name;
        const char* model;
        ctlsim::Faults faults;
        QString says;
        std::vector<std::string> seen;
    } cases[] = {
        {"a KR480x1", "KR480x1", {}, LangText(2266).arg(5).arg(2), {"fn3 s1 r0 n1"}},
        {"a silent KR470A", "KR470A", silent,
         LangText(287) + QStringLiteral("\r\n") + LangText(2268), {"fn3 s1 r0 n1", "fn3 s1 r0 n1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({{4000, 1}}, c.faults, c.model);
        FormDataSave& form = FormDataSave::Load();
        scripted->answerFile(dir.file(QStringLiteral("v.df")));
        form.cmdReadFile_Click();
        ASSERT_EQ(form.BlockData.size(), 3u);
        // The message count after loading the file, so only the send's own message is compared.
        const int before = int(prompts().size());

        form.cmdSendPLC_Click();

        EXPECT_EQ(prompts().mid(before), QStringList{c.says});
        EXPECT_EQ(requests(), c.seen);
        EXPECT_FALSE(anyWrite());
        EXPECT_EQ((*sim)->reg(4000), 1);
        EXPECT_TRUE(form.cmdSendPLC->isEnabled());
        // Unloading and resetting the simulator between cases gives the next case a new window and
        // a new controller.
        FormDataSave::Unload();
        sim.reset();
    }
}

// A controller that falls silent part-way through a restore: the message says how many registers
// it acknowledged and that the run then on its way may have been written, and the controller
// holds the file's values up to the last acknowledged only.
TEST_F(DataSave, ASendStoppedPartWaySaysHowFarItGot)
{
    start();
    DataPairs pairs;
    // 500 registers, 4000–4499, holding −28000 to −27501, go out as 50 runs of 10.
    for (int k = 0; k < 500; ++k)
        pairs.push_back({int16_t(4000 + k), int16_t(-28000 + k)});
    dir.write(QStringLiteral("v.df"), plclink::formatDataFile(pairs));
    FormDataSave& form = FormDataSave::Load();
    scripted->answerFile(dir.file(QStringLiteral("v.df")));
    form.cmdReadFile_Click();
    ASSERT_EQ(form.BlockData.size(), 500u);

    // The line goes silent once 28 runs of 10 are acknowledged, checked while the restore's
    // requests wait.
    auto acknowledgedRuns = [this] {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.function == 16 && e.answer == ctlsim::LogEntry::Answer::Reply;
        return n;
    };
    // The timer fires every millisecond while the send waits for replies, and silences the
    // controller once 28 runs are acknowledged. More runs may be answered before the check runs,
    // so the test allows anything from 280 to under 500.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (acknowledgedRuns() >= 28) {
            (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
            watch.stop();
        }
    });
    watch.start(1);

    form.cmdSendPLC_Click();

    // written adds up the registers of the acknowledged runs. last is the final register of the
    // last such run: with 28 runs, written is 280 and last is 4000 + 279 = 4279.
    int written = 0;
    int last = -1;
    for (const ctlsim::LogEntry& e : (*sim)->log())
        if (e.function == 16 && e.answer == ctlsim::LogEntry::Answer::Reply) {
            written += e.count;
            last = e.first + e.count - 1;
        }
    ASSERT_GE(written, 280);
    ASSERT_LT(written, 500);
    // The reply delay written before the runs counts among the registers sent and acknowledged.
    EXPECT_EQ(prompts(), QStringList{LangText(plclink::kTextRegistersSendUnanswered).arg(written + 1).arg(501) + QLatin1Char(' ')
                                     + LangText(plclink::kTextRunInFlight)});
    EXPECT_EQ((*sim)->reg(last), uint16_t(pairs[size_t(last - 4000)].value));
    EXPECT_EQ((*sim)->reg(last + 1), 0) << "nothing after the last register named";
}

// A refused file, cut short or malformed, takes the block shown before with it: its message says
// nothing was loaded, and a Send after it writes nothing.
TEST_F(DataSave, ARefusedFileLeavesNothingToSend)
{
    start();
    dir.write(QStringLiteral("good.df"), " 4000          1 \r\n 4001          2 \r\n");
    const QByteArray saved = " 4998          7 \r\n 4999          -28002 \r\n";
    // The reason in the interface's language (the texts' own numbers).
    const struct {
        const char* name;
        QByteArray text;
        int line;
        QString reason;
    } cases[] = {
        {"letter", " 4000  1 \r\n 4001  B \r\n", 2, LangText(2292).arg(QStringLiteral("B"))},
        {"odd count", " 4000  1 \r\n 4001  2 \r\n 4002 \r\n", 3, LangText(2296)},
        {"address 70000", " 4000  1 \r\n70000  2 \r\n", 2, LangText(2293).arg(QStringLiteral("70000"))},
        // A backup that lost its last 4 bytes: 4999 would be written -2800 instead of -28002.
        {"cut inside the last value", saved.chopped(4), 2, LangText(2297)},
        {"cut inside the last line end", saved.chopped(1), 2, LangText(2297)},
    };
    FormDataSave& form = FormDataSave::Load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good file is reloaded before each case, so the refused file is seen to clear a block
        // that was loaded before it.
        scripted->answerFile(dir.file(QStringLiteral("good.df")));
        form.cmdReadFile_Click();
        ASSERT_EQ(form.BlockData.size(), 2u);
        const QString file = QString::fromLatin1(c.name) + QStringLiteral(".df");
        dir.write(file, c.text);
        (*sim)->clearLog();
        const int before = int(prompts().size());

        scripted->answerFile(dir.file(file));
        form.cmdReadFile_Click();
        form.cmdSendPLC_Click();

        const QStringList said = prompts().mid(before);
        // Two messages come out: the file's refusal, then the send's refusal, which has the same
        // text as a send with nothing loaded.
        ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[0].startsWith(LangText(2261))) << said[0].toStdString();
        EXPECT_TRUE(said[0].endsWith(LangText(2265) + QStringLiteral(" %1: ").arg(c.line) + c.reason)) << said[0].toStdString();
        EXPECT_EQ(said[1], LangText(2260));
        EXPECT_TRUE(form.BlockData.empty());
        EXPECT_EQ(form.MSFlexGrid_princ->Rows(), 1) << "no rows of the block shown before";
        EXPECT_TRUE(requests().empty()) << "nothing sent";
    }
}

TEST_F(DataSave, AnUnusableAreaIsReportedAndDisablesTheTransfers)
{
    // Each change runs on a fresh copy of the database before the window loads. The V start of
    // 40000, and 32000 + 1000 = 33000 as an end, both go past 32767.
    const struct {
        const char* name;
        const char* change; // run on the user-data database before the window loads
        bool vUsable;
        bool eepromUsable;
    } cases[] = {
        {"as installed", "", true, true},
        {"no EEPROM row", "DELETE FROM TabContattiBit WHERE Area = 'EEPROM_W'", true, false},
        {"V start past 32767", "UPDATE TabContattiBit SET MBstart = 40000 WHERE Area = 'VW'", false, true},
        {"V area past 32767", "UPDATE TabContattiBit SET MBstart = 32000, NumWordMB = 1000 WHERE Area = 'VW'", false, true},
        {"no table", "DROP TABLE TabContattiBit", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The installed database is copied back before each case so one case's change does not
        // carry into the next.
        QFile::remove(fileInc(database));
        ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {database}), QString());
        if (*c.change)
            open(database)->Execute(QString::fromLatin1(c.change));
        const int before = int(prompts().size());
        FormDataSave& form = FormDataSave::Load();
        EXPECT_EQ(form.cmdLeggiPLC->isEnabled(), c.vUsable);
        EXPECT_EQ(form.cmdSendPLC->isEnabled(), c.vUsable);
        form.Option1[1]->click();
        EXPECT_EQ(form.cmdLeggiPLC->isEnabled(), c.eepromUsable);
        EXPECT_EQ(form.cmdSendPLC->isEnabled(), c.eepromUsable);
        QStringList said = prompts().mid(before);
        // Each unusable area gives one message. For example, "no table" disables both areas and so
        // gives two.
        const int expected = int(!c.vUsable) + int(!c.eepromUsable);
        ASSERT_EQ(said.size(), expected);
        for (const QString& s : said)
            EXPECT_TRUE(s.startsWith(LangText(2264))) << s.toStdString();
        FormDataSave::Unload();
    }
}

TEST_F(DataSave, LoadSetsTheListsTheWarningAndTheVArea)
{
    core::settings().ComPortNumber = 4;
    FormDataSave& form = FormDataSave::Load();
    // The V area is chosen on load, with start 4000, 2000 registers and blocks of 15.
    EXPECT_TRUE(form.Option1[0]->isChecked());
    EXPECT_EQ(form.txtAddInizio->text(), QStringLiteral("4000"));
    EXPECT_EQ(form.txtNumeroWord->text(), QStringLiteral("2000"));
    EXPECT_EQ(form.txtBlockLen->text(), QStringLiteral("15"));
    EXPECT_EQ(form.MSFlexGrid_princ->TextMatrix(0, 0), QStringLiteral("Address MODBUS"));
    EXPECT_EQ(form.MSFlexGrid_princ->TextMatrix(0, 1), QStringLiteral("WORD MODBUS"));
    EXPECT_EQ(form.ComboSpeed->count(), 7);
    EXPECT_EQ(form.ComboSpeed->currentText(), QStringLiteral("19200 bps"));
    // The list has 256 ids, and ID-1 is selected on load.
    EXPECT_EQ(form.ComboID->count(), 256);
    EXPECT_EQ(form.ComboID->currentText(), QStringLiteral("ID-1"));
    EXPECT_EQ(form.lblAvvertimenti->text(), LangText(743) + ' ' + LangText(744) + ' ' + LangText(745) + ' ' + LangText(746));
    EXPECT_EQ(form.SMRX1.CommPort(), 4);
    EXPECT_EQ(form.SMRX1.Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(form.SMRX1.ReplyTimeout(), 1000);
    EXPECT_TRUE(prompts().isEmpty());

    const struct {
        const char* speed;
        const char* settings;
    } speeds[] = {{"1200 bps", "1200,N,8,1"}, {"57600 bps", "57600,N,8,1"}, {"19200", ""}, {"115200 bps", ""}};
    for (const auto& s : speeds)
        EXPECT_EQ(FormDataSave::PortSettings(QLatin1String(s.speed)), QLatin1String(s.settings)) << s.speed;
    form.ComboID->setCurrentText(QStringLiteral("ID-37"));
    // The slave address is the number after "ID-", so ID-37 gives 37.
    EXPECT_EQ(form.SlaveAddress(), 37);
}

TEST_F(DataSave, Screenshot)
{
    // Thirty registers are given distinct values from −1000 upward. The rest of the V area reads
    // as 0.
    std::vector<std::pair<int, int>> presets;
    for (int k = 0; k < 30; ++k)
        presets.push_back({4000 + k, k * 111 - 1000});
    start(presets);
    FormDataSave& form = FormDataSave::Load();
    form.setWindowTitle(QStringLiteral("DataSave 1.1 KR470A"));
    form.show();
    form.cmdLeggiPLC_Click();
    // The whole V area is read, so there are 2000 data rows plus the title row, and the last
    // address is 4000 + 1999 = 5999.
    ASSERT_EQ(form.MSFlexGrid_princ->Rows(), 2001);
    EXPECT_EQ(form.MSFlexGrid_princ->TextMatrix(1, 0), QStringLiteral("4000"));
    EXPECT_EQ(form.MSFlexGrid_princ->TextMatrix(1, 1), QStringLiteral("-1000"));
    EXPECT_EQ(form.MSFlexGrid_princ->TextMatrix(2000, 0), QStringLiteral("5999"));

    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    ASSERT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("datasave_read_v.png"))));
    // The grid's first rows carry text: darker pixels than its white cells in its upper part.
    const QRect cells = form.MSFlexGrid_princ->geometry().adjusted(4, 30, -30, -200);
    int dark = 0;
    for (int y = cells.top(); y < cells.bottom(); ++y)
        for (int x = cells.left(); x < cells.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

TEST_F(DataSave, EveryTextFitsInEachLanguage)
{
    // Each of the four languages loads the window again. clipped returns an empty string only when
    // no text is cut off, and a picture is saved per language.
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormDataSave& form = FormDataSave::Load();
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(testsupport::clipped(form), "");
        const QString file = QStringLiteral(LADRIX_SCREENSHOT_DIR "/datasave-%1.png").arg(language);
        EXPECT_TRUE(QDir().mkpath(QStringLiteral(LADRIX_SCREENSHOT_DIR)) && form.grab().toImage().save(file));
        FormDataSave::Unload();
    }
}

} // namespace
} // namespace linktest
