// The monitor against the simulated controller: what a tick reads and shows, and what it does
// when the line goes silent, garbles its replies or disappears.
#include "tests/monitor/monitortest.h"
#include "tests/support/simcontroller.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

using namespace monitortest;

namespace {

class CtlsimMonitorTest : public MonitorTest {
protected:
    static constexpr int kAnswering = 1000;
    static constexpr int kSilent = 40; // six of them pass quickly
    void SetUp() override
    {
        MonitorTest::SetUp();
        ASSERT_TRUE(sim.started());
        startFor(QStringLiteral("KR480x1"));
        form->setRegisterReader(nullptr); // its own master on the simulator's line
        form->SMRXDebug.setCommPort(static_cast<int16_t>(sim.comPort()));
        form->SMRXDebug.setSettings(QStringLiteral("19200,n,8,1"));
        // Long enough for a loaded machine; the tests of a silent line shorten it.
        form->SMRXDebug.setReplyTimeout(kAnswering);
        form->SMRXDebug.setPortOpen(true);
        ASSERT_TRUE(form->SMRXDebug.PortOpen());

        testsupport::putSeparator(0, QStringLiteral("(Main)"));
        testsupport::putRow(1, QStringLiteral("VCC NA:I1 NA:I20 WIRE WIRE BOB:Q1"));
        testsupport::putRow(2, QStringLiteral("VCC WIRE WIRE WIRE WIRE BOB:M3"));
        putCompare(2, 1, 1, 3, 2, 0, 100);
        putBitContact(2, 2, 1, 10, 3);
        putBitContact(2, 3, 0, 1, 0);
        putBlock(2, 5, QStringLiteral("MOV"), 12, 4, QStringLiteral("PMV4=VW3"));
        B_Compiler::NumberNodes();
        rebuildVarTable();
        drawPage();
    }

    // Plan reads, constants aside.
    int planReads() const
    {
        int n = static_cast<int>(form->FlagRegisters.size() + form->NodeRegisters.size());
        for (const auto* groups : {&form->BitContactGroups, &form->IfGroups, &form->BlockGroups})
            for (const monitor::RegisterGroup& g : *groups)
                n += g.Register >= 0 ? 1 : 0;
        return n;
    }
    int requests() { return sim->stats().requests; }

