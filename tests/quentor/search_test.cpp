// The search for the file's controller over simulated controllers on pseudo-terminals, paced at
// the speed being tried; all thirty port numbers are mapped, the unused ones to paths that do
// not exist.
#include "quentor/search.h"
#include "tests/quentor/quentortest.h"
#include "platform/smrx/rtu.h"
#include "platform/smrx/smrx.h"
#include "tests/support/simcontroller.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <chrono>
#include <optional>
#include <gtest/gtest.h>

using namespace quentor;
using testsupport::SimulatedController;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

ctlsim::Config paced(const char* model)
{
    return testsupport::pacedConfig(model);
}

// The registers read, in order, from the simulator's log.
std::vector<int> registersRead(const SimulatedController& sim)
{
    std::vector<int> out;
    for (const ctlsim::LogEntry& e : const_cast<SimulatedController&>(sim)->log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus)
            out.push_back(e.first);
    return out;
}

std::vector<int> speedsRead(const SimulatedController& sim)
{
    std::vector<int> out;
    for (const ctlsim::LogEntry& e : const_cast<SimulatedController&>(sim)->log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus)
            out.push_back(e.lineSpeed);
    return out;
}

class QuentorSearch : public quentortest::WindowTest {
protected:
    QuentorSearch()
    {
        for (int n = 1; n <= kHighestComPort; ++n)
            qputenv(name(n).constData(), dir.file(QStringLiteral("no-such-tty%1").arg(n)).toLocal8Bit());
    }
    ~QuentorSearch() override
    {
        for (int n = 1; n <= kHighestComPort; ++n)
            qunsetenv(name(n).constData());
    }
    static QByteArray name(int n) { return QStringLiteral("LADRIX_COM%1").arg(n).toLatin1(); }

    FormMain& loadWith(const QByteArray& file)
    {
        FormMain& form = load();
        process(form, QStringLiteral("plant.lxbin"), file);
        EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
        return form;
    }

    // The download command, timed; the boxes it shows answered OK.
    qint64 download(FormMain& form, int boxes)
    {
        for (int i = 0; i < boxes; ++i)
            dialogs->answerMsgBox(dialogs::vbOK);
        QElapsedTimer timer;
        timer.start();
        form.TastoScaricaFile_Click();
        const qint64 ms = timer.elapsed();
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
        EXPECT_TRUE(dialogs->unexpected().empty());
        EXPECT_FALSE(form.hourglass());
        EXPECT_TRUE(form.TastoScaricaFile->isEnabled());
        EXPECT_TRUE(form.TastoApriFile->isEnabled());
        return ms;
    }

    static void expectFoundLayout(FormMain& form)
    {
        EXPECT_EQ(form.Height(), 5200);
        EXPECT_TRUE(form.FrameSeriale->isHidden());
        EXPECT_TRUE(form.TastoInvia->isHidden());
        EXPECT_FALSE(form.TastoInvia->isEnabled());
        EXPECT_TRUE(form.ComboCom->Locked());
        EXPECT_TRUE(form.ComboBaud->Locked());
    }

    static void expectFailedLayout(FormMain& form)
    {
        EXPECT_EQ(form.Height(), 6600);
        EXPECT_FALSE(form.FrameSeriale->isHidden());
        EXPECT_FALSE(form.TastoInvia->isHidden());
        EXPECT_TRUE(form.TastoInvia->isEnabled());
        EXPECT_FALSE(form.ComboCom->Locked());
        EXPECT_FALSE(form.ComboBaud->Locked());
    }

    QStringList manualSteps() const
    {
        return {QStringLiteral("Follow this sequence:"), QStringLiteral("1. Switch-off the PLC/panel"),
                QStringLiteral("2. Select correct 'Serial port' and 'Connecting baudrate'"),
                QStringLiteral("3. Press 'OK' button and then press 'Manual firmware upgrade' button")};
    }
};

