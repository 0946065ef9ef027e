#pragma once
// A program folder in a scratch directory with the installed databases and language templates,
// a fresh program, scripted dialogs, a 96-dpi screen and an exit that records its code instead
// of ending the test program.
#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_fs.h"
#include "core/settings_record.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "mainwin/a_main.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/formsplash.h"
#include "mainwin/formtreeview.h"
#include "mainwin/mdiformmain.h"
#include "monitor/formdebug.h"
#include "platform/dialogs/dialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "platform/shell/paths.h"
#include "platform/shell/windows.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"
#include "platform/vb/runtime.h"
#include "tests/support/programtest.h"
#include "tests/support/tempdir.h"
#include "tests/support/toolroot.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace mainwintest {

// The controller link as the main window and the project tree ask it.
class FakeLink : public plclink::LinkServices {
public:
    void detectDevice() override
    {
        ++detections;
        if (whenDetecting)
            whenDetecting();
    }
    bool loaderWindowOpen() const override { return loaderOpen; }

    int detections = 0;
    std::function<void()> whenDetecting; // what the detection finds
    bool loaderOpen = false;
};

class ProgramFolder : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        installDatabases(dir.path());
        shell::setExeDirForTests(dir.path());
        qputenv("LADRIX40_ROOT", dir.path().toLocal8Bit());
        A_Main::setScreenDpiForTests([this] { return dpi; });
        A_Main::setEndProcessForTests([this](int code) { endedWith = code; });
        plclink::setServices(&link);
    }
    void TearDown() override
    {
        // Before the folder goes: the instance lock file in it is given back.
        testsupport::resetProgram();
        qunsetenv("LADRIX40_ROOT");
    }

    // The installed databases and templates into folder\FileInc.
    static void installDatabases(const QString& folder)
    {
        ASSERT_EQ(testsupport::copyInstalledFileInc(QDir(folder).filePath(QStringLiteral("FileInc")),
                                                    {QStringLiteral("*.mdb"), QStringLiteral("Nuovo*")}),
                  QString());
        testsupport::installVostek(folder, {});
    }

    QString fileInc(const QString& name) const { return dir.file(QStringLiteral("FileInc/") + name); }
    QByteArray logText() const { return dir.read(QStringLiteral("LogErr.txt")); }

    // The window loaded as the splash timer loads it after a normal start-up.
    MDIFormMain& loadMainWindow()
    {
        core::app().AppPath = dir.path();
        core::app().CellSize = 480;
        A_Main::MakeDbWorkingCopies();
        return MDIFormMain::Load();
    }

    // The process ended (by its exit, or killed without a word); a new one starts on the same
    // folder, with nothing of the earlier run but its files. Its boxes are answered by nextRun.
    void newProcess()
    {
        testsupport::resetProgram();
        shell::setExeDirForTests(dir.path());
        A_Main::setScreenDpiForTests([this] { return dpi; });
        A_Main::setEndProcessForTests([this](int code) { endedWith = code; });
        plclink::setServices(&link);
        endedWith.reset();
        nextRun.reset();
        nextRun.emplace();
    }

    // The start procedure with the splash window's timer tick in place of its modal wait.
    void startUp()
    {
        forms::setModalHookForTests([](QWidget& form) {
            if (auto* splash = qobject_cast<FormSplash*>(&form))
                splash->Timer1_Timer();
        });
        A_Main::Main();
    }

    // The model dialog answered as the user does: the model of this folder chosen, then OK.
    static void answerModelDialog(const QString& folder)
    {
        forms::setModalHookForTests([folder](QWidget& d) {
            auto& form = static_cast<FormNuovoPlc&>(d);
            for (size_t i = 0; i < form.Entries.size(); ++i)
                if (form.Entries[i].folder == folder)
                    form.ComboTipoPlc->setCurrentIndex(int(i));
            form.Command1_Click();
        });
    }

    // A detection of the project's model is held (mismatch: it found another model there).
    static void holdDetection(bool mismatch = false)
    {
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = core::settings().PlcType;
        d.DeviceDetected = true;
        d.DeviceIdPlc = int16_t(core::project().IdPlc + (mismatch ? 1 : 0));
        plclink::holdDetectedController();
    }

    // The text n in the given language, looked up as the program does.
    static QString text(int16_t n, int16_t language)
    {
        const int16_t kept = core::settings().LanguageIndex;
        core::settings().LanguageIndex = language;
        const QString t = Variabili_A::LangText(n);
        core::settings().LanguageIndex = kept;
        return t;
    }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
    FakeLink link;
    double dpi = 96.0;
    std::optional<int> endedWith;
    std::optional<dialogs::ScopedScriptedDialogs> nextRun;
};

} // namespace mainwintest
