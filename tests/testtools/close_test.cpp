// A test program closed by the user while it talks to its controller: the program ends at once,
// and by then its serial port is free for the next program, that of a user who is not root too.
#include "platform/comm/mscomm.h"
#include "platform/vb/err.h"
#include "tests/support/cputime.h"
#include "tests/support/eventwait.h"
#include "tests/support/windowinput.h"
#include "tests/testtools/simfixture.h"

#include <QPointer>
#include <QTest>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace testtoolstest {
namespace {

using testsupport::until;

struct ClosingCase {
    const char* name;
    const char* controller;
    const testtools::MonitorModel& (*model)();
    const char* speed;
};

void PrintTo(const ClosingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosedWhileTalking : public OnSimulatorOf<>, public ::testing::WithParamInterface<ClosingCase> {
protected:
    ClosedWhileTalking()
        : OnSimulatorOf(GetParam().controller, GetParam().model(), GetParam().speed)
    {
    }
};

// What the port was like as the program ended: whether another program could open it, and whether
// the exclusive use that keeps every user but root out was still on.
struct PortAtTheEnd {
    bool opensAgain = false;
    QString why;
    std::optional<bool> exclusive;
};

PortAtTheEnd portNow(const QString& path, const QString& settings)
{
    PortAtTheEnd port;
    comm::MSComm next;
    next.setCommPort(kPort);
    next.setSettings(settings);
    try {
        next.setPortOpen(true);
        port.opensAgain = true;
        next.setPortOpen(false);
    } catch (const vb::Error& e) {
        port.why = e.description();
    }
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int exclusive = 0;
    if (fd >= 0 && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0)
        port.exclusive = exclusive != 0;
    if (fd >= 0)
        ::close(fd);
    return port;
}

TEST_P(ClosedWhileTalking, EndsWithItsPortFree)
{
    const QString path = sim_->portPath();
    std::optional<PortAtTheEnd> atTheEnd;
    int heardAtTheEnd = 0;
    // The real end runs no destructor: what the port is like here is what the next program finds.
    testtools::setEndProgramForTests([&] {
        heardAtTheEnd = int(sim().log().size());
        atTheEnd = portNow(path, speed_);
    });
    QPointer<FormMain> form = &start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_TRUE(until([this] { return sim().log().size() >= 3; }, 20000)) << "the program did not talk to the controller";
    ASSERT_TRUE(form->link().PortOpen());

    testsupport::WindowInput(*form).close();
    ASSERT_TRUE(until([&atTheEnd] { return atTheEnd.has_value(); }, 20000)) << "the program did not end";

    EXPECT_TRUE(atTheEnd->opensAgain) << atTheEnd->why.toStdString();
    EXPECT_EQ(atTheEnd->exclusive, std::optional<bool>(false)) << "the port stays in exclusive use";
    testsupport::runEventLoop(300);
    EXPECT_EQ(int(sim().log().size()), heardAtTheEnd) << "the controller heard a request after the end";
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedWhileTalking,
                         ::testing::Values(ClosingCase{"MT560", "MT560", testtools::mt560MonitorModel, "57600,n,8,1"},
                                           ClosingCase{"KR480", "KR480x1", testtools::kr480MonitorModel, "19200,n,8,1"},
                                           ClosingCase{"QKR303", "QKR303", testtools::qkr303MonitorModel, "19200,n,8,1"},
                                           // Its own master in place of the request layer.
                                           ClosingCase{"KR470_102", "KR470A", testtools::kr470v102MonitorModel, "19200,n,8,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testtoolstest
