// The simulator paced hears frames as a controller on an RTU line does: by the silence between
// them, not by their lengths.
#include "platform/smrx/rtu.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/rawloader.h"
#include "tests/support/simcontroller.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Answer = ctlsim::LogEntry::Answer;

struct FramingCase {
    const char* name;
    int pauseMs; // between the broadcast and the read; -1: both in one write
    std::vector<Answer> heard;
    uint16_t value; // register 1500 afterwards
};

void PrintTo(const FramingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CtlsimFraming : public ::testing::TestWithParam<FramingCase> {};

// A broadcast and a read: sent with less than 3.5 characters of silence between them they are one
// frame with a wrong check, dropped and logged as such, and nothing of either is carried out; sent
// after the broadcast's wire time and a silence, each is heard and the read answered. Either way
// the controller answers a request that comes after a silence.
TEST_P(CtlsimFraming, RequestsAreToldApartByTheSilenceBetweenThem)
{
    const FramingCase& c = GetParam();
    ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
    cfg.slave = 3;
    testsupport::SimulatedController sim(cfg);
    testsupport::RawLoader line(sim->slavePath()); // 19200 bit/s
    ASSERT_TRUE(line.isOpen());
    const QByteArray broadcast = smrx::writeOneRequest(0, 1500, 7);
    const QByteArray read = smrx::readRequest(3, 3, 1500, 1);
    const QByteArray reply = smrx::withCrc(QByteArray::fromHex("030302") + QByteArray(1, '\0') + QByteArray(1, char(c.value)));

    if (c.pauseMs < 0) {
        line.send(broadcast + read);
    } else {
        line.send(broadcast);
        QThread::msleep(static_cast<unsigned long>(c.pauseMs));
        line.send(read);
    }
    QDeadlineTimer heard(testsupport::kLoadedAnswerMs);
    while (sim->log().size() < c.heard.size() && !heard.hasExpired())
        QThread::msleep(5);
    QThread::msleep(20); // the silence before the next request
    line.send(read);
    const QByteArray expectedAnswers = c.pauseMs < 0 ? reply : reply + reply;
    const QByteArray answers = line.receive(static_cast<int>(expectedAnswers.size()), testsupport::kLoadedAnswerMs);

    std::vector<Answer> answered;
    for (const ctlsim::LogEntry& e : sim->log())
        answered.push_back(e.answer);
    std::vector<Answer> expected = c.heard;
    expected.push_back(Answer::Reply);
    EXPECT_EQ(answered, expected);
    if (c.pauseMs < 0) {
        ASSERT_FALSE(sim->log().empty());
        EXPECT_EQ(sim->log().front().frame, broadcast + read) << "one frame, whole";
        EXPECT_EQ(sim->stats().badCrcRequests, 1);
    }
    EXPECT_EQ(answers.toHex(' '), expectedAnswers.toHex(' '));
    EXPECT_EQ(sim->reg(1500), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CtlsimFraming,
    ::testing::Values(FramingCase{"in_one_write_they_are_one_bad_frame", -1, {Answer::BadFrame}, 0},
                      // 8 bytes take 4.2 ms at 19200 bit/s, the silence 1.8 ms more; a pause can
                      // only grow on a loaded machine.
                      FramingCase{"after_the_wire_time_and_a_silence_each_is_heard", 20, {Answer::Broadcast, Answer::Reply}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
