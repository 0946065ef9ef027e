// The user's clicks while the line is busy, as the window system brings them: each is carried out
// once the exchange is over, unless its control was greyed meanwhile, in the order they were made,
// and none starts anything under a message box the exchange opened.
// In a program of its own: its cases mostly wait on a slow line (9600 bit/s, the backup's 2400).
#include "fixture.h"

#include "compiler/b_compiler.h"
#include "core/build_inputs.h"
#include "link/commonsmrx.h"
#include "link/formanalisidispositivo.h"
#include "link/formdatasave.h"
#include "platform/comm/inputhold.h"
#include "platform/dialogs/qtdialogs.h"
#include "platform/grid/flexgrid.h"
#include "tests/support/eventwait.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/simcontroller.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mainwintest {
namespace {

constexpr int kCom = 4;

using testsupport::until;

// Input while the line is busy, as the window system brings it: the pointer moves onto the
// toolbar's STOP, presses and releases while a request of a detection waits on a line at 9600
// bit/s, and moves away. The click is carried out once the detection is over, every time.
class BusyLineInput : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        plclink::setServices(nullptr); // the link's own detection
        core::settings().ComPortNumber = kCom;
        core::settings().PlcType = QStringLiteral("KR470A");
        C_File::SelectPlcModel();
        core::project().PlcChosen = true;
        core::project().BuildState = core::Built;
        core::recordBuild(core::currentBuildInputs());
        // Slow enough that every request waits on the line, and no slower: the cases repeat it.
        core::project().SerialSettings = QStringLiteral("9600,n,8,1");
        ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
        cfg.lineSpeed = 0; // at any speed: the backup's case sets its own
        sim.emplace(cfg, kCom);
        ASSERT_TRUE(sim->started());
        FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
        FormAnalisiDispositivo::timing().auxTimeoutMs = testsupport::kLoadedAnswerMs;
        FormAnalisiDispositivo::timing().quitMs = 10;
        main->showNormal();
        main->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        stop = main->ToolbarMDI->widgetForAction(main->ToolbarMDI->findChild<QAction*>(QStringLiteral("Stop")));
        ASSERT_NE(stop, nullptr);
        input.emplace(*main);
        input->moveTo(*main->ToolbarMDI, QPoint(main->ToolbarMDI->width() - 2, 2)); // on no button
        QCoreApplication::processEvents();
    }

    // Runs what once, inside the next request that waits on the line (its input held).
    void insideARequest(std::function<void()> what)
    {
        auto poll = std::make_shared<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, main, [poll, what = std::move(what)]() mutable {
            if (!comm::InputHold::active() || !what)
                return;
            poll->stop();
            std::exchange(what, nullptr)();
        });
        poll->start(1);
        pending = poll;
    }

    MDIFormMain* main = nullptr;
    std::optional<testsupport::SimulatedController> sim;
    QWidget* stop = nullptr;
    std::optional<testsupport::WindowInput> input;
    std::shared_ptr<QTimer> pending;
};

TEST_F(BusyLineInput, StopClickedDuringADetectionIsCarriedOutAfterIt)
{
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        (*sim)->setReg(2000, 1);
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); })) << "the last detection's window stays";
        plclink::detection() = plclink::DetectionResult{};
        bool clicked = false;
        insideARequest([&] {
            input->click(*stop);
            input->moveTo(*main->ToolbarMDI, QPoint(main->ToolbarMDI->width() - 2, 2));
            clicked = true;
        });

        plclink::services().detectDevice();

        ASSERT_TRUE(clicked) << "no request waited";
        ASSERT_TRUE(plclink::detection().DeviceDetected);
        EXPECT_EQ((*sim)->reg(2000), 1) << "nothing ran inside the detection";
        EXPECT_TRUE(until([this] { return (*sim)->reg(2000) == 0; })) << "the STOP was lost";
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
    }
}

