// The slave address box of every test program, typed into through the window system, and the
// program's requests to a controller paced at the line's speed afterwards: they go to the slave
// typed, never to one completed from an address typed before, on a shared line another device,
// and none goes to the slave before once another is confirmed.
#include "tests/support/windowinput.h"
#include "tests/testtools/simfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <set>

namespace testtoolstest {
namespace {

struct AddressCase {
    const char* name;
    const char* controller;
    const testtools::MonitorModel& (*model)();
    const char* speed;
    const char* before; // typed and confirmed with Enter first
    const char* typed;  // then typed over it
    Qt::Key confirm;    // and confirmed with this key
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

// The controller answers at the address typed last (and at 255, as every controller does).
ctlsim::Config answeringAt(const char* controller, int slave)
{
    ctlsim::Config cfg = testsupport::pacedConfig(controller);
    cfg.slave = slave;
    return cfg;
}

class AddressBoxOf : public OnSimulatorOf<> {
protected:
    explicit AddressBoxOf(const AddressCase& c)
        : OnSimulatorOf(answeringAt(c.controller, QByteArray(c.typed).toInt()), c.model(), c.speed)
    {
    }

    // Started from the command line and shown, active, with the poll held until the typing is
    // done; the click puts the keyboard into the address box.
    FormMain& shown()
    {
        FormMain& form = start();
        form.TimerTx.stop();
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        input.emplace(form);
        input->click(*form.ComboAddress->lineEdit());
        settle();
        EXPECT_TRUE(form.ComboAddress->lineEdit()->hasFocus());
        return form;
    }