    testsupport::SimulatedController sim{testsupport::pacedConfig("KR480x1")};
};

TEST_F(CtlsimMonitorTest, ATickReadsEachPlannedRegisterOnceAndShowsWhatItFound)
{
    sim->setReg(101, 0x0008);  // I20
    sim->setReg(500, 0x0002);  // node 1; node 0, the rail, always
    sim->setReg(3003, 250);
    sim->setReg(3010, 0x0008);
    sim->setReg(7004, 0x0001);
    sim->setReg(7005, 0x0002);
    const int before = requests();
    form->TimerDebug_Timer();
    EXPECT_EQ(requests() - before, planReads() + 1); // and the identifier, before the first
    EXPECT_EQ(planReads(), 7); // I words 100 and 101, Q word 150, node word 500, VW3, VW10, PMV4
    EXPECT_FALSE(form->LinkLost());

    std::vector<int32_t> expected{1 * 18 + 2};          // I20
    for (const monitor::NodeItem& n : form->NodeItems)  // the nodes the word holds
        if (n.Node == 0 || n.Node == 1)
            expected.insert(expected.end(), n.Cells.begin(), n.Cells.end());
    expected.push_back(2 * 18 + 2);                     // bit 3 of VW10
    expected.push_back(2 * 18 + 3);                     // bit 0 of the constant 1
    expected.push_back(2 * 18 + 1);                     // 250 > 100
    EXPECT_EQ(form->ActiveCells, expected);
    EXPECT_EQ(view.captions[2 * 18 + 1], QStringLiteral(" 250 >  100"));
    EXPECT_EQ(view.captions[2 * 18 + 5], QStringLiteral("MOVPMV4= 65538)"));
}

TEST_F(CtlsimMonitorTest, ASilentLineLosesTheLinkUntilItAnswersAgain)
{
    form->TimerDebug_Timer();
    const std::vector<int32_t> active = form->ActiveCells;
    const auto captions = view.captions;
    sim->setReg(3003, 999);
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    form->SMRXDebug.setReplyTimeout(kSilent);
    const int before = requests();
    form->TimerDebug_Timer();
    EXPECT_LE(requests() - before, 6); // six attempts at most, then the tick ends
    EXPECT_EQ(form->ActiveCells, active);
    EXPECT_EQ(view.captions, captions);
    EXPECT_EQ(view.lostText, Variabili_A::LangText(771));

    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
    form->SMRXDebug.setReplyTimeout(kAnswering);
    form->TimerDebug_Timer();
    EXPECT_TRUE(view.lostText.isEmpty());
    EXPECT_EQ(form->LinkErrorCount, 0);
    EXPECT_EQ(view.captions[2 * 18 + 1], QStringLiteral(" 999 >  100"));
}

TEST_F(CtlsimMonitorTest, ABrokenLineKeepsMonitoringUnderTheBannerUntilItAnswersAgain)
{
    struct Case {
        const char* name;
        std::function<void(ctlsim::Faults&)> breakLine;
        int16_t text;
        int seconds; // how long the line stays broken, at the program's own reply time-out
    };
    const Case cases[] = {
        {"bad CRC on every reply", [](ctlsim::Faults& f) { f.corruptCrc = -1; }, 774, 2},
        {"exception replies", [](ctlsim::Faults& f) { f.exceptionCount = -1; f.exceptionCode = 4; }, 763, 3},
        {"silence", [](ctlsim::Faults& f) { f.silence = -1; }, 771, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answered reads wait with a loaded machine's margin, the broken line's at 150 ms.
        form->SMRXDebug.setReplyTimeout(kAnswering);
        form->TimerDebug_Timer();
        ASSERT_FALSE(form->LinkLost());
        const std::vector<int32_t> live = form->ActiveCells;
        form->SMRXDebug.setReplyTimeout(150);
        sim->changeFaults(c.breakLine);
        QElapsedTimer broken;
        broken.start();
        int ticks = 0;
        while (broken.elapsed() < c.seconds * 1000) {
            form->TimerDebug_Timer();
            afterTick();
            ++ticks;
            ASSERT_TRUE(form->TimerDebug.Enabled()) << "tick " << ticks;
            ASSERT_TRUE(FormDebug::IsLoaded());
        }
        EXPECT_GT(ticks, 1);
        EXPECT_TRUE(form->LinkLost());
        EXPECT_EQ(view.lostText, Variabili_A::LangText(c.text));
        EXPECT_EQ(form->ActiveCells, live);
        EXPECT_EQ(ui.releases, 0);

        sim->changeFaults([](ctlsim::Faults& f) { f = ctlsim::Faults{}; });
        sim->setReg(3003, 42);
        form->SMRXDebug.setReplyTimeout(kAnswering);
        form->TimerDebug_Timer();
        EXPECT_FALSE(form->LinkLost());
        EXPECT_TRUE(view.lostText.isEmpty());
        EXPECT_EQ(view.captions[2 * 18 + 1], QStringLiteral(" 42 >  100"));
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(CtlsimMonitorTest, EventsWhileAReadWaitsChangeNothingTheTickHolds)
{
    // The first request goes unanswered, so the read waits and the window's events run.
    form->SMRXDebug.setReplyTimeout(kAnswering); // the retry is answered
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 1; });
    QTimer::singleShot(0, form, &FormDebug::TimerDebug_Timer);
    int before = requests();
    form->TimerDebug_Timer();
    // The monitor's first read, of the identifier, goes unanswered: its retry, then the plan.
    EXPECT_EQ(requests() - before, planReads() + 2);
    EXPECT_FALSE(form->LinkLost());

    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 1; });
    QTimer::singleShot(0, form, [this] { drawPage(); });
    before = requests();
    form->TimerDebug_Timer();
    EXPECT_EQ(requests() - before, 2);
    EXPECT_TRUE(form->ActiveCells.empty());

    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 1; });
    QTimer::singleShot(0, form, [] { FormDebug::Unload(); });
    before = requests();
    form->TimerDebug_Timer();
    // The request went out before the window closed, and the tick ended with it; the simulator's
    // thread takes it in when it gets a core, which on a loaded machine may come after the tick.
    QElapsedTimer taken;
    taken.start();
    while (requests() - before < 1 && taken.elapsed() < kAnswering)
        QThread::msleep(5);
    EXPECT_EQ(requests() - before, 1);
    EXPECT_EQ(form->LinkErrorCount, 0);
    afterTick();
    EXPECT_FALSE(FormDebug::IsLoaded());
}

} // namespace