TEST_F(BusyLineInput, StopClickedDuringADataTableRefreshIsCarriedOutAfterIt)
{
    holdDetection();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.SetOnLine();
    ASSERT_FALSE(tables.OfflineFlag);
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        (*sim)->setReg(2000, 1);
        bool clicked = false;
        insideARequest([&] {
            input->click(*stop);
            input->moveTo(*main->ToolbarMDI, QPoint(main->ToolbarMDI->width() - 2, 2));
            clicked = true;
        });
        EXPECT_TRUE(until([&] { return clicked && (*sim)->reg(2000) == 0; })) << (clicked ? "the STOP was lost" : "no read waited");
    }
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
    FormLeggiDatiPLC::Load().SetOffLine();
}

// A click on a greyed command of the memory backup window, made while a restore waits on the line,
// is no click the user could make: it is not carried out once the restore gives the commands back
// (one restore, no read after it). A click made on the button after the restore is.
TEST_F(BusyLineInput, AClickOnAGreyedBackupCommandDuringARestoreIsNotCarriedOut)
{
    FormLeggiDatiPLC::Load().SetOffLine(); // the data tables of the project's model, off-line
    main->DataSave_Click();
    ASSERT_TRUE(FormDataSave::IsLoaded()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    FormDataSave& form = FormDataSave::Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ComboSpeed->setCurrentText(QStringLiteral("2400 bps"));
    testsupport::WindowInput onForm(form);
    onForm.moveTo(form, QPoint(2, 2));
    plclink::DataPairs pairs;
    for (int16_t k = 0; k < 30; ++k)
        pairs.push_back({int16_t(4000 + k), int16_t(100 + k)});
    auto requests = [this](int function, int first = -1) {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == function && (first < 0 || e.first == first);
        return n;
    };

    const struct {
        const char* name;
        QPushButton* FormDataSave::*button;
    } cases[] = {{"Send to PLC", &FormDataSave::cmdSendPLC}, {"Read PLC", &FormDataSave::cmdLeggiPLC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* target = form.*c.button;
        form.BlockData = pairs;
        (*sim)->clearLog();
        bool clicked = false;
        insideARequest([&] {
            EXPECT_FALSE(target->isEnabled()) << "greyed while the line is busy";
            onForm.click(*target);
            onForm.moveTo(form, QPoint(2, 2));
            clicked = true;
        });

        form.cmdSendPLC_Click();

        ASSERT_TRUE(clicked) << "no request waited";
        EXPECT_TRUE(target->isEnabled());
        // A click carried out would start its transfer at once, within this wait.
        QTest::qWait(testsupport::kLoadedAnswerMs);
        EXPECT_EQ(requests(3, 0), 1) << "one restore";
        EXPECT_EQ(requests(16), 3);
        EXPECT_EQ(requests(4), 0) << "no read";
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    }

    (*sim)->clearLog();
    onForm.click(*form.cmdSendPLC);
    onForm.moveTo(form, QPoint(2, 2));
    EXPECT_TRUE(until([&] { return requests(16) == 3; })) << "the click made after the restore was lost";
    EXPECT_EQ(requests(3, 0), 1);
    FormDataSave::Unload();
}

// A double click on the project tree's connection, made while an on-line data table waits on a
// silent controller, is still queued when the table's read-failure box opens: it belongs to the
// window the box blocks and goes with the box, as any input for a blocked window; no detection
// starts under the box.
TEST_F(BusyLineInput, InputQueuedBeforeAMessageBoxStartsNothingUnderIt)
{
    holdDetection();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();
    QWidget* viewport = tree.TreeView1->viewport();
    const QPoint at = tree.TreeView1->visualItemRect(tree.TreeView1->topLevelItem(0)).center();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.SetOnLine();
    ASSERT_FALSE(tables.OfflineFlag);

    // The real box, answered by its default button a while after it opened.
    std::unique_ptr<dialogs::Dialogs> scriptedBoxes = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    QStringList boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->property("seen").isNull()) {
            if (box && box->property("seen").toInt() > 40)
                box->defaultButton()->click();
            else if (box)
                box->setProperty("seen", box->property("seen").toInt() + 1);
            return;
        }
        boxes << box->text();
        box->setProperty("seen", 1);
    });
    answer.start(5);

    (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    bool clicked = false;
    insideARequest([&] {
        input->moveTo(*viewport, at);
        input->press();
        input->release();
        input->press();
        input->release();
        clicked = true;
    });
    EXPECT_TRUE(until([&] { return !boxes.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
    (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
    (*sim)->clearLog();
    QTest::qWait(300);
    answer.stop();
    dialogs::exchange(std::move(scriptedBoxes));

    EXPECT_TRUE(clicked);
    EXPECT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(FormAnalisiDispositivo::IsLoaded()) << "a detection ran under the box";
    for (const ctlsim::LogEntry& e : (*sim)->log())
        EXPECT_NE(e.first, 0) << "the controller was asked for its identifier";
    FormLeggiDatiPLC::Load().SetOffLine();
}

// The monitor polls a controller on a paced line; the user clicks the toolbar's "Debug" switch
// while a poll waits, and within 50 ms clicks something the monitor greys. The switch's click is
// carried out every time, whatever click follows it, and so is the click behind it: the switch's
// click, made first, gave its control back.
class MonitorBusyLine : public ProgramFolder {
protected:
    static constexpr int kMonitorCom = 6;

    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        plclink::setServices(nullptr);
        core::settings().PlcType = QStringLiteral("KR470A");
        C_File::SelectPlcModel();
        core::InizializzaFoglioVariabili();
        core::settings().ComPortNumber = kMonitorCom;
        core::project().SerialSettings = QStringLiteral("9600,n,8,1");
        sim.emplace(testsupport::pacedConfig("KR470A"), kMonitorCom);
        ASSERT_TRUE(sim->started());
        testsupport::putSeparator(0, QStringLiteral("(Main)"));
        testsupport::putRow(1, QStringLiteral("VCC NA:I1 NC:I2 WIRE WIRE BOB:Q1"));
        testsupport::putRow(2, QStringLiteral("VCC NA:I3 WIRE WIRE WIRE BOB:M3"));
        holdDetection();
        plclink::DetectionResult& d = plclink::detection();
        d.DeviceRunsMainProgram = true;
        d.DetectedProgramName = QStringLiteral("PUMPS") + B_Compiler::ProgramChecksum();
        main->showNormal();
        main->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        debug = main->ToolbarMDI->widgetForAction(main->ToolbarButton(QStringLiteral("Debug")));
        stop = main->ToolbarMDI->widgetForAction(main->ToolbarButton(QStringLiteral("Stop")));
        ASSERT_NE(debug, nullptr);
        ASSERT_NE(stop, nullptr);
        input.emplace(*main);
        awayFromTheButtons();
        QCoreApplication::processEvents();
    }

    void awayFromTheButtons() { input->moveTo(*main->ToolbarMDI, QPoint(main->ToolbarMDI->width() - 2, 2)); }

    // The controller's log: Modbus requests of one function.
    std::vector<ctlsim::LogEntry> requests(int function)
    {
        std::vector<ctlsim::LogEntry> found;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == function)
                found.push_back(e);
        return found;
    }
    // The monitor reads input registers, and nothing else does.
    size_t polls() { return requests(4).size(); }

    // Monitoring started and polling, past the switch's 600 ms guard against a repeated click,
    // as the user's next click finds it.
    void startMonitoring()
    {
        main->TimerPressButton_Timer();
        main->ToolbarButton(QStringLiteral("Debug"))->trigger();
        ASSERT_TRUE(FormDebug::IsLoaded()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        FormDebug::instance()->SMRXDebug.setReplyTimeout(testsupport::kLoadedAnswerMs);
        main->TimerPressButton_Timer();
        (*sim)->clearLog();
        ASSERT_TRUE(until([this] { return polls() >= 3; })) << "the monitor does not poll";
    }

    // The switch clicked inside the next request of a poll; what follows queued gapMs later.
    void clickTheSwitchThen(int gapMs, std::function<void()> follows)
    {
        followUp = std::make_shared<QTimer>();
        followUp->setSingleShot(true);
        QObject::connect(followUp.get(), &QTimer::timeout, main, std::move(follows));
        auto poll = std::make_shared<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, main, [this, poll, gapMs, timer = followUp.get()] {
            if (!comm::InputHold::active() || !poll->isActive())
                return;
            poll->stop();
            input->click(*debug);
            timer->start(gapMs);
        });
        poll->start(1);
        pending = poll;
    }

    // Monitoring ended by the switch's click, and no poll after it.
    void expectTheMonitorStopped(const std::function<bool()>& clicked)
    {
        EXPECT_TRUE(until([&] { return clicked() && !FormDebug::IsLoaded(); }))
            << (clicked() ? "the switch's click was lost" : "no poll waited");
        EXPECT_EQ(main->DebugButtonValue(), 0);
        const size_t pollsAtTheEnd = polls();
        QTest::qWait(testsupport::kLoadedAnswerMs / 2);
        EXPECT_EQ(polls(), pollsAtTheEnd) << "the polling went on";
    }

    MDIFormMain* main = nullptr;
    std::optional<testsupport::SimulatedController> sim;
    QWidget* debug = nullptr;
    QWidget* stop = nullptr;
    std::optional<testsupport::WindowInput> input;
    std::shared_ptr<QTimer> pending;
    std::shared_ptr<QTimer> followUp;
};

TEST_F(MonitorBusyLine, TheSwitchClickedDuringAPollStopsTheMonitorAndTheGreyedStopBehindItFollows)
{
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        (*sim)->setReg(2000, 1);
        startMonitoring();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(stop->isEnabled()) << "greyed while the monitor runs";
        bool clicked = false;
        clickTheSwitchThen((run - 1) % 6 * 10, [&] {
            input->click(*stop);
            awayFromTheButtons();
            clicked = true;
        });

        expectTheMonitorStopped([&] { return clicked; });
        EXPECT_TRUE(until([this] { return (*sim)->reg(2000) == 0; })) << "the STOP was lost";
        const std::vector<ctlsim::LogEntry> polled = requests(4);
        const std::vector<ctlsim::LogEntry> stopped = requests(6);
        EXPECT_EQ(stopped.size(), 1u) << "one STOP";
        if (!stopped.empty()) {
            EXPECT_LT(polled.back().at, stopped.front().at) << "the STOP ran before the monitor ended";
        }
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        if (FormDebug::IsLoaded())
            FormDebug::Unload();
    }
}

TEST_F(MonitorBusyLine, TheSwitchClickedDuringAPollStopsTheMonitorAndTheTablesDoubleClickBehindItFollows)
{
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.SetOffLine(); // the tables of the project's model, off-line
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        startMonitoring();
        if (HasFatalFailure())
            return;
        QWidget* grid = tables.mfgPrinc.at(size_t(tables.CurrentTab))->viewport();
        ASSERT_TRUE(grid->isVisible());
        ASSERT_FALSE(grid->isEnabled()) << "greyed while the monitor runs";
        bool clicked = false;
        clickTheSwitchThen((run - 1) % 6 * 10, [&] {
            input->moveTo(*grid, QPoint(4, 4));
            input->press();
            input->release();
            input->press();
            input->release();
            awayFromTheButtons();
            clicked = true;
        });

        expectTheMonitorStopped([&] { return clicked; });
        EXPECT_TRUE(until([&] { return !tables.OfflineFlag; })) << "the double click was lost";
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        if (FormDebug::IsLoaded())
            FormDebug::Unload();
        tables.SetOffLine();
    }
}

} // namespace
} // namespace mainwintest