TEST_F(QuentorSearch, TheFilesModelBehindAnotherModel)
{
    SimulatedController other(paced("KR480x1"), 2);
    SimulatedController wanted(paced("KR470A"), 5);
    const int otherIdle = other.terminalDescriptors(), wantedIdle = wanted.terminalDescriptors();
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    const qint64 ms = download(form, 0);
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
    EXPECT_EQ(loaderOpened, 1);
    EXPECT_TRUE(modulo1().DeviceFound);
    EXPECT_EQ(modulo1().ComPort, 5);
    EXPECT_EQ(modulo1().FoundPort, 5);
    EXPECT_EQ(modulo1().LoaderSpeedIndex, 8);
    EXPECT_EQ(form.ComboCom->currentText(), QStringLiteral("COM5"));
    EXPECT_EQ(form.ComboCom->count(), 2);
    EXPECT_EQ(form.ComboBaud->currentText(), QStringLiteral("19200"));
    expectFoundLayout(form);
    // The other model answers at both speeds; the file's at the first.
    EXPECT_EQ(speedsRead(other), (std::vector<int>{19200, 57600}));
    EXPECT_EQ(speedsRead(wanted), (std::vector<int>{19200}));
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(other.terminalDescriptors(), otherIdle);
    EXPECT_EQ(wanted.terminalDescriptors(), wantedIdle);
}

// Ports that fail: a path that is no serial line (a plain file, a folder) is not listed; a port
// that was listed and is gone when the search opens it counts as silent. The search goes on to the
// controller behind them.
TEST_F(QuentorSearch, PortsThatFailCountAsSilent)
{
    qputenv("LADRIX_COM1", put(QStringLiteral("plain"), QByteArray(64, 'x')).toLocal8Bit());
    qputenv("LADRIX_COM2", dir.path().toLocal8Bit());
    SimulatedController unplugged(paced("KR470A"), 3);
    SimulatedController wanted(paced("KR470A"), 4);
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    const auto select = form.search().selectEntry;
    form.search().selectEntry = [&](int index) {
        if (form.search().ports().at(index) == 3)
            unplugged->stop(); // the adapter pulled out after the scan
        select(index);
    };
    download(form, 0);
    EXPECT_EQ(form.ComboCom->count(), 2);
    EXPECT_EQ(loaderOpened, 1);
    EXPECT_EQ(modulo1().FoundPort, 4);
    EXPECT_FALSE(modulo1().OtherDevice);
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
}

