// Start-up, the splash window, the exit command and the language switch.
#include "fixture.h"
#include "tests/support/skips.h"
#include "platform/shell/system.h"
#include "tests/support/installedtexts.h"
#include "tests/support/scopedenv.h"
#include "tests/support/sizelimit.h"

#include <QColor>
#include <QCoreApplication>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

namespace mainwintest {
namespace {

const QByteArray kStartLine = "START LADRIX (fine Sub Main)";
const QByteArray kEndLine = "END LADRIX (fine Sub MenuEsci)";

using StartUp = ProgramFolder;

// The text n of the installed table in a language, with the table opened for it.
QString installedText(int16_t n, int16_t language)
{
    auto db = testsupport::openInstalledTexts(language);
    const QString text = Variabili_A::LangText(n);
    Variabili_A::SetLingueRecordset(nullptr);
    return text;
}


TEST_F(StartUp, RunsIntoTheMainWindowAndTheExitStoresTheSettings)
{
    startUp();

    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_FALSE(FormSplash::IsLoaded());
    EXPECT_FALSE(endedWith.has_value());
    EXPECT_EQ(core::app().AppPath, dir.path());
    EXPECT_EQ(core::app().CellSize, 480);
    EXPECT_TRUE(QFileInfo::exists(fileInc(QStringLiteral("DBswap.mdb"))));
    EXPECT_TRUE(QFileInfo::exists(fileInc(QStringLiteral("DBswapTMP.mdb"))));
    EXPECT_TRUE(logText().contains(kStartLine));
    EXPECT_FALSE(logText().contains(kEndLine));
    EXPECT_FALSE(QFileInfo::exists(core::SettingsFilePath())) << "the settings are written only by the exit";

    MDIFormMain& main = *MDIFormMain::instance();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(core::app().MainWindowLoaded);
    EXPECT_TRUE(scripted->calls().empty());

    main.close(); // the close box runs the exit command

    EXPECT_EQ(endedWith, 0);
    EXPECT_TRUE(MDIFormMain::IsLoaded()) << "the exit ends the process without unloading the window";
    const QByteArray record = vb::readWholeFile(core::SettingsFilePath());
    EXPECT_EQ(record.size(), core::SettingsRecordLength);
    // The stored log position is the one before the end line.
    const QByteArray expected = core::encodeSettingsRecord(core::settings());
    EXPECT_EQ(record.left(554), expected.left(554));
    EXPECT_EQ(record.mid(558), expected.mid(558));
    const QByteArray log = logText();
    ASSERT_TRUE(log.contains(kEndLine));
    EXPECT_LT(log.indexOf(kStartLine), log.indexOf(kEndLine));
    EXPECT_FALSE(log.contains("ERRORE"));
}

TEST_F(StartUp, ASecondInstanceEndsSilently)
{
    QLockFile running(dir.file(QStringLiteral("Ladrix40.lock")));
    ASSERT_TRUE(running.tryLock(0));

    startUp();

    EXPECT_EQ(endedWith, 0);
    EXPECT_FALSE(MDIFormMain::IsLoaded());
    EXPECT_FALSE(FormSplash::IsLoaded());
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("LogErr.txt"))));
    EXPECT_FALSE(QFileInfo::exists(fileInc(QStringLiteral("DBswap.mdb"))));
}

struct LeftLock {
    const char* name;
    QByteArray bytes; // what a crash or a full disk left in the lock file
};

void PrintTo(const LeftLock& c, std::ostream* os)
{
    *os << c.name;
}

class LeftLockFile : public ProgramFolder, public ::testing::WithParamInterface<LeftLock> {};

