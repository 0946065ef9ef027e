// The poll tick and cycle over a scripted link that fails where the script says: re-entry, a
// failed read, a failed write and a stop handled inside a tick. Everything else about the cycle
// runs over the paced simulator (monitor_test.cpp).
#include "testtools/frame/lamp.h"
#include "tests/testtools/fakelink.h"
#include "tests/testtools/fixture.h"

#include <QPushButton>

namespace testtoolstest {
namespace {

// A cycle of the MT560: the reads, the types read on the first cycle and written on the others,
// and on the first cycle the mask and command word.
const std::vector<Req> kFirstCycle = {rd(19000, 4), rd(1153, 3), rd(1123, 4), rd(100, 2),   rd(150, 1),   rd(1020, 4),
                                      wr(1120, 1),  wr(1000, 1), rd(1156, 4), rd(1160, 4), rd(19400, 4), rd(1001, 1)};
const std::vector<Req> kLaterCycle = {rd(19000, 4), rd(1153, 3), wr(1123, 4), rd(100, 2),   rd(150, 1),
                                      rd(1020, 4),  rd(1156, 4), rd(1160, 4), rd(19400, 4), rd(1001, 1)};

class Tick : public TestProgram {
protected:
    void SetUp() override
    {
        form = &load(QStringLiteral("1 57600"), &link);
        ASSERT_TRUE(state().Communicating);
        link.log.clear(); // the version read of the start
        form->TimerTx_Timer(); // the first tick only records where the window is
        ASSERT_TRUE(link.log.empty());
    }
    ScriptedLink link;
    FormMain* form = nullptr;
};

// A timer event or a box's loop delivered while a request waits must not start a second cycle.
TEST_F(Tick, ATickThatFindsOneRunningReturnsAtOnce)
{
    int reentries = 0;
    link.duringRequest = [&] {
        ++reentries;
        form->TimerTx_Timer();
        EXPECT_FALSE(form->InviaStringaIO());
    };
    form->TimerTx_Timer();
    EXPECT_EQ(reentries, int(kFirstCycle.size()));
    EXPECT_EQ(link.requests(), kFirstCycle);
    EXPECT_EQ(form->ShpComm->FillColor(), testtools::colours::kLampBright);
    EXPECT_TRUE(form->TimerTx.isActive());
    EXPECT_FALSE(form->tickRunning());
}

TEST_F(Tick, AFailedReadEndsTheCycleAndTheNextStartsFromItsBeginning)
{
    link.failures[3] = smrx::ErrTimeout; // the digital inputs
    form->TimerTx_Timer();
    EXPECT_EQ(link.requests(), (std::vector<Req>{rd(19000, 4), rd(1153, 3), rd(1123, 4), rd(100, 2)}));
    EXPECT_EQ(form->ShpComm->FillColor(), testtools::colours::kLampDark);
    EXPECT_TRUE(state().FirstCycle); // the types are read again until a cycle gets past them
    EXPECT_TRUE(form->TimerTx.isActive());

    link.log.clear();
    link.failures.clear();
    form->TimerTx_Timer();
    EXPECT_EQ(link.requests(), kFirstCycle);
    EXPECT_EQ(form->ShpComm->FillColor(), testtools::colours::kLampBright);
}

TEST_F(Tick, AFailedWriteIsLostWithItsFlagAndTheCycleGoesOn)
{
    ASSERT_TRUE(form->InviaStringaIO());
    form->Q[0]->setChecked(true);
    form->Q_Click(0);
    link.log.clear();
    link.failures[6] = smrx::ErrTimeout; // the write of the outputs, after the six reads
    EXPECT_TRUE(form->InviaStringaIO());
    EXPECT_FALSE(state().OutputChanged);
    std::vector<Req> expected = kLaterCycle;
    expected.insert(expected.begin() + 6, wr(150, 1));
    EXPECT_EQ(link.requests(), expected);

    link.log.clear();
    link.failures.clear();
    EXPECT_TRUE(form->InviaStringaIO());
    EXPECT_EQ(link.requests(), kLaterCycle); // nothing repeats it
}

TEST_F(Tick, AStopHandledWhileTheTickLetsEventsRunLeavesTheTimerOff)
{
    QMetaObject::invokeMethod(form->StartStop, &QPushButton::click, Qt::QueuedConnection);
    form->TimerTx_Timer();
    EXPECT_FALSE(state().Communicating);
    EXPECT_TRUE(state().StopCalibration);
    EXPECT_FALSE(form->TimerTx.isActive());
    EXPECT_FALSE(link.open);
    EXPECT_TRUE(link.log.empty());
    EXPECT_EQ(form->StartStop->text(), QStringLiteral("START COMMUNICATION"));
}

} // namespace
} // namespace testtoolstest