TEST_F(QuentorSearch, FailedSearches)
{
    struct Case {
        const char* what;
        const char* model;
        bool silent;
        QString message;
        qint64 atLeastMs, belowMs;
    } const cases[] = {
        // Two answered reads: well below the 1200 ms that waiting out their sends would take.
        {"only another model", "RCQ900", false, QStringLiteral("Other device detect on comm port!"), 0, 1000},
        // Three sends of 200 ms at each of the two speeds; sends waited 1000 ms would take 6 s.
        {"silence", "KR470A", true, QStringLiteral("No device detect on comm port!"), 1150, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshProgram();
        dialogs::ScopedScriptedDialogs boxes;
        ctlsim::Config cfg = paced(c.model);
        if (c.silent)
            cfg.faults.silence = -1;
        SimulatedController sim(cfg, 3);
        const int idle = sim.terminalDescriptors();
        FormMain& form = load();
        boxes->answerFile(put(QStringLiteral("plant.lxbin"), quentortest::controllerFile(2, 11)));
        form.TastoApriFile_Click();
        boxes->answerMsgBox(dialogs::vbOK);
        boxes->answerMsgBox(dialogs::vbOK);
        QElapsedTimer timer;
        timer.start();
        form.TastoScaricaFile_Click();
        const qint64 ms = timer.elapsed();
        const QStringList prompts = boxes->msgBoxPrompts();
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_EQ(prompts[0], c.message);
        EXPECT_EQ(prompts[1], manualSteps().join(QStringLiteral("\r\n")));
        EXPECT_EQ(boxes->calls()[boxes->calls().size() - 2].buttons, int(dialogs::vbExclamation));
        EXPECT_EQ(boxes->calls().back().buttons, int(dialogs::vbInformation));
        EXPECT_EQ(loaderOpened, 0);
        EXPECT_FALSE(modulo1().DeviceFound);
        EXPECT_EQ(modulo1().ComPort, 3);
        EXPECT_EQ(modulo1().LoaderSpeedIndex, 8);
        EXPECT_EQ(form.ComboBaud->currentText(), QStringLiteral("19200"));
        expectFailedLayout(form);
        EXPECT_GE(ms, c.atLeastMs);
        EXPECT_LT(ms, c.belowMs);
        EXPECT_EQ(registersRead(sim).size(), c.silent ? 6u : 2u);
        EXPECT_EQ(sim.terminalDescriptors(), idle);
    }
}

// A controller that speaks only at the speed the file names: found by the second read, and the
// loader opens at that speed.
TEST_F(QuentorSearch, AnswerOnlyAtTheFilesSpeed)
{
    ctlsim::Config cfg = paced("KR470A");
    cfg.lineSpeed = 57600;
    SimulatedController sim(cfg, 4);
    const int idle = sim.terminalDescriptors();
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    const qint64 ms = download(form, 0);
    EXPECT_EQ(loaderOpened, 1);
    EXPECT_TRUE(modulo1().DeviceFound);
    EXPECT_EQ(modulo1().LoaderSpeedIndex, 11);
    EXPECT_EQ(form.ComboBaud->currentText(), QStringLiteral("57600"));
    EXPECT_GE(ms, 550);
    EXPECT_EQ(sim.terminalDescriptors(), idle);

    // The next command checks the remembered port at that speed, once.
    sim->clearLog();
    download(form, 0);
    EXPECT_EQ(loaderOpened, 2);
    EXPECT_EQ(speedsRead(sim), (std::vector<int>{57600}));
}

TEST_F(QuentorSearch, MT560CableAndExpansion)
{
    struct Case {
        const char* what;
        bool fastCable, expansion, refused;
        int wantCable, wantMode;
    } const cases[] = {
        {"fast cable and expansion", true, true, false, 1, 22},
        {"fast cable only", true, false, false, 1, 17},
        {"expansion only", false, true, false, 0, 22},
        {"neither", false, false, false, 0, 17},
        {"registers 8 and 15 refused", true, true, true, 0, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshProgram();
        dialogs::ScopedScriptedDialogs boxes;
        ctlsim::Config cfg = paced("MT560");
        cfg.fastCable = c.fastCable;
        cfg.expansion = c.expansion;
        if (c.refused)
            cfg.faults.registerExceptions = {{8, 2}, {15, 2}};
        SimulatedController sim(cfg, 9);
        const int idle = sim.terminalDescriptors();
        FormMain& form = load();
        boxes->answerFile(put(QStringLiteral("panel.lxbin"), quentortest::mt560File()));
        form.TastoApriFile_Click();
        EXPECT_EQ(modulo1().LoadMode, 22);
        form.TastoScaricaFile_Click();
        EXPECT_TRUE(boxes->msgBoxPrompts().isEmpty());
        EXPECT_EQ(loaderOpened, 1);
        EXPECT_EQ(modulo1().ComPort, 9);
        EXPECT_EQ(modulo1().LoaderSpeedIndex, 11);
        EXPECT_EQ(modulo1().FastCable, c.wantCable);
        EXPECT_EQ(modulo1().LoadMode, c.wantMode);
        const std::vector<int> regs = registersRead(sim);
        ASSERT_FALSE(regs.empty());
        EXPECT_EQ(regs.front(), 0);
        EXPECT_EQ(std::count(regs.begin(), regs.end(), 8), c.refused ? 3 : 1);
        EXPECT_EQ(std::count(regs.begin(), regs.end(), 15), c.refused ? 3 : 1);
        EXPECT_EQ(sim.terminalDescriptors(), idle);
    }
}

// A controller in its boot software sets bit 15 of register 0: still the file's controller, for
// the search and for the check before the manual upgrade.
TEST_F(QuentorSearch, AControllerInItsBootSoftwareIsTheFilesController)
{
    ctlsim::Config cfg = paced("MT560");
    cfg.bootSoftware = true;
    SimulatedController sim(cfg, 6);
    FormMain& form = loadWith(quentortest::mt560File());
    download(form, 0);
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
    EXPECT_EQ(loaderOpened, 1);
    EXPECT_TRUE(modulo1().DeviceFound);
    EXPECT_EQ(modulo1().FoundPort, 6);

    dialogs->answerMsgBox(dialogs::vbOK);
    form.TastoInvia_Click();
    EXPECT_EQ(dialogs->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(dialogs->msgBoxPrompts().back().startsWith(QStringLiteral("Follow this sequence:")));
    EXPECT_EQ(loaderOpened, 2);
}

// A new file for the same panel: the quick check at the remembered port reads the cable and the
// expansion again, so the loader does not send with the new file's start values.
TEST_F(QuentorSearch, SecondCommandWithANewFile)
{
    ctlsim::Config cfg = paced("MT560");
    cfg.fastCable = true;
    cfg.expansion = false;
    SimulatedController sim(cfg, 6);
    const int idle = sim.terminalDescriptors();
    FormMain& form = loadWith(quentortest::mt560File());
    download(form, 0);
    ASSERT_EQ(modulo1().FastCable, 1);
    ASSERT_EQ(modulo1().LoadMode, 17);

    process(form, QStringLiteral("plant2.lxbin"), quentortest::mt560File(0));
    EXPECT_EQ(modulo1().FastCable, 0);
    EXPECT_EQ(modulo1().LoadMode, 22);
    sim->clearLog();
    download(form, 0);
    EXPECT_EQ(loaderOpened, 2);
    EXPECT_EQ(registersRead(sim), (std::vector<int>{0, 8, 15}));
    EXPECT_EQ(modulo1().FastCable, 1);
    EXPECT_EQ(modulo1().LoadMode, 17);
    EXPECT_EQ(sim.terminalDescriptors(), idle);
}

TEST_F(QuentorSearch, NoSerialPort)
{
    FormMain& form = loadWith(quentortest::controllerFile());
    download(form, 1);
    EXPECT_EQ(dialogs->msgBoxPrompts(), QStringList{QStringLiteral("No serial port available!")});
    EXPECT_EQ(modulo1().PortCount, 0);
    EXPECT_EQ(form.ComboCom->count(), 0);
    EXPECT_EQ(loaderOpened, 0);
    EXPECT_EQ(form.Height(), 5200);
    EXPECT_TRUE(form.FrameSeriale->isHidden());
}

// The manual upgrade after a failed search: a controller of another model on the chosen port
// keeps the loader shut; a silent one (switched off, as the steps say) lets it open, at the
// speed chosen in the list.
TEST_F(QuentorSearch, ManualUpgrade)
{
    SimulatedController other(paced("RCQ900"), 3);
    ctlsim::Config off = paced("KR470A");
    off.faults.silence = -1;
    SimulatedController silent(off, 8);
    const int otherIdle = other.terminalDescriptors(), silentIdle = silent.terminalDescriptors();
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    download(form, 2);
    ASSERT_EQ(form.ComboCom->currentText(), QStringLiteral("COM3"));

    dialogs->answerMsgBox(dialogs::vbOK);
    form.TastoInvia_Click();
    EXPECT_EQ(dialogs->msgBoxPrompts().back(), QStringLiteral("Other device detect on comm port!"));
    EXPECT_EQ(loaderOpened, 0);

    form.ComboCom->setCurrentIndex(1);
    EXPECT_EQ(modulo1().ComPort, 8);
    form.ComboBaud->setCurrentIndex(7);
    form.ComboBaud_Click();
    EXPECT_EQ(modulo1().LoaderSpeedIndex, 7);
    silent->clearLog();
    dialogs->answerMsgBox(dialogs::vbOK);
    form.TastoInvia_Click();
    EXPECT_EQ(dialogs->msgBoxPrompts().back(),
              QStringLiteral("Follow this sequence:\r\n1. Press 'OK' button to continue\r\n"
                             "2. During 'Connection...' sequence switch-on the PLC/panel"));
    EXPECT_EQ(loaderOpened, 1);
    EXPECT_EQ(speedsRead(silent), (std::vector<int>{9600, 9600, 9600}));
    EXPECT_EQ(other.terminalDescriptors(), otherIdle);
    EXPECT_EQ(silent.terminalDescriptors(), silentIdle);
}

// Closing the window while the search waits on a silent port ends the search at once, shows no
// box, leaves no port open, and then closes the window.
TEST_F(QuentorSearch, ClosingTheWindowEndsTheSearch)
{
    ctlsim::Config off = paced("KR470A");
    off.faults.silence = -1;
    SimulatedController sim(off, 3);
    const int idle = sim.terminalDescriptors();
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    QElapsedTimer sinceClose;
    QTimer::singleShot(100, &form, [&form, &sinceClose] {
        sinceClose.start();
        form.close();
    });
    form.TastoScaricaFile_Click();
    ASSERT_TRUE(sinceClose.isValid());
    // Soon after the close, not at the end of the read it cuts short (three sends of 200 ms),
    // with room for a loaded machine.
    EXPECT_LT(sinceClose.elapsed(), 500);
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
    EXPECT_EQ(loaderOpened, 0);
    EXPECT_FALSE(FormMain::IsLoaded());
    EXPECT_EQ(sim.terminalDescriptors(), idle);
    EXPECT_LE(registersRead(sim).size(), 2u);
}

// Closed during a search, the program ends once the search has stopped, with exit code 0.
TEST_F(QuentorSearch, ClosedDuringASearchTheProgramEndsOnceItStopped)
{
    ctlsim::Config off = paced("KR470A");
    off.faults.silence = -1;
    SimulatedController sim(off, 3);
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    FormMain::Show();
    bool searching = false;
    const int code = quentortest::runProgramLoop([&form, &searching] {
        QTimer::singleShot(100, &form, [&form, &searching] {
            searching = !form.TastoScaricaFile->isEnabled();
            form.windowHandle()->close();
        });
        form.TastoScaricaFile_Click();
    });
    EXPECT_TRUE(searching) << "the close came after the search";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(FormMain::IsLoaded());
    EXPECT_TRUE(dialogs->msgBoxPrompts().isEmpty());
    EXPECT_EQ(loaderOpened, 0);
}

TEST_F(QuentorSearch, FailedSearchScreenshots)
{
    SimulatedController other(paced("RCQ900"), 3);
    FormMain& form = loadWith(quentortest::controllerFile(2, 11));
    download(form, 2);
    struct Shot {
        const char* name;
        int language;
        const char* frame;
        const char* port;
        const char* speed;
        const char* manual;
    } const shots[] = {
        {"quentor_search_failed_en.png", 0, "Serial port setup", "Serial port:", "Connecting baudrate:",
         "           Manual           firmware upgrade"},
        {"quentor_search_failed_it.png", 1, "Impostazione porta seriale", "Porta seriale:", "Baudrate connessione:",
         "Aggiornamento firmware manuale"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        form.Flag_Click(s.language);
        screenshot(form, QLatin1String(s.name));
        expectFailedLayout(form);
        EXPECT_EQ(form.FrameSeriale->title(), QLatin1String(s.frame));
        EXPECT_EQ(form.LabelCom->text(), QLatin1String(s.port));
        EXPECT_EQ(form.LabelBaud->text(), QLatin1String(s.speed));
        EXPECT_EQ(form.TastoInvia->Caption(), QLatin1String(s.manual));
        EXPECT_EQ(form.ComboCom->currentText(), QStringLiteral("COM3"));
        EXPECT_EQ(form.ComboBaud->currentText(), QStringLiteral("19200"));
    }
}

// One read: the request on the line, the reply's value, and a reply that never passes its CRC.
TEST_F(QuentorSearch, OneRegisterRead)
{
    struct Case {
        const char* what;
        bool bootSoftware;
        bool corrupt;
        std::optional<int16_t> value;
        QByteArray reply;
    } const cases[] = {
        {"MT560", false, false, int16_t(41), hex("FF0302002950 4E")},
        {"MT560 in its boot software", true, false, int16_t(0x8029), QByteArray()},
        {"every reply with a bad CRC", false, true, std::nullopt, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctlsim::Config cfg = paced("MT560");
        cfg.bootSoftware = c.bootSoftware;
        if (c.corrupt)
            cfg.faults.corruptCrc = -1;
        SimulatedController sim(cfg, 11);
        const int idle = sim.terminalDescriptors();
        PortSearch search;
        search.Com.setCommPort(11);
        search.Com.setSettings(QStringLiteral("19200,N,8,1"));
        search.Com.setInputMode(comm::MSComm::comInputModeBinary);
        search.Com.setPortOpen(true);
        QElapsedTimer timer;
        timer.start();
        const std::optional<int16_t> value = search.LeggiWord(0);
        const qint64 ms = timer.elapsed();
        search.Com.setPortOpen(false);
        EXPECT_EQ(sim.terminalDescriptors(), idle);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(modulo1().ReplyValid, c.value.has_value());
        const std::vector<QByteArray> requests = sim->requestLog();
        ASSERT_EQ(requests.size(), c.corrupt ? 3u : 1u);
        for (const QByteArray& r : requests)
            EXPECT_EQ(r.toHex(' '), hex("FF0300000001 91D4").toHex(' '));
        if (!c.reply.isEmpty()) {
            EXPECT_EQ(sim->log().back().reply.toHex(' '), c.reply.toHex(' '));
        }
        // Corrupt replies use up the sends as fast as they come, without waiting out the 200 ms.
        EXPECT_LT(ms, 400);
    }
}

// RTU frames are told apart by silence: every read the search sends keeps 3.5 character times
// (and at least 1.75 ms) after what the line carried before it: the reply to the read before it,
// valid or with a bad check value (then the read is sent again), or its own request that got no
// answer. Judged by the program's own times, when it took a reply's bytes and when it handed a
// request over: a loaded terminal can hand the controller two frames as one.
TEST_F(QuentorSearch, EveryReadKeepsTheFrameGapAfterTheLineFellQuiet)
{
    using namespace std::chrono;
    struct Case {
        const char* what;
        const char* settings;
        int faultyReplies; // -1 every one
        bool silent;
        int reads;
    } const cases[] = {
        {"valid replies at 19200", "19200,N,8,1", 0, false, 6},
        {"valid replies at 57600", "57600,N,8,1", 0, false, 6},
        {"bad check values at 19200", "19200,N,8,1", -1, false, 2},
        {"bad check values at 57600", "57600,N,8,1", -1, false, 2},
        {"no answer at 19200", "19200,N,8,1", 0, true, 1},
    };
    struct Handed {
        steady_clock::time_point at;
        qsizetype bytes;
        bool sent; // else taken from the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctlsim::Config cfg = paced("MT560");
        cfg.faults.corruptCrc = c.faultyReplies;
        if (c.silent)
            cfg.faults.silence = -1;
        SimulatedController sim(cfg, 11);
        std::vector<Handed> line;
        comm::onInputForTests([&line](const QByteArray& b) { line.push_back({steady_clock::now(), b.size(), false}); });
        comm::onOutputForTests([&line](const QByteArray& b) { line.push_back({steady_clock::now(), b.size(), true}); });
        const auto unhook = qScopeGuard([] {
            comm::onInputForTests({});
            comm::onOutputForTests({});
        });
        PortSearch search;
        search.Com.setCommPort(11);
        search.Com.setSettings(QString::fromLatin1(c.settings));
        search.Com.setInputMode(comm::MSComm::comInputModeBinary);
        search.Com.setPortOpen(true);
        for (int i = 0; i < c.reads; ++i)
            search.LeggiWord(0);
        search.Com.setPortOpen(false);

        const int64_t charUs = smrx::lineCharTimeUs(QString::fromLatin1(c.settings));
        const nanoseconds gap = microseconds(smrx::frameGapUs(charUs));
        nanoseconds quietest = hours(1);
        int requests = 0;
        int afterReply = 0;
        int afterOwnRequest = 0;
        std::optional<Handed> last;
        for (const Handed& h : line) {
            if (h.sent) {
                ++requests;
                if (last) {
                    // A request with no answer is on the wire for its own length.
                    const steady_clock::time_point quiet = last->sent ? last->at + microseconds(charUs * last->bytes) : last->at;
                    ++(last->sent ? afterOwnRequest : afterReply);
                    quietest = std::min<nanoseconds>(quietest, h.at - quiet);
                }
            }
            last = h;
        }
        const int expected = c.reads * (c.faultyReplies != 0 || c.silent ? kReadSends : 1);
        ASSERT_EQ(requests, expected);
        // What each gap was judged after: the probe heard the replies.
        EXPECT_EQ(afterReply, c.silent ? 0 : expected - 1);
        EXPECT_EQ(afterOwnRequest, c.silent ? expected - 1 : 0);
        EXPECT_GE(quietest, gap) << "quietest " << duration<double, std::milli>(quietest).count() << " ms";
    }
}

TEST(QuentorSpeedTable, SettingsByIndex)
{
    modulo1().ComSettings = QStringLiteral("kept");
    for (int16_t bad : {int16_t(12), int16_t(-1)}) {
        EXPECT_FALSE(TrovaImpostazioneSeriale(bad));
        EXPECT_EQ(modulo1().ComSettings, QStringLiteral("kept"));
    }
    const std::pair<int16_t, const char*> cases[] = {{0, "110,N,8,1"}, {8, "19200,N,8,1"}, {11, "57600,N,8,1"}};
    for (const auto& [index, settings] : cases) {
        EXPECT_TRUE(TrovaImpostazioneSeriale(index));
        EXPECT_EQ(modulo1().ComSettings, QLatin1String(settings));
    }
    testsupport::resetProgram();
}

} // namespace