// A lock file that names no process was left by no running instance: the start takes it over and
// runs into the main window without a box, and the lock names this process from then on.
TEST_P(LeftLockFile, NeverStopsTheStart)
{
    const QString lockFile = dir.file(QStringLiteral("Ladrix40.lock"));
    dir.write(QStringLiteral("Ladrix40.lock"), GetParam().bytes);

    startUp();

    EXPECT_FALSE(endedWith.has_value());
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_TRUE(logText().contains(kStartLine));
    qint64 pid = 0;
    QString host, application;
    EXPECT_TRUE(QLockFile(lockFile).getLockInfo(&pid, &host, &application));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

INSTANTIATE_TEST_SUITE_P(Contents, LeftLockFile,
                         ::testing::Values(LeftLock{"Empty", QByteArray()}, LeftLock{"Garbage", QByteArray("\x01\xff lock \x80\n", 10)},
                                           LeftLock{"NoProcessId", "\nLadrix40\nhost\n"},
                                           LeftLock{"TextForProcessId", "abc\nLadrix40\n\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands in the lock's place names no process and cannot be taken over (a folder): the start
// ends with a box that names it, never in silence.
TEST_F(StartUp, ALockThatCannotBeTakenOverIsNamedInABox)
{
    const QString lockFile = dir.file(QStringLiteral("Ladrix40.lock"));
    ASSERT_TRUE(QDir().mkpath(lockFile));
    scripted->answerMsgBox(dialogs::vbOK);

    startUp();

    EXPECT_EQ(endedWith, 1);
    EXPECT_FALSE(MDIFormMain::IsLoaded());
    ASSERT_EQ(scripted->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(scripted->msgBoxPrompts().front().contains(lockFile + QStringLiteral(": "))) << scripted->msgBoxPrompts().front().toStdString();
    EXPECT_TRUE(QFileInfo(lockFile).isDir()) << "what stood there was removed";
}

TEST_F(StartUp, AKeyOnTheSplashEndsWithoutTheMainWindowOrTheSettings)
{
    forms::setModalHookForTests([](QWidget& form) {
        auto* splash = qobject_cast<FormSplash*>(&form);
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->Timer1->isActive());
        EXPECT_EQ(splash->Timer1->interval(), 2000);
        EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Versione 4.71"));
        EXPECT_EQ(splash->lblProductName->text(), QStringLiteral("Ladrix-4.71"));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(splash, &key);
    });
    A_Main::Main();

    EXPECT_FALSE(FormSplash::IsLoaded());
    EXPECT_FALSE(MDIFormMain::IsLoaded());
    EXPECT_FALSE(endedWith.has_value()) << "Main returns and the process ends by itself";
    EXPECT_TRUE(logText().contains(kStartLine));
    EXPECT_FALSE(logText().contains(kEndLine));
    EXPECT_FALSE(QFileInfo::exists(core::SettingsFilePath()));
}

TEST_F(StartUp, WithoutTheTemplateOfItsLanguageItEndsWithTheErrorInTheLogAndSaysWhy)
{
    QFile::remove(fileInc(QStringLiteral("Nuovo_ita")));
    scripted->answerMsgBox(dialogs::vbOK);

    startUp();

    EXPECT_EQ(endedWith, 1);
    EXPECT_FALSE(MDIFormMain::IsLoaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QByteArray log = logText();
    EXPECT_TRUE(log.contains("MDIForm_Load ERRORE "));
    EXPECT_FALSE(QFileInfo::exists(core::SettingsFilePath()));
    ASSERT_EQ(scripted->msgBoxPrompts().size(), 1);
    const QStringList lines = scripted->msgBoxPrompts().front().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), installedText(912, 0));
    EXPECT_TRUE(lines.value(1).contains(fileInc(QStringLiteral("Nuovo_ita")))) << lines.join('|').toStdString();
}

TEST_F(StartUp, AProjectOnTheCommandLineOpensAfterTheTemplate)
{
    // A project saved beforehand, named on the command line.
    {
        loadMainWindow();
        core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
        ModuloFS::SaveFileLxp();
        MDIFormMain::Discard();
    }
    A_Main::SetCommandLine({dir.file(QStringLiteral("plant.lxp"))});
    EXPECT_EQ(core::app().CommandLine, QLatin1Char('"') + dir.file(QStringLiteral("plant.lxp")) + QLatin1Char('"'));

    startUp();

    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_TRUE(MDIFormMain::instance()->isEnabled());
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant.lxp")));
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_FALSE(core::app().OpenFromCommandLine);
    EXPECT_TRUE(scripted->unexpected().empty());
}

// A fresh installation (no settings record) keeps what its first run chose: the record the exit
// writes is read by the next start, and the log goes on after the first run's lines.
class FreshInstallation : public ProgramFolder {};

TEST_F(FreshInstallation, TheSecondStartHasTheFirstRunsLanguageColourAndLog)
{
    ASSERT_FALSE(QFileInfo::exists(fileInc(QStringLiteral("Ladrix.ini"))));
    startUp();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    MDIFormMain& first = *MDIFormMain::instance();
    EXPECT_EQ(core::settings().ComPortNumber, 0) << "no port chosen";
    scripted->answerColor(QColor(200, 220, 240));
    first.MenuItem(QStringLiteral("MenuBackColor"))->trigger();
    scripted->answerMsgBox(dialogs::vbOK);
    first.MenuInglese_Click();
    ASSERT_EQ(endedWith, 0);
    EXPECT_TRUE(scripted->unexpected().empty());

    newProcess();
    startUp();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_EQ(core::settings().LanguageIndex, 1);
    EXPECT_EQ(MDIFormMain::instance()->MenuItem(QStringLiteral("MenuEsci"))->text(), text(35, 1));
    const int32_t chosen = 200 | (220 << 8) | (240 << 16);
    EXPECT_EQ(core::settings().SheetBackColor, chosen);
    EXPECT_EQ(FormSheet::Load().BackColor, chosen);
    EXPECT_EQ(core::settings().ComPortNumber, 1) << "the record names a port";

    // The second run's log lines follow the first run's (the end line, written after the
    // record kept its position, is the one they take the place of).
    const QByteArray log = logText();
    const qsizetype start1 = log.indexOf(kStartLine);
    EXPECT_GE(start1, 0);
    EXPECT_GT(log.indexOf(kStartLine, start1 + 1), start1);
}

// A settings record with a language the installation has no texts for (another tool wrote it,
// or it is damaged) starts the program in Italian instead of stopping it.
TEST_F(StartUp, ALanguageIndexOutsideTheFourLanguagesStartsInItalian)
{
    core::Settings stored;
    stored.ComPortNumber = 2;
    stored.LanguageIndex = 7;
    dir.write(QStringLiteral("FileInc/Ladrix.ini"), core::encodeSettingsRecord(stored));

    startUp();

    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_FALSE(endedWith.has_value());
    EXPECT_EQ(core::settings().LanguageIndex, 0);
    EXPECT_EQ(core::settings().ComPortNumber, 2);
    EXPECT_EQ(MDIFormMain::instance()->MenuItem(QStringLiteral("MenuEsci"))->text(), text(35, 0));
    EXPECT_FALSE(logText().contains("ERRORE"));
}

TEST_F(StartUp, ADevelopmentFolderUsesTheInstallationRootAndAShortSplash)
{
    testsupport::TempDir root;
    installDatabases(root.path());
    qputenv("LADRIX40_ROOT", root.path().toLocal8Bit());
    dir.write(QStringLiteral("Ladrix40.vbp"), "project");
    QFile::remove(fileInc(QStringLiteral("UserTable.mdb"))); // only the root's is used

    int interval = -1;
    forms::setModalHookForTests([&](QWidget& form) { interval = static_cast<FormSplash&>(form).Timer1->interval(); });
    A_Main::Main();

    EXPECT_TRUE(core::app().DevMode);
    EXPECT_EQ(core::app().AppPath, QDir::cleanPath(root.path()));
    EXPECT_EQ(interval, 1);
    EXPECT_TRUE(QFileInfo::exists(root.file(QStringLiteral("FileInc/DBswapTMP.mdb"))));
    EXPECT_TRUE(logText().contains(kStartLine)) << "the log stays beside the executable";
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("LogErr.txt"))));
}

