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
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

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

// The modal windows a command opens, answered in order, each by what the user does in it.
class ModalWindows {
public:
    using Answer = std::function<void(QWidget&)>;
    ModalWindows();
    ~ModalWindows();
    ModalWindows(const ModalWindows&) = delete;
    ModalWindows& operator=(const ModalWindows&) = delete;

    // A window the test closes after the answer if the answer left it open.
    void expect(const char* className, Answer answer) { expected_.push_back({className, std::move(answer), std::nullopt}); }
    // A window the answer (or the window itself) must close, as a modal loop waits for it.
    void expectClosedWithin(const char* className, int ms, Answer answer)
    {
        expected_.push_back({className, std::move(answer), ms});
    }
    // What opened that nobody expected, and what was expected that did not open.
    QStringList unexpected() const { return unexpected_; }
    QStringList pending() const;

private:
    struct Expected {
        const char* className;
        Answer answer;
        std::optional<int> closedWithinMs;
    };
    void next(QWidget& w);

    std::deque<Expected> expected_;
    QStringList unexpected_;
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
    // The code the program ended with, if it ended.
    std::optional<int> endedWith() const { return endedWith_; }
    // After the program ended: a new process on the same installation copy, with nothing of the
    // last one but its files; the dialogs answered from a new script.
    void newProcess();
    // The scripted dialogs of the running process.
    dialogs::ScriptedDialogs& boxes() { return nextRun_ ? **nextRun_ : *scripted; }

    // Where the controller's memory file differs from the image of the last send, padded with
    // 0xFF to its last frame as the controller keeps it; empty when it holds that image.
    std::string memoryDiffersFromSentImage();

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

    // The README's "Try it without a controller", step by step as it is written.
    void readmeStart();           // the simulator, Ladrix40, the switch to English, the new start
    void readmePortAndProject();  // 1
    void readmeDrawRung();        // 2
    void readmeCompileAndSend();  // 3
    void readmeRunWatchAndStop(); // 4

    dialogs::ScopedScriptedDialogs scripted;
    std::unique_ptr<Ctlsim> plc;     // the controller on COM1
    QString projectFile;             // the project as saved in step 2
    QString plcMemory;               // the memory file of the controller on COM1

private:
    void installProgramHooks();

    testsupport::TempDir root_;
    testsupport::TempDir work_;
    std::optional<int> endedWith_;
    std::optional<dialogs::ScopedScriptedDialogs> nextRun_;
};

} // namespace e2e
