#include "mainwin/a_main.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/settings_record.h"
#include "core/state.h"
#include "core/texts.h"
#include "mainwin/formsplash.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/translations.h"
#include "platform/shell/paths.h"
#include "platform/shell/standin_settings.h"
#include "platform/shell/system.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace A_Main {
namespace {
struct EndOverride {
    std::function<void(int)> end;
};
std::function<void(int)>& endOverride()
{
    return vb::programWide<EndOverride>(vb::ResetStage::Platform).end;
}
struct DpiOverride {
    std::function<double()> dpi;
};
std::function<double()>& dpiOverride()
{
    return vb::programWide<DpiOverride>(vb::ResetStage::Platform).dpi;
}
// Given back by the reset: destroying the lock file object unlocks it.
struct InstanceLock {
    std::unique_ptr<QLockFile> lock;
};
std::unique_ptr<QLockFile>& instanceLock()
{
    return vb::programWide<InstanceLock>(vb::ResetStage::Platform).lock;
}

// Our own text of the start-up's failure message.
constexpr int16_t TextCannotStart = 912;

struct StartState {
    bool settingsRead = false; // the texts of a failure speak the settings' language from then on
};
StartState& startState()
{
    return vb::programWide<StartState>();
}

QString lockPath()
{
    return QDir(shell::exeDir()).filePath(QStringLiteral("Ladrix40.lock"));
}

enum class Lock { Taken, HeldByAnother, Failed };

// Why the lock file cannot be made: the system's answer to creating a file there.
QString lockFailureReason()
{
    QFile probe(lockPath());
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    probe.close();
    probe.remove();
    return QStringLiteral("The lock file could not be taken.");
}

// The lock file names the process that holds it. Qt writes the process id into its lock file as
// it takes it, and takes over the lock of a process that is gone; a file with no process id
// (empty, cut short by a crash or a full disk, or junk) Qt never counts stale, yet no running
// instance holds it.
bool namesAProcess(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, application;
    return lock.getLockInfo(&pid, &host, &application) && pid > 0;
}

// Holds the program folder for this process. A lock that cannot be made at all (a folder the
// user cannot write), or a lock file that names no process and cannot be removed, is no other
// instance: its reason goes into reason.
Lock takeInstanceLock(QString& reason)
{
    if (instanceLock() && instanceLock()->isLocked())
        return Lock::Taken;
    auto lock = std::make_unique<QLockFile>(lockPath());
    lock->setStaleLockTime(0); // only a dead owner's lock is taken over, never a live one's
    bool taken = lock->tryLock(0);
    // Qt removes the file only while no process holds it locked, as an instance that is just
    // writing its id into it does.
    if (!taken && lock->error() == QLockFile::LockFailedError && !namesAProcess(*lock) && lock->removeStaleLockFile())
        taken = lock->tryLock(0);
    if (taken) {
        instanceLock() = std::move(lock);
        return Lock::Taken;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        if (namesAProcess(*lock) || !QFileInfo::exists(lockPath()))
            return Lock::HeldByAnother;
        reason = QStringLiteral("The lock file names no running program and cannot be removed.");
        return Lock::Failed;
    }
    reason = lockFailureReason();
    return Lock::Failed;
}

double screenDpi()
{
    if (dpiOverride())
        return dpiOverride()();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

// Text n of the installed text table, in the language of the settings once they are read and
// in the system's before; the table is opened for it when no model has opened it yet.
QString startUpText(int16_t n, bool settingsRead)
{
    int16_t& language = core::settings().LanguageIndex;
    const int16_t kept = language;
    if (!settingsRead)
        language = shell::isItalianSystem() ? 0 : 1;
    std::unique_ptr<dao::Database> db;
    const bool opened = Variabili_A::LingueRecordset() == nullptr;
    QString text;
    try {
        if (opened) {
            db = dao::Database::Open(C_File::VarDatabasePath(), true);
            Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
        }
        text = Variabili_A::LangText(n);
    } catch (const vb::Error& e) {
        // Without the table the box still names what failed and why.
        std::fprintf(stderr, "Ladrix40: text %d cannot be read: %s\n", int(n), qPrintable(e.description()));
    }
    if (opened)
        Variabili_A::SetLingueRecordset(nullptr);
    language = kept;
    return text;
}

// Start-up cannot go on without its working databases and its log.
void startFailed(const vb::ErrObject& err)
{
    StartFailed(err.Source, err.Description);
}
} // namespace

void StartFailed(const QString& what, const QString& reason)
{
    // An error's source names the file when it is one; a procedure's name tells the user nothing
    // (its description then names the file).
    const QString body = QDir::isAbsolutePath(what) ? what + QStringLiteral(": ") + reason : reason;
    std::fprintf(stderr, "Ladrix40: start-up failed: %s\n", qPrintable(body));
    const QString heading = startUpText(TextCannotStart, startState().settingsRead);
    dialogs::current().MsgBox(heading.isEmpty() ? body : heading + QLatin1Char('\n') + body, dialogs::vbCritical);
    EndProcess(1);
}

void SetCommandLine(const QStringList& arguments)
{
    const QString joined = arguments.join(QLatin1Char(' ')).trimmed();
    if (joined.isEmpty()) {
        core::app().CommandLine.clear();
        return;
    }
    // A path given quoted by the caller arrives without its quotes here.
    QString path = joined;
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    // A path of this system, taken as given (a backslash is part of a name here): relative to
    // the folder the program was started in, not a Windows-form value to be mapped.
    if (!QDir::isAbsolutePath(path))
        path = QDir::currentPath() + QLatin1Char('/') + path;
    core::app().CommandLine = QLatin1Char('"') + path + QLatin1Char('"');
}

void Main()
{
    core::AppState& a = core::app();
    bool guardUsed = false;
    bool fromScreenTest = false;
    for (;;) {
        try {
            if (!fromScreenTest) {
                a.AppPath = shell::exeDir();
                QString reason;
                switch (takeInstanceLock(reason)) {
                case Lock::Taken:
                    break;
                case Lock::HeldByAnother:
                    EndProcess(0);
                    return;
                case Lock::Failed:
                    StartFailed(lockPath(), reason);
                    return;
                }
                a.ItalianSystem = shell::isItalianSystem();
                // Until the settings name the language, boxes follow the system's.
                UseInterfaceLanguage(a.ItalianSystem ? 0 : 1);
                if (!QDir(shell::exeDir()).entryList({QStringLiteral("*.vbp")}, QDir::Files).isEmpty()) {
                    a.AppPath = shell::installRoot();
                    a.DevMode = true;
                }
            }
            if (!CheckScreenDpi())
                return;
            LoadSettings();
            startState().settingsRead = true;
            UseInterfaceLanguage(core::settings().LanguageIndex);
            MakeDbWorkingCopies();
            C_File::LogError(QStringLiteral("START LADRIX (fine Sub Main)"));
            a.NeedsDosBox = ProcessorNeedsDosBox();
            break;
        } catch (const vb::Error& e) {
            vb::Err().Set(e);
        } catch (const std::exception& e) {
            vb::Err().Set(vb::Error(vb::ErrInvalidCall, QStringLiteral("Main"), QString::fromLocal8Bit(e.what())));
        }
        if (guardUsed) {
            startFailed(vb::Err());
            return;
        }
        guardUsed = true;
        fromScreenTest = true;
    }
    vb::Err().Clear();
    FormSplash::ShowModal();
}

void UseInterfaceLanguage(int16_t languageIndex)
{
    static const QLocale::Language kLanguages[] = {QLocale::Italian, QLocale::English, QLocale::French, QLocale::German};
    const bool known = languageIndex >= 0 && languageIndex < int16_t(std::size(kLanguages));
    dialogs::useQtTranslations(QLocale(known ? kLanguages[languageIndex] : QLocale::English));
}

QString ScreenWarningText(bool italian)
{
    const QChar cr(u'\r');
    if (italian)
        return QStringLiteral("Ladrix funziona correttamente con risoluzione oggetti 96 DPI") + cr
            + QStringLiteral("Win 95/98/ME:   click con il tasto destro del mouse sul desktop, menu 'Proprietà', 'Impostazioni' e cambiare modalità impostando 'Caratteri piccoli'.") + cr
            + QStringLiteral("Win 2000:   click con il tasto destro del mouse sul desktop, menu 'Proprietà', 'Impostazioni', 'Avanzate' e cambiare modalità impostando 'Caratteri piccoli'.") + cr
            + QStringLiteral("Win XP:   click con il tasto destro del mouse sul desktop, menu 'Proprietà', 'Impostazioni', 'Avanzate' e cambiare modalità 'Impostazione DPI' in 'Normale(96 DPI)'.");
    return QStringLiteral("Ladrix works properly with 96 DPI resolution") + cr
        + QStringLiteral("Win 95/98/ME:   right click on desktop, open 'Properties' then select 'Settings' and change mode to 'Small characters'.") + cr
        + QStringLiteral("Win 2000:   right click on desktop, open 'Properties' then select 'Settings', then 'More' and change mode to 'Small characters'.") + cr
        + QStringLiteral("Win XP:   right click on desktop, open 'Properties' then select 'Settings', then 'More' and change the 'DPI Settings' mode to 'Normal(96 DPI)'.");
}

bool CheckScreenDpi()
{
    const long t = std::lround(shell::twipsPerPixel(screenDpi()));
    if (t == 15) {
        core::app().CellSize = 480;
        return true;
    }
    if (t == 12)
        core::app().CellSize = 384;
    dialogs::current().MsgBox(ScreenWarningText(core::app().ItalianSystem), dialogs::vbOKOnly, QString());
    if (t == 12)
        return true;
    EndProcess(0);
    return false;
}

void MakeDbWorkingCopies()
{
    const QString fileInc = shell::joinPath(core::app().AppPath, QStringLiteral("FileInc"));
    const QString source = shell::joinPath(fileInc, QStringLiteral("UserTable.mdb"));
    const QString swap = shell::joinPath(fileInc, QStringLiteral("DBswap.mdb"));
    dao::CopyDatabaseFile(source, swap);
    dao::CopyDatabaseFile(swap, shell::joinPath(fileInc, QStringLiteral("DBswapTMP.mdb")));
}

bool ProcessorNeedsDosBox()
{
    // The stand-in tools are native programs on every processor: the processor never calls for
    // DOSBox, only the setting does.
    return shell::needsDosBox();
}

QString RegRead(int32_t& hive, QString& key, QString& valueName)
{
    if (uint32_t(hive) < uint32_t(HKEY_CLASSES_ROOT) || uint32_t(hive) > uint32_t(HKEY_DYN_DATA))
        return QString();
    if (hive == HKEY_LOCAL_MACHINE
        && key.compare(QStringLiteral("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"), Qt::CaseInsensitive) == 0
        && valueName.compare(QStringLiteral("Identifier"), Qt::CaseInsensitive) == 0)
        return shell::processorIdentifier();
    return QString();
}

bool AnotherInstanceRunning()
{
    if (instanceLock() && instanceLock()->isLocked())
        return false;
    QLockFile probe(lockPath());
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0))
        return probe.error() == QLockFile::LockFailedError && namesAProcess(probe);
    probe.unlock();
    return false;
}

void EndProcess(int code)
{
    if (endOverride()) {
        endOverride()(code);
        return;
    }
    releaseInstanceLockForTests();
    std::fflush(nullptr);
    std::_Exit(code);
}

void setEndProcessForTests(std::function<void(int)> end)
{
    endOverride() = std::move(end);
}

void setScreenDpiForTests(std::function<double()> dpi)
{
    dpiOverride() = std::move(dpi);
}

void releaseInstanceLockForTests()
{
    if (instanceLock())
        instanceLock()->unlock();
    instanceLock().reset();
}

} // namespace A_Main