TEST_F(StartUp, WithoutItsUserDatabaseItTriesOnceMoreAndEnds)
{
    QFile::remove(fileInc(QStringLiteral("UserTable.mdb")));
    bool splashShown = false;
    forms::setModalHookForTests([&](QWidget&) { splashShown = true; });

    A_Main::Main();

    EXPECT_EQ(endedWith, 1);
    EXPECT_FALSE(splashShown);
    EXPECT_FALSE(QFileInfo::exists(fileInc(QStringLiteral("DBswap.mdb"))));
}

// A program that cannot start says why: one box with text 912 (when its folder holds the
// texts), then the file and the system's reason, and the process ends with code 1 without its
// main window.
struct StartFailureCase {
    const char* name;
    QString (*breakIt)(const QString& folder); // makes the start fail; returns the file the box names
    bool exactReason;                          // the reason is the system's text for the errno
};

class StartFailure : public ProgramFolder, public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(StartFailure, SaysWhyAndEnds)
{
    // The folder as it was, for the next case and for removing it.
    struct PutBack {
        QString folder;
        ~PutBack()
        {
            shell::setExeDirForTests(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } putBack{dir.path()};
    const QString named = GetParam().breakIt(dir.path());
    if (named.isEmpty())
        SKIP_CASE(ThisMachine) << "no folder here refuses a new file";
    const QString folder = shell::exeDir();
    scripted->answerMsgBox(dialogs::vbOK);

    startUp();

    EXPECT_EQ(endedWith, 1);
    EXPECT_FALSE(MDIFormMain::IsLoaded());
    ASSERT_EQ(scripted->calls().size(), 1u);
    const dialogs::ScriptedDialogs::Call& box = scripted->calls().front();
    EXPECT_EQ(dialogs::iconOf(box.buttons), int(dialogs::vbCritical));
    QStringList lines = box.prompt.split(QLatin1Char('\n'));
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("FileInc/var.mdb")))) {
        // The settings name no language yet when the lock fails; then the system's is taken.
        const bool settingsRead = named != QDir(folder).filePath(QStringLiteral("Ladrix40.lock"));
        const int16_t language = settingsRead ? core::settings().LanguageIndex : (shell::isItalianSystem() ? 0 : 1);
        EXPECT_EQ(lines.value(0), installedText(912, language));
        lines.removeFirst();
    }
    ASSERT_EQ(lines.size(), 1) << box.prompt.toStdString();
    EXPECT_TRUE(lines[0].contains(named)) << box.prompt.toStdString();
    EXPECT_GT(lines[0].size(), named.size() + 2) << "the reason follows the file";
    if (GetParam().exactReason) {
        QFile probe(named);
        EXPECT_FALSE(probe.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        EXPECT_EQ(lines[0], named + QStringLiteral(": ") + probe.errorString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StartFailure,
    ::testing::Values(
        // The user may not create files in the program folder, so the instance lock cannot be
        // made: no other instance runs. Without that right here (the super-user), a folder of
        // the kernel's, where nobody creates files, stands for it.
        StartFailureCase{"ProgramFolderNotWritable",
                         [](const QString& folder) {
                             QString where = folder;
                             if (::geteuid() == 0)
                                 where = QStringLiteral("/sys");
                             else
                                 QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
                             const QString lock = QDir(where).filePath(QStringLiteral("Ladrix40.lock"));
                             QFile probe(lock);
                             if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                                 probe.remove();
                                 return QString();
                             }
                             shell::setExeDirForTests(where);
                             return lock;
                         },
                         true},
        StartFailureCase{"LogCannotBeWritten",
                         [](const QString& folder) {
                             const QString log = QDir(folder).filePath(QStringLiteral("LogErr.txt"));
                             QDir().mkpath(log); // a folder in its place
                             return log;
                         },
                         false},
        StartFailureCase{"WorkingDatabaseCannotBeReplaced",
                         [](const QString& folder) {
                             const QString swap = QDir(folder).filePath(QStringLiteral("FileInc/DBswap.mdb"));
                             QDir().mkpath(swap);
                             return swap;
                         },
                         false},
        StartFailureCase{"UserDatabaseMissing",
                         [](const QString& folder) {
                             const QString source = QDir(folder).filePath(QStringLiteral("FileInc/UserTable.mdb"));
                             QFile::remove(source);
                             return source;
                         },
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

// The installation disk full: the working copies of the user database cannot be written.
TEST_F(StartUp, ADiskTooFullToStartOnSaysWhy)
{
    const QString swap = fileInc(QStringLiteral("DBswap.mdb"));
    const qint64 limit = 2048;
    ASSERT_GT(QFileInfo(fileInc(QStringLiteral("UserTable.mdb"))).size(), limit);
    const std::optional<QByteArray> outcome = testsupport::runUnderFileSizeLimit(limit, [&] {
        scripted->answerMsgBox(dialogs::vbOK);
        startUp();
        return QByteArray::number(endedWith.value_or(-1)) + '|' + scripted->msgBoxPrompts().join('|').toUtf8();
    });
    ASSERT_TRUE(outcome.has_value());
    const QString expected = QStringLiteral("1|") + installedText(912, 0) + QLatin1Char('\n') + swap + QStringLiteral(": ")
        + QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_EQ(QString::fromUtf8(*outcome), expected);
    EXPECT_FALSE(QFileInfo::exists(swap));
}

// A relative path on the command line names a file from the folder the program was started in,
// and a backslash is part of its name: "T/x\y.lxp" opens that file, not T/x/y.lxp.
TEST_F(StartUp, ARelativeCommandLinePathWithABackslashOpensThatFile)
{
    {
        loadMainWindow();
        QDir().mkpath(dir.file(QStringLiteral("T/x")));
        core::sheet().IndiceBitMapCella_RC(12, 1) = core::NA;
        core::project().ProjectFile = dir.file(QStringLiteral("T/x\\y.lxp"));
        ModuloFS::SaveFileLxp();
        core::sheet().IndiceBitMapCella_RC(12, 1) = core::BLANK;
        core::sheet().IndiceBitMapCella_RC(30, 1) = core::NA;
        core::project().ProjectFile = dir.file(QStringLiteral("T/x/y.lxp"));
        ModuloFS::SaveFileLxp();
        MDIFormMain::Discard();
    }
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString here = QDir::currentPath();
    A_Main::SetCommandLine({QStringLiteral("T/x\\y.lxp")});
    QDir::setCurrent(started);
    const QString named = here + QStringLiteral("/T/x\\y.lxp");
    EXPECT_EQ(core::app().CommandLine, QLatin1Char('"') + named + QLatin1Char('"'));

    startUp();

    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_EQ(core::project().ProjectFile, named);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(12, 1), core::NA);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(30, 1), core::BLANK);
    EXPECT_TRUE(scripted->unexpected().empty());
}

struct ScreenCase {
    double dpi;
    int16_t cellSize; // 0: the program ends
    bool warned;
};

class ScreenTest : public ProgramFolder, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, SetsTheCellSizeOrEnds)
{
    const ScreenCase c = GetParam();
    dpi = c.dpi;
    scripted->answerMsgBox(dialogs::vbOK);
    bool splashShown = false;
    forms::setModalHookForTests([&](QWidget&) { splashShown = true; });

    A_Main::Main();

    EXPECT_EQ(scripted->calls().size(), c.warned ? 1u : 0u);
    if (c.warned) {
        const auto& box = scripted->calls().front();
        EXPECT_EQ(box.prompt, A_Main::ScreenWarningText(core::app().ItalianSystem));
        EXPECT_EQ(box.title, QString());
        EXPECT_EQ(box.buttons, dialogs::vbOKOnly);
    }
    EXPECT_EQ(splashShown, c.cellSize != 0);
    if (c.cellSize != 0) {
        EXPECT_EQ(core::app().CellSize, c.cellSize);
        EXPECT_FALSE(endedWith.has_value());
        EXPECT_TRUE(logText().contains(kStartLine));
    } else {
        EXPECT_EQ(endedWith, 0);
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("LogErr.txt"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ScreenTest,
                         ::testing::Values(ScreenCase{96.0, 480, false}, ScreenCase{120.0, 384, true},
                                           ScreenCase{144.0, 0, true}, ScreenCase{72.0, 0, true}));

TEST(ScreenWarning, HasFourLinesJoinedByCarriageReturnsInEitherLanguage)
{
    for (bool italian : {true, false}) {
        const QString text = A_Main::ScreenWarningText(italian);
        EXPECT_EQ(text.count(QLatin1Char('\r')), 3);
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        const QStringList lines = text.split(QLatin1Char('\r'));
        EXPECT_TRUE(lines[0].contains(QStringLiteral("96 DPI")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Win 95/98/ME:   ")));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Win 2000:   ")));
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Win XP:   ")));
    }
    EXPECT_TRUE(A_Main::ScreenWarningText(true).contains(QStringLiteral("'Proprietà'")));
    EXPECT_TRUE(A_Main::ScreenWarningText(false).startsWith(QStringLiteral("Ladrix works properly")));
}

TEST(Registry, AnswersTheProcessorIdentifierOnly)
{
    struct utsname u {};
    ASSERT_EQ(uname(&u), 0);
    const QString machine = QString::fromLocal8Bit(u.machine);

    int32_t hive = A_Main::HKEY_LOCAL_MACHINE;
    QString key = QStringLiteral("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
    QString value = QStringLiteral("Identifier");
    EXPECT_EQ(A_Main::RegRead(hive, key, value), machine);

    int32_t outside = 0x7FFFFFFF;
    EXPECT_EQ(A_Main::RegRead(outside, key, value), QString());
    QString other = QStringLiteral("SOFTWARE\\Other");
    EXPECT_EQ(A_Main::RegRead(hive, other, value), QString());
}

// The build's tools are native programs on every processor: only the setting asks for DOSBox,
// whatever machine the tests run on.
TEST(Registry, OnlyTheSettingCallsForDosBox)
{
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, false}, {QStringLiteral("0"), false}, {QStringLiteral("yes"), false}, {QStringLiteral("1"), true}};
    for (const auto& [value, expected] : cases) {
        testsupport::ScopedEnv setting("LADRIX_NEEDS_DOSBOX", value);
        EXPECT_EQ(A_Main::ProcessorNeedsDosBox(), expected) << value.value_or(QStringLiteral("(unset)")).toStdString();
    }
}

TEST_F(StartUp, TheStartTakesTheDosBoxSetting)
{
    testsupport::ScopedEnv setting("LADRIX_NEEDS_DOSBOX", QStringLiteral("1"));
    startUp();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    EXPECT_TRUE(core::app().NeedsDosBox);
}

// The exit command with a modified project: the save question and its answers.
struct ExitCase {
    const char* name;
    int answer;
    bool saveCancelled; // Yes only: the Save As dialog is cancelled
    bool ends;
};

class ExitQuestion : public ProgramFolder, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitQuestion, EndsOrKeepsRunning)
{
    const ExitCase c = GetParam();
    MDIFormMain& main = loadMainWindow();
    core::project().PlcChosen = true;
    core::project().SheetModified = true;
    scripted->answerMsgBox(c.answer);
    const QString saved = dir.file(QStringLiteral("plant.lxp"));
    if (c.answer == dialogs::vbYes)
        scripted->answerFile(c.saveCancelled ? std::nullopt : std::optional<QString>(saved));