    // Ctrl+A, then the digits, then the key that confirms them.
    void typeAddress(const char* digits, Qt::Key confirm)
    {
        input->key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        for (const char* d = digits; *d; ++d)
            input->key(Qt::Key_0 + (*d - '0'), Qt::NoModifier, QString(QLatin1Char(*d)));
        input->key(confirm, Qt::NoModifier, confirm == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
        settle();
    }

    // The slaves of the requests logged so far.
    std::vector<int> slaves()
    {
        std::vector<int> out;
        for (const ctlsim::LogEntry& e : sim().log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                out.push_back(e.slave);
        return out;
    }

    bool anyWrite()
    {
        for (const ctlsim::LogEntry& e : sim().log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && (e.function == 6 || e.function == 16))
                return true;
        return false;
    }

    // Polls as the timer does from an empty log until the first cycle's writes or a request to
    // another slave than wanted, and stops there, inside the request's wait as a click would.
    void pollUntilWriteOrOtherSlave(FormMain& form, int wanted)
    {
        sim().clearLog();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &form, [&] {
            const std::vector<int> s = slaves();
            if (state().Communicating
                && (anyWrite() || std::any_of(s.begin(), s.end(), [&](int slave) { return slave != wanted; })))
                form.StartStop_Click();
        });
        watch.start(1);
        form.TimerTx.start();
        QElapsedTimer clock;
        clock.start();
        while ((state().Communicating || form.tickRunning() || form.Master.PortOpen())
               && clock.elapsed() < 20 * testsupport::kLoadedAnswerMs)
            QTest::qWait(5);
    }

    static void settle()
    {
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    }

    std::optional<testsupport::WindowInput> input;
};

class TypedAddress : public AddressBoxOf, public ::testing::WithParamInterface<AddressCase> {
protected:
    TypedAddress()
        : AddressBoxOf(GetParam())
    {
    }
};

// The first cycle after the second address writes as well as reads: the cycle's writes reach
// the slave typed too.
TEST_P(TypedAddress, RequestsGoToTheAddressTypedNotToOneTypedBefore)
{
    const AddressCase& c = GetParam();
    const int wanted = QByteArray(c.typed).toInt();
    FormMain& form = shown();
    typeAddress(c.before, Qt::Key_Return);
    typeAddress(c.typed, c.confirm);
    pollUntilWriteOrOtherSlave(form, wanted);
    const std::vector<int> s = slaves();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(std::set<int>(s.begin(), s.end()), std::set<int>{wanted});
    EXPECT_TRUE(anyWrite());
    EXPECT_EQ(form.ComboAddress->count(), 255) << "the list holds the addresses 1 to 255 only";
}

const testtools::MonitorModel& kr470v102()
{
    return testtools::kr470v102MonitorModel();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TypedAddress,
    ::testing::Values(
        AddressCase{"KR480", "KR480x1", testtools::kr480MonitorModel, "19200,n,8,1", "25", "2", Qt::Key_Return},
        AddressCase{"KR480_Tab", "KR480x1", testtools::kr480MonitorModel, "19200,n,8,1", "25", "2", Qt::Key_Tab},
        AddressCase{"KR470_102", "KR470A", kr470v102, "19200,n,8,1", "25", "2", Qt::Key_Return},
        AddressCase{"QKR303", "QKR303", testtools::qkr303MonitorModel, "19200,n,8,1", "255", "25", Qt::Key_Return},
        AddressCase{"MT560", "MT560", testtools::mt560MonitorModel, "57600,n,8,1", "25", "2", Qt::Key_Return},
        AddressCase{"KR470", "KR470A", testtools::kr470MonitorModel, "19200,n,8,1", "25", "2", Qt::Key_Return},
        AddressCase{"KR310", "KR310", testtools::kr310MonitorModel, "57600,n,8,1", "25", "2", Qt::Key_Return},
        AddressCase{"RCQ900", "RCQ900", testtools::rcq900MonitorModel, "19200,n,8,1", "25", "2", Qt::Key_Return}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

// TestKR470 1.02 asks word by word, each with its tries. A new address confirmed while a block of
// those requests waits on the old slave, which does not answer: every request after it, a resend
// too, goes to the new slave; the rest of the block is given up, and the type writes reach the
// new slave with a later cycle.
struct BlockCase {
    const char* name;
    // The first address, 25, is confirmed before the poll starts, or while the second cycle reads
    // 2060 from the controller at its start-up address 255 (the first cycle, there, reads the
    // types, so that the second one writes them).
    bool firstInsideACycle;
    // The request to 25 whose wait the second address, 2, finds.
    int function;
    int reg;
    bool fromList; // 2 chosen from the list, else typed and confirmed with Enter
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddressInsideABlock : public AddressBoxOf, public ::testing::WithParamInterface<BlockCase> {
protected:
    AddressInsideABlock()
        : AddressBoxOf(AddressCase{"KR470_102", "KR470A", kr470v102, "19200,n,8,1", "", "2", Qt::Key_Return})
    {
    }

    // The list opened with F4 and moved to its top with Home, the entry clicked where it shows.
    void chooseFromList(FormMain& form, int index)
    {
        input->key(Qt::Key_F4);
        settle();
        QAbstractItemView* list = form.ComboAddress->view();
        ASSERT_TRUE(list->isVisible());
        input->key(Qt::Key_Home);
        settle();
        const QRect entry = list->visualRect(list->model()->index(index, 0));
        ASSERT_TRUE(list->viewport()->rect().contains(entry.center()));
        input->moveTo(form, form.mapFromGlobal(list->viewport()->mapToGlobal(entry.center())));
        input->press();
        input->release();
        settle();
        ASSERT_FALSE(list->isVisible());
    }

    // The master waits on this request to this slave, and the controller has logged every
    // request sent since the log was cleared, when the master had made sentBefore: no request on
    // its way can be logged after a mark taken now.
    bool waitingOn(FormMain& form, int sentBefore, int slave, int function, int reg)
    {
        const std::vector<ctlsim::LogEntry> log = sim().log();
        return form.Master.busy() && !log.empty() && int(log.size()) == form.Master.sends() - sentBefore
               && log.back().slave == slave && log.back().function == function && log.back().first == reg;
    }

    // The four type registers written to slave 2 from the log's entry `from` on.
    bool typesWrittenTo2(size_t from)
    {
        const std::vector<ctlsim::LogEntry> log = sim().log();
        std::set<int> written;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].slave == 2 && log[i].function == 6)
                written.insert(log[i].first);
        return written.count(2040) && written.count(2041) && written.count(2042) && written.count(2043);
    }

    // The log's requests from `from` to `to` that went to another slave than `slave`.
    QStringList toOtherSlaves(size_t from, size_t to, int slave)
    {
        const std::vector<ctlsim::LogEntry> log = sim().log();
        QStringList out;
        for (size_t i = from; i < std::min(to, log.size()); ++i)
            if (log[i].kind == ctlsim::LogEntry::Kind::Modbus && log[i].slave != slave)
                out << QStringLiteral("%1:%2%3").arg(log[i].slave).arg(log[i].function == 3 ? "r" : "w").arg(log[i].first);
        return out;
    }
};

TEST_P(AddressInsideABlock, NoRequestGoesToTheOldSlaveAfterTheNewOneIsConfirmed)
{
    const BlockCase& c = GetParam();
    FormMain& form = shown();
    if (!c.firstInsideACycle)
        typeAddress("25", Qt::Key_Return);
    sim().clearLog();
    const int sentBefore = form.Master.sends();

    // Where the log stood when 25, then 2, was confirmed.
    std::optional<size_t> at25 = c.firstInsideACycle ? std::nullopt : std::optional<size_t>(0);
    std::optional<size_t> at2;
    bool handling = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        if (handling || !state().Communicating)
            return;
        handling = true;
        if (!at25 && !state().FirstCycle && waitingOn(form, sentBefore, 255, 3, 2060)) {
            typeAddress("25", Qt::Key_Return);
            at25 = sim().log().size();
        } else if (at25 && !at2 && waitingOn(form, sentBefore, 25, c.function, c.reg)) {
            if (c.fromList)
                chooseFromList(form, 1);
            else
                typeAddress("2", Qt::Key_Return);
            at2 = sim().log().size();
        } else if (at2 && typesWrittenTo2(*at2)) {
            form.StartStop_Click();
        }
        handling = false;
    });
    watch.start(1);
    form.TimerTx.start();
    QElapsedTimer clock;
    clock.start();
    while ((state().Communicating || form.tickRunning() || form.Master.PortOpen())
           && clock.elapsed() < 20 * testsupport::kLoadedAnswerMs) {
        QTest::qWait(5);
        if (clock.elapsed() > 18 * testsupport::kLoadedAnswerMs && state().Communicating)
            form.StartStop_Click();
    }
    watch.stop();
    EXPECT_FALSE(form.Master.PortOpen());

