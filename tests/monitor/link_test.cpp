// Register reads with their retries, the link error policy, and ticks that lose the link or
// are interrupted while they wait.
#include "tests/monitor/monitortest.h"

using namespace monitortest;
using Request = ScriptedReader::Request;

namespace {

class LinkTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        startFor(QStringLiteral("KR480x1"));
    }
    // This holds the two registers of the largest read the form accepts; a count of 3 is refused
    // with code 27 before anything is sent.
    int16_t buf[2] = {0, 0};
};

// 40000 does not fit an int16_t, so it travels as its bit pattern, 40000 − 65536 = −25536, to the
// slave address the detection holds, 7.
TEST_F(LinkTest, ARegisterTravelsAsItsSixteenBitsToTheDetectedSlave)
{
    plclink::detection().SlAdd = 7;
    reader.regs = {{40000, 0x1234}, {40001, 0x5678}};
    EXPECT_TRUE(form->MbInputRead(40000, 2, buf));
    EXPECT_EQ(reader.requests, (std::vector<Request>{{7, -25536, 2}}));
    EXPECT_EQ(buf[0], 0x1234);
    EXPECT_EQ(buf[1], 0x5678);
}

TEST_F(LinkTest, FailedAttemptsAreRetriedWithThePortReopened)
{
    struct Case {
        const char* name;
        std::deque<int16_t> statuses;
        bool result;
        size_t requests;
        int reopenings;
        int16_t code;
    };
    // Each attempt uses up one status, and an empty queue answers. Failures are retried up to six
    // attempts in all, with the port closed and reopened between two attempts, so there are five
    // reopenings at most, and the read reports the last failing code. Codes 28 and 29 end the read
    // at once; 29 comes after the one reopening already done for the 20 before it.
    const Case cases[] = {
        {"first attempt", {}, true, 1, 0, 0},
        {"sixth attempt", {20, 20, 23, 20, 20}, true, 6, 5, 0},
        {"never", {20, 20, 20, 20, 20, 23}, false, 6, 5, 23},
        {"busy port: no retry", {28}, false, 1, 0, 28},
        {"aborted: no retry", {20, 29}, false, 2, 1, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is shared by the cases, so its record and counters start from zero for each
        // one.
        reader.requests.clear();
        reader.closes = reader.opens = 0;
        reader.statuses = c.statuses;
        EXPECT_EQ(form->MbInputRead(3003, 1, buf), c.result);
        EXPECT_EQ(reader.requests.size(), c.requests);
        EXPECT_EQ(reader.closes, c.reopenings);
        EXPECT_EQ(reader.opens, c.reopenings);
        EXPECT_EQ(form->LastReadError(), c.code);
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(LinkTest, TheSlaveAddressIsReadForEveryAttempt)
{
    reader.statuses = {20, 20};
    int attempt = 0;
    // The hook runs during each read and reinstalls itself, so each attempt moves the address on:
    // the first request still carries 255, the address held before any read, and then 11 and 12
    // follow.
    std::function<void()> next = [&] {
        plclink::detection().SlAdd = static_cast<int16_t>(10 + ++attempt);
        reader.duringRead = next;
    };
    reader.duringRead = next;
    EXPECT_TRUE(form->MbInputRead(3003, 1, buf));
    EXPECT_EQ(reader.requests, (std::vector<Request>{{255, 3003, 1}, {11, 3003, 1}, {12, 3003, 1}}));
}

// Only the first attempt is given a failing status, yet all six are sent and the read fails with
// 21, the failed reopening, not with that status.
TEST_F(LinkTest, APortThatCannotBeReopenedGivesCode21)
{
    reader.statuses = {20};
    reader.reopenFails = true;
    EXPECT_FALSE(form->MbInputRead(3003, 1, buf));
    EXPECT_EQ(reader.requests.size(), 6u);
    EXPECT_EQ(form->LastReadError(), 21);
}

TEST_F(LinkTest, RequestsOutOfRangeAreRefusedUnsent)
{
    // Registers outside 0..65535 and counts outside 1..2 give 27 and never reach the reader.
    for (auto [reg, count] : {std::pair{-1, 1}, {65536, 1}, {3003, 0}, {3003, 3}}) {
        EXPECT_FALSE(form->MbInputRead(reg, static_cast<int16_t>(count), buf));
        EXPECT_EQ(form->LastReadError(), 27);
    }
    EXPECT_TRUE(reader.requests.empty());
}

TEST_F(LinkTest, LinkErrorCodesInARow)
{
    struct Case {
        const char* name;
        std::vector<int16_t> codes;
        int16_t count;    // LinkErrorCount after them
        bool stopped;
        QString message;  // "" : none
    };
    const std::vector<int16_t> ten(10, 20);
    auto plus = [](std::vector<int16_t> v, std::initializer_list<int16_t> more) {
        v.insert(v.end(), more);
        return v;
    };
    // Codes count up to ten in a row. An eleventh stops monitoring with a text picked by that last
    // code: 772 for 21, 770 for 11, 2301 for 1. A 0 resets the count, so ten 20s, a 0 and two 27s
    // leave 2. Codes 15, 28 and -1 stop at once with no text and add nothing to the count.
    const Case cases[] = {
        {"code 0", {0}, 0, false, {}},
        {"ten known codes", ten, 10, false, {}},
        {"eleventh known code", plus(ten, {21}), 10, true, Variabili_A::LangText(772)},
        {"known codes count together", plus({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11}), 10, true, Variabili_A::LangText(770)},
        {"code 1 has its own text", plus(ten, {1}), 10, true, Variabili_A::LangText(2301)},
        {"a 0 starts again", plus(plus(ten, {0}), {27, 27}), 2, false, {}},
        {"code 15", {20, 15}, 1, true, {}},
        {"code 28", {28}, 0, true, {}},
        {"code -1", {-1}, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->LinkErrorCount = 0;
        ui.releases = 0;
        // Only the prompts this case adds are compared, counted from here.
        const size_t shown = scripted->calls().size();
        // A flag name makes ModbusReg fill FlagRegisters, and a live cell is set, so a stop can be
        // seen clearing both.
        form->FlagNames = {QStringLiteral("I1")};
        form->ModbusReg();
        form->ActiveCells = {19};
        for (int16_t code : c.codes)
            EXPECT_EQ(form->ModBusOK(code), code == 0);
        EXPECT_EQ(form->LinkErrorCount, c.count);
        EXPECT_EQ(form->TimerDebug.Enabled(), !c.stopped);
        EXPECT_EQ(form->FlagRegisters.empty(), c.stopped);
        EXPECT_EQ(form->ActiveCells.empty(), c.stopped);
        // The release waits for afterTick, after ModBusOK's caller has returned.
        EXPECT_EQ(ui.releases, 0); // not before the caller has returned
        // The box's answer is queued before afterTick, which carries out the deferred stop.
        if (!c.message.isEmpty())
            scripted->answerMsgBox(dialogs::vbOK);
        afterTick();
        EXPECT_EQ(ui.releases, c.stopped ? 1 : 0);
        const QStringList prompts = scripted->msgBoxPrompts().mid(static_cast<qsizetype>(shown));
        EXPECT_EQ(prompts, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

class LostLinkTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        testsupport::putRow(1, QStringLiteral("VCC NA:I1 WIRE WIRE WIRE"));
        putCompare(1, 2, 1, 3, 0, 1, 4);
        putBlock(1, 5, QStringLiteral("MOV"), 1, 5, QStringLiteral("VW5=0"));
        rebuildVarTable();
        drawPage();
        // Word 100 holds 1 for I1, and 3003 and 3004 are equal, so the SetUp tick leaves every
        // cell of the row live; good and captions keep that state.
        reader.regs = {{100, 1}, {3003, 2}, {3004, 2}, {3005, 9}};
        form->TimerDebug_Timer();
        good = form->ActiveCells;
        captions = view.captions;
        // The SetUp tick's requests are dropped, so each test counts only its own.
        reader.requests.clear();
    }
    std::vector<int32_t> good;
    std::map<int, QString> captions;
};

TEST_F(LostLinkTest, AReadThatFailsEndsTheTickWithTheCellsAsTheyWere)
{
    // I1, the rail's node with the coil behind it, the comparison.
    ASSERT_EQ(good, (std::vector<int32_t>{19, 18, 23, 20}));
    // 3003 now holds 1 and I1 is off, so a completed tick would change the page.
    reader.regs = {{100, 0}, {3003, 1}, {3004, 2}, {3005, 3}};
    // The flag and node words answer, the comparison's first operand never does.
    reader.statuses = {0, 0, 20, 20, 20, 20, 20, 20};
    form->TimerDebug_Timer();
    EXPECT_EQ(reader.requests.size(), 8u); // no read after the failed one
    EXPECT_EQ(form->ActiveCells, good);
    EXPECT_EQ(view.captions, captions);
    // The comparison keeps its last good operand, 2, not the 1 now in 3003.
    EXPECT_EQ(form->IfItems[0].CurrentValue1, 2);
    EXPECT_EQ(view.lostText, Variabili_A::LangText(771));
    EXPECT_EQ(form->LinkErrorCount, 0) << "a failed read is no link error of the start";
    EXPECT_TRUE(form->LinkLost());

    // The status queue is empty, so every read answers. I1 is off and 1 == 2 is false, which
    // leaves only the rail's node cells 18 and 23.
    form->TimerDebug_Timer();
    EXPECT_TRUE(view.lostText.isEmpty());
    EXPECT_FALSE(form->LinkLost());
    EXPECT_EQ(form->ActiveCells, (std::vector<int32_t>{18, 23}));
    EXPECT_EQ(view.captions[20], QStringLiteral(" 1 ==  2"));
}

TEST_F(LostLinkTest, FailedTicksNeverEndMonitoring)
{
    // Link codes and a slave's exception, each for far more ticks than the start-up's count
    // would tolerate.
    struct Case {
        const char* name;
        int16_t status;
        int16_t text;
    };
    const Case cases[] = {
        {"bad CRC", 23, 774},
        {"no answer", 20, 771},
        {"slave exception 4", 4, 763},
        {"port closed", 22, 773},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader.requests.clear();
        // Each of the 15 ticks gets six failing attempts and gives up on its first read, well past
        // the ten codes in a row that ModBusOK tolerates.
        reader.statuses.assign(6 * 15, c.status);
        for (int tick = 0; tick < 15; ++tick)
            form->TimerDebug_Timer();
        afterTick();
        EXPECT_EQ(reader.requests.size(), 6u * 15) << "every tick read again";
        EXPECT_TRUE(form->TimerDebug.Enabled());
        EXPECT_TRUE(form->LinkLost());
        EXPECT_EQ(view.lostText, Variabili_A::LangText(c.text));
        EXPECT_EQ(form->ActiveCells, good);
        EXPECT_EQ(ui.releases, 0);
        EXPECT_TRUE(FormDebug::IsLoaded());

        // The statuses are used up, so this tick answers and clears the banner.
        form->TimerDebug_Timer();
        EXPECT_FALSE(form->LinkLost());
        EXPECT_TRUE(view.lostText.isEmpty());
        // Back to the good state for the next case.
        reader.regs = {{100, 1}, {3003, 2}, {3004, 2}, {3005, 9}};
        form->TimerDebug_Timer();
        ASSERT_EQ(form->ActiveCells, good);
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(LostLinkTest, EventsDuringAReadLeaveTheWaitingTickAlone)
{
    // A tick fired while the read waits returns at once.
    reader.regs[100] = 0;
    // The hook re-enters the tick during each read. The nested calls send nothing, so the count
    // stays at the plan's five reads.
    reader.duringRead = [this] { form->TimerDebug_Timer(); };
    form->TimerDebug_Timer();
    EXPECT_EQ(reader.requests.size(), 5u);
    EXPECT_EQ(form->ActiveCells, (std::vector<int32_t>{18, 23, 20}));

    // A page drawn while the read waits: the tick stops after that read, and the lists are the
    // new page's.
    reader.requests.clear();
    // Drawing a page mid-read ends the tick after that read; the cleared lists belong to the new
    // page, and the timer keeps running.
    reader.duringRead = [this] { drawPage(1, 27); };
    form->TimerDebug_Timer();
    EXPECT_EQ(reader.requests.size(), 1u);
    EXPECT_TRUE(form->ActiveCells.empty());
    EXPECT_TRUE(form->PreviousActiveCells.empty());
    EXPECT_EQ(view.captions, captions);
    EXPECT_TRUE(form->TimerDebug.Enabled());

    // Monitoring ended while the read waits: the read is aborted (no link error), the window
    // goes once the tick has returned.
    drawPage();
    reader.requests.clear();
    // Unload refuses while the tick waits and returns false; the window closes only in afterTick.
    reader.duringRead = [] { EXPECT_FALSE(FormDebug::Unload()); };
    form->TimerDebug_Timer();
    EXPECT_EQ(reader.requests.size(), 1u);
    EXPECT_EQ(form->LinkErrorCount, 0);
    EXPECT_FALSE(form->LinkLost());
    EXPECT_TRUE(FormDebug::IsLoaded());
    afterTick();
    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_EQ(ui.releases, 0);
}

} // namespace