    main.MenuEsci_Click();

    ASSERT_GE(scripted->calls().size(), 1u);
    const auto& question = scripted->calls().front();
    EXPECT_EQ(question.kind, QStringLiteral("MsgBox"));
    EXPECT_EQ(question.prompt, Variabili_A::LangText(115));
    EXPECT_EQ(question.title, Variabili_A::LangText(114));
    EXPECT_EQ(question.buttons, dialogs::vbYesNoCancel | dialogs::vbExclamation);
    EXPECT_EQ(endedWith.has_value(), c.ends);
    EXPECT_EQ(QFileInfo::exists(core::SettingsFilePath()), c.ends);
    EXPECT_EQ(logText().contains(kEndLine), c.ends);
    EXPECT_EQ(core::project().SheetModified, !c.ends);
    if (c.answer == dialogs::vbYes && !c.saveCancelled) {
        EXPECT_TRUE(QFileInfo::exists(saved));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitQuestion,
                         ::testing::Values(ExitCase{"YesSaved", dialogs::vbYes, false, true},
                                           ExitCase{"YesSaveCancelled", dialogs::vbYes, true, false},
                                           ExitCase{"No", dialogs::vbNo, false, true},
                                           ExitCase{"Cancel", dialogs::vbCancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFolder, ASettingsRecordThatCannotBeWrittenStillEndsWithTheErrorInTheLog)
{
    MDIFormMain& main = loadMainWindow();
    // A folder where the record should be: the write fails, the end line carries the error.
    QDir().mkpath(core::SettingsFilePath());

    main.MenuEsci_Click();

    EXPECT_EQ(endedWith, 0);
    const QByteArray log = logText();
    const qsizetype end = log.indexOf(kEndLine);
    ASSERT_GE(end, 0);
    EXPECT_TRUE(log.mid(end).startsWith(kEndLine + " ERRORE "));
}

TEST_F(ProgramFolder, ASettingsRecordKeepsTheBytesBeyondItsLength)
{
    MDIFormMain& main = loadMainWindow();
    const QByteArray tail = "tail bytes";
    QByteArray old(core::SettingsRecordLength, '\0');
    old += tail;
    dir.write(QStringLiteral("FileInc/Ladrix.ini"), old);

    main.MenuEsci_Click();

    const QByteArray now = vb::readWholeFile(core::SettingsFilePath());
    EXPECT_EQ(now.size(), core::SettingsRecordLength + tail.size());
    EXPECT_EQ(now.left(554), core::encodeSettingsRecord(core::settings()).left(554));
    EXPECT_TRUE(now.endsWith(tail));
}

TEST_F(ProgramFolder, TheLanguageSwitchAsksInTheNewLanguage)
{
    MDIFormMain& main = loadMainWindow();
    ASSERT_EQ(core::settings().LanguageIndex, 0);

    main.MenuItaliano_Click(); // already the language: nothing happens
    EXPECT_TRUE(scripted->calls().empty());

    scripted->answerMsgBox(dialogs::vbCancel);
    main.MenuInglese_Click();
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, text(457, 1));
    EXPECT_EQ(scripted->calls()[0].title, text(114, 1));
    EXPECT_EQ(scripted->calls()[0].buttons, dialogs::vbOKCancel);
    EXPECT_EQ(core::settings().LanguageIndex, 0) << "Cancel restores the language";
    EXPECT_FALSE(endedWith.has_value());

    scripted->answerMsgBox(dialogs::vbOK);
    main.MenuInglese_Click();
    EXPECT_EQ(endedWith, 0);
    const QByteArray record = vb::readWholeFile(core::SettingsFilePath());
    ASSERT_EQ(record.size(), core::SettingsRecordLength);
    EXPECT_EQ(record.mid(258, 2), QByteArray("\x01\x00", 2)) << "the new language is stored";
}

// The word Qt's standard Cancel button shows now.
QString cancelButton()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Qt's standard buttons follow the interface language, also when it changes while the program
// runs: the switch's own question has them in the new language, Cancel brings the old back.
TEST_F(ProgramFolder, StandardButtonsSpeakTheInterfaceLanguage)
{
    const std::pair<int16_t, QString> languages[] = {
        {0, QStringLiteral("Annulla")}, {1, QStringLiteral("Cancel")}, {2, QStringLiteral("Annuler")},
        {3, QStringLiteral("Abbrechen")}, {7, QStringLiteral("Cancel")}, {0, QStringLiteral("Annulla")}};
    for (const auto& [index, word] : languages) {
        A_Main::UseInterfaceLanguage(index);
        EXPECT_EQ(cancelButton(), word) << "language " << index;
    }

    // The question box of the switch, seen while it is shown.
    class Watching : public dialogs::ScriptedDialogs {
    public:
        int MsgBox(const QString& prompt, int buttons, const QString& title) override
        {
            seen << cancelButton();
            return dialogs::ScriptedDialogs::MsgBox(prompt, buttons, title);
        }
        QStringList seen;
    };
    MDIFormMain& main = loadMainWindow();
    auto watching = std::make_unique<Watching>();
    Watching& boxes = *watching;
    auto previous = dialogs::exchange(std::move(watching));
    boxes.answerMsgBox(dialogs::vbCancel);
    main.MenuInglese_Click();
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("Cancel")});
    EXPECT_EQ(cancelButton(), QStringLiteral("Annulla")) << "Cancel restores the language";
    dialogs::exchange(std::move(previous));
}

TEST_F(ProgramFolder, ALanguageSwitchStoppedAtTheSaveQuestionKeepsTheNewLanguage)
{
    MDIFormMain& main = loadMainWindow();
    core::project().SheetModified = true;
    scripted->answerMsgBox(dialogs::vbOK);
    scripted->answerMsgBox(dialogs::vbCancel);

    main.MenuInglese_Click();

    EXPECT_FALSE(endedWith.has_value());
    EXPECT_EQ(core::settings().LanguageIndex, 1);
    ASSERT_EQ(scripted->calls().size(), 2u);
    EXPECT_EQ(scripted->calls()[1].prompt, text(115, 1));
    EXPECT_EQ(cancelButton(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace mainwintest
