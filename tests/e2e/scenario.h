#pragma once
// An engineer's day against simulated controllers: a sheet drawn by keys, saved and opened again,
// built with the cross tools, sent in boot mode, run and watched, its data tables read and
// written, exported and downloaded by Quentor, and the model's test program started. Everything
// goes through the programs' own windows and handlers over real (paced) serial lines; only the
// dialogs are answered from a script.
#include "platform/dialogs/dialogs.h"
#include "tests/support/programtest.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/tempdir.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class MDIFormMain;
class QWidget;

namespace e2e {

// The installed ctlsim as a user starts it: its own process, commands on its standard input,
// the terminal it reports mapped to a COM port of this process.
class Ctlsim {
public:
    // program: the ctlsim of the installation copy; arguments as on its command line.
    Ctlsim(const QString& program, const QStringList& arguments);
    ~Ctlsim();
    Ctlsim(const Ctlsim&) = delete;
    Ctlsim& operator=(const Ctlsim&) = delete;

    bool started() const { return !pty_.isEmpty(); }
    QString error() const { return error_; }
    QString pty() const { return pty_; }
    // Sends one command line and returns the lines it answered (empty on a time-out).
    QStringList command(const QString& line, int timeoutMs = 5000);
    // A register as the controller holds it ("get"); -1 when it does not answer.
    int get(int reg);
    // Ends it the way a user does (end of input) and waits: its memory file is then written.
    bool stop(int timeoutMs = 5000);

private:
    QProcess process_;
    QString pty_;
    QString error_;
    QByteArray pending_;
};

class Scenario : public testsupport::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The installation copy's folder, and a file in it.
    QString root() const { return root_.path(); }
    QString rootFile(const QString& relative) const { return root_.file(relative); }
    // A second scratch folder for the user's own files (projects, exports).
    QString work(const QString& name) const { return work_.file(name); }

    // Starts a ctlsim of the installation copy for the model, paced at its port's speed,
    // keeping its boot-mode memory in memoryFile, mapped to COM<com> of this process.
    std::unique_ptr<Ctlsim> startController(const QString& model, const QString& memoryFile, int com,
                                            const QStringList& more = {});

    // The main window started as Ladrix40 starts it from the installation copy.
    MDIFormMain& startLadrix();

    // A screenshot of a window under build/tests/screenshots/e2e/, the file name prefixed by the
    // step ("3-send-done.png"); the image, to look at what it shows.
    QImage shot(int step, QWidget& window, const QString& name);

    // The steps, in order; each leaves what the next one needs. Failures name the step.
    void stepDrawSheet();     // 1
    void stepSaveAndReopen(); // 2
    void stepBuildAndSend();  // 3
    void stepRunAndWatch();   // 4
    void stepDataTable();     // 5
    void stepExportAndQuentor(); // 6
    void stepTestProgram();   // 7

    dialogs::ScopedScriptedDialogs scripted;
    std::unique_ptr<Ctlsim> plc;     // the controller on COM1
    QString projectFile;             // the project as saved in step 2
    QString plcMemory;               // the memory file of the controller on COM1

private:
    testsupport::TempDir root_;
    testsupport::TempDir work_;
    std::optional<int> endedWith_;
};

} // namespace e2e
