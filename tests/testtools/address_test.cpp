// The slave address box of every test program, typed into through the window system, and the
// program's requests to a controller paced at the line's speed afterwards: they go to the slave
// typed, never to one completed from an address typed before, on a shared line another device.
#include "tests/support/windowinput.h"
#include "tests/testtools/simfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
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
