// The RCQ900 monitor's forcing of inputs and outputs over a simulated RCQ900 paced at 19200
// bit/s: the boxes, the four masks they write and what a failed write does to them.
#include "testtools/frame/lamp.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/simfixture.h"

#include <QCheckBox>
#include <QPushButton>

namespace testtoolstest {
namespace {

using testtools::colours::kLampBright;

using Forcing = OnRcq900;

// The writes of the masks 20, 22, 24 and 28, in order.
std::vector<Req> forcingWrites(const std::vector<Req>& requests)
{
    std::vector<Req> out;
    for (const Req& r : requests)
        if (r.function != 3 && (r.first == 20 || r.first == 22 || r.first == 24 || r.first == 28))
            out.push_back(r);
    return out;
}

// What a cycle after the first reads when no mask is pending.
const std::vector<Req> kRcq900Cycle = {rd(2060, 4), wr(2040, 4), rd(100, 1),  rd(30, 1),
                                       rd(2020, 2), rd(2022, 2), rd(2010, 6), rd(2001, 1)};

TEST_F(Forcing, ABoxOnAStoppedWindowStartsTheLinkWhoseFirstCycleWritesAllFourMasks)
{
    FormMain& form = load(QString());
    form.ComboCom->setCurrentIndex(kPort - 1);
    ASSERT_EQ(form.ComboBaud->currentText(), QStringLiteral("19200"));
    ASSERT_FALSE(state().Communicating);

    form.Qon[2]->click();
    EXPECT_TRUE(state().Communicating);
    ASSERT_TRUE(form.InviaStringaIO());
    // All four, one register a request, then the output pair the box asked for.
    EXPECT_EQ(forcingWrites(requests()), (std::vector<Req>{wr(20), wr(22), wr(24), wr(28), wr(24), wr(28)}));
    EXPECT_EQ(sim().reg(28), 4);
    EXPECT_EQ(sim().reg(20), 0);

    // Nothing changed: the next cycle writes no mask.
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(requests(), kRcq900Cycle);
}

TEST_F(Forcing, TickingOnOverOffUnticksOffAndWritesBothInputMasks)
{
    FormMain& form = start();
    form.Ioff[3]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    ASSERT_EQ(sim().reg(20), 8);

    form.Ion[3]->click();
    EXPECT_FALSE(form.Ioff[3]->isChecked());
    EXPECT_TRUE(form.Ion[3]->isChecked());
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(22), std::vector<int16_t>{8});
    EXPECT_EQ(writesTo(20), std::vector<int16_t>{0});
    EXPECT_TRUE(writesTo(24).empty()); // the outputs' pair is not pending
}

TEST_F(Forcing, Q16ForcedOffWritesMinus32768To24)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    form.Qoff[15]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(writesTo(24).back(), -32768);
    EXPECT_EQ(writesTo(28).back(), 0);
}

TEST_F(Forcing, UntickingClearsOnlyItsOwnBit)
{
    FormMain& form = start();
    form.Qon[0]->click();
    form.Qoff[1]->click();
    form.Qoff[0]->click(); // unticks Qon(0)
    form.Qoff[1]->click(); // unticked: bit 1 off, Qoff(0) stays
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(sim().reg(24), 1);
    EXPECT_EQ(sim().reg(28), 0);
    EXPECT_EQ(state().ForceOutputsOff, 1);
    EXPECT_EQ(state().ForceOutputsOn, 0);
}

// A refused mask write cuts one cycle short and is not written again: the cycles after it read
// every register, whatever the controller keeps refusing.
TEST_F(Forcing, ARefusedMaskWriteEndsOneCycleAndIsNotRepeated)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    form.Ion[5]->click();
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[22] = 4; });
    sim().clearLog();
    form.TimerTx_Timer(); // records the window's place
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampDark);
    std::vector<Req> cut(kRcq900Cycle.begin(), kRcq900Cycle.begin() + 6);
    cut.push_back(wr(20));
    cut.push_back(wr(22)); // refused: nothing after it
    EXPECT_EQ(requests(), cut);
    EXPECT_NE(sim().reg(22), 32);

    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(requests(), kRcq900Cycle);

    // The user's next change of an input box writes the pair again.
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    form.Ion[6]->click();
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(forcingWrites(requests()), (std::vector<Req>{wr(20), wr(22)}));
    EXPECT_EQ(sim().reg(22), 32 + 64);
}

// A controller that refuses one mask from the start (here 24, outputs forced to 0): the first
// cycle ends at it, and from the next on the monitor shows the analog outputs and the diagnostic
// bits as every other controller's.
TEST_F(Forcing, AMaskRefusedFromTheStartLeavesTheMonitorGoingOn)
{
    sim().setReg(2014, 1600); // AQ1 half way between the simulated points
    sim().setReg(2001, 0x0800);
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[24] = 2; });
    FormMain& form = start();
    form.TimerTx_Timer(); // records the window's place
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), testtools::colours::kLampDark);
    EXPECT_EQ(forcingWrites(requests()), (std::vector<Req>{wr(20), wr(22), wr(24)}));
    sim().clearLog();
    form.TimerTx_Timer();
    EXPECT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(requests(), kRcq900Cycle);
    EXPECT_EQ(form.TextDac[0]->text(), QStringLiteral("5.00"));
    EXPECT_EQ(form.Flag[11]->FillColor(), testtools::colours::kRed);
}