    ASSERT_TRUE(at25 && at2);
    EXPECT_EQ(form.addressText().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(toOtherSlaves(*at25, *at2, 25), QStringList());
    EXPECT_EQ(toOtherSlaves(*at2, sim().log().size(), 2), QStringList());
    EXPECT_TRUE(typesWrittenTo2(*at2));
}

INSTANTIATE_TEST_SUITE_P(
    Kr470v102, AddressInsideABlock,
    ::testing::Values(BlockCase{"ReadTyped", false, 3, 2060, false}, BlockCase{"WriteTyped", true, 6, 2040, false},
                      BlockCase{"ReadChosen", false, 3, 2060, true}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// A typed address leaves the list's chosen entry where it was; choosing that same entry from the
// list afterwards still applies it.
class ChosenAddress : public AddressBoxOf {
protected:
    ChosenAddress()
        : AddressBoxOf(AddressCase{"KR480", "KR480x1", testtools::kr480MonitorModel, "19200,n,8,1", "", "2", Qt::Key_Return})
    {
    }
};

TEST_F(ChosenAddress, TheEntryChosenBeforeTheTypingAppliesWhenChosenAgain)
{
    FormMain& form = shown();
    ASSERT_EQ(form.ComboAddress->currentText(), QStringLiteral(" 255"));
    typeAddress("2", Qt::Key_Return);
    input->key(Qt::Key_F4); // opens the list on the entry chosen
    settle();
    QAbstractItemView* list = form.ComboAddress->view();
    ASSERT_TRUE(list->isVisible());
    const QRect entry = list->visualRect(list->model()->index(254, 0));
    ASSERT_TRUE(list->viewport()->rect().contains(entry.center()));
    // The list is a window of its own: the click goes where it shows on the screen.
    input->moveTo(form, form.mapFromGlobal(list->viewport()->mapToGlobal(entry.center())));
    input->press();
    input->release();
    settle();
    ASSERT_FALSE(list->isVisible());
    pollUntilWriteOrOtherSlave(form, 255);
    const std::vector<int> s = slaves();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(std::set<int>(s.begin(), s.end()), std::set<int>{255});
    EXPECT_TRUE(anyWrite());
}

} // namespace
} // namespace testtoolstest