// A first cycle whose first mask is refused writes none of the other three; the pair a box
// asked for goes out in the next cycle, the refused pair is not repeated.
TEST_F(Forcing, AFailedFirstCycleMaskIsNotRepeated)
{
    sim().setReg(30, 0);
    FormMain& form = start();
    form.Qon[4]->click();
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[20] = 4; });
    EXPECT_FALSE(form.InviaStringaIO());
    EXPECT_EQ(forcingWrites(requests()), std::vector<Req>{wr(20)});
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(forcingWrites(requests()), (std::vector<Req>{wr(24), wr(28)}));
    EXPECT_EQ(sim().reg(28), 16);
}

TEST_F(Forcing, TheMasksGoOutAgainAfterAStopAndANewStart)
{
    FormMain& form = start();
    form.Ioff[0]->click();
    ASSERT_TRUE(form.InviaStringaIO());
    form.StartStop->click();
    sim().setReg(20, 0); // the controller forgot them
    form.StartStop->click();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(sim().reg(20), 1);
    EXPECT_TRUE(form.Ioff[0]->isChecked());
}

TEST_F(Forcing, TheOutputEntryHasItsOwnTexts)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    scripted->answerInput(QStringLiteral("5.00"));
    form.TextDac1_Click();
    scripted->answerInput(QStringLiteral("2.5"));
    form.TextDac2_Click();
    EXPECT_EQ(scripted->calls()[0].prompt, QStringLiteral("Digitare il valore dell'uscita da 0.00 a 10.00 Volt"));
    EXPECT_EQ(scripted->calls()[0].title, QStringLiteral("Valore uscita 0UT-0..12V"));
    EXPECT_EQ(scripted->calls()[1].title, QStringLiteral("Valore uscita 0UT-0..25V"));
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(sim().reg(2014), 1600);
    EXPECT_EQ(sim().reg(2015), 850);
}

using ForcingScripted = TestProgram;

// A failed write of an analog output ends the cycle and is written again by the next one.
TEST_F(ForcingScripted, AFailedOutputWriteStaysPendingAndIsWrittenAgain)
{
    testtools::setMonitorModel(testtools::rcq900MonitorModel());
    ScriptedLink link;
    link.registers[2010] = 100;
    link.registers[2012] = 3100;
    FormMain& form = load(QString(), &link);
    form.StartStop_Click();
    ASSERT_TRUE(form.InviaStringaIO());
    scripted->answerInput(QStringLiteral("5.00"));
    form.TextDac1_Click();
    // Of the cycle's requests (2060, 2040, 100, 30, 2020, 2022, 2010, 2014, 2001) the eighth fails.
    link.failures[link.log.size() + 7] = 1;
    EXPECT_FALSE(form.InviaStringaIO());
    ASSERT_EQ(link.log.back().first, 2014);
    ASSERT_TRUE(form.InviaStringaIO());
    std::vector<int16_t> written;
    for (const Request& r : link.log)
        if (r.first == 2014 && r.kind != Request::Read)
            written.insert(written.end(), r.values.begin(), r.values.end());
    EXPECT_EQ(written, (std::vector<int16_t>{1600, 1600}));
    EXPECT_EQ(link.log.back().first, 2001);
}

TEST_F(Forcing, AFailedTypeWriteDoesNotEndTheCycle)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[2040] = 4; });
    EXPECT_TRUE(form.InviaStringaIO());
}

TEST_F(Forcing, ACycleReadsTheRegistersInOrderWithTheEncodersApart)
{
    FormMain& form = start();
    ASSERT_TRUE(form.InviaStringaIO());
    sim().clearLog();
    ASSERT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(requests(), (std::vector<Req>{rd(2060, 4), wr(2040, 4), rd(100, 1), rd(30, 1), rd(2020, 2), rd(2022, 2),
                                            rd(2010, 6), rd(2001, 1)}));
    EXPECT_EQ(form.TimerTx.interval(), 10);
}

TEST_F(Forcing, ScreenshotOfTheForcingRows)
{
    sim().setReg(2060, 235);
    sim().setReg(100, 0x0009);
    sim().setReg(30, 0x8001);
    sim().setReg(1, 100);
    FormMain& form = start();
    form.Ion[0]->click();
    form.Ioff[15]->click();
    form.Qon[15]->click();
    form.TimerTx_Timer();
    for (int tick = 0; tick < 3 && form.ShpComm->FillColor() != kLampBright; ++tick)
        form.TimerTx_Timer();
    ASSERT_EQ(form.ShpComm->FillColor(), kLampBright);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestRCQ900 1.0 - Monitor"));
    EXPECT_EQ(form.Ion[15]->text(), QStringLiteral("--> Force input to \"1\""));
    EXPECT_EQ(form.Qoff[15]->text(), QStringLiteral("--> Force output to \"0\""));
    EXPECT_EQ(form.Command1, nullptr);
    const QImage shot = screenshot(form, "testrcq900-monitor.png");
    ASSERT_FALSE(shot.isNull());
    for (QWidget* w : std::initializer_list<QWidget*>{form.Ioff[15], form.Qoff[15], form.TextDac[1], form.Flag[15]})
        EXPECT_TRUE(form.rect().contains(w->mapTo(&form, w->rect().bottomRight()))) << "clipped";
    EXPECT_FALSE(form.ValoreTR1);
    EXPECT_FALSE(form.TextDac[2]->isVisible());
}

} // namespace
} // namespace testtoolstest
