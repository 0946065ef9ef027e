// The boot-mode protocol against a simulated controller, with the policies the loaders differ
// by; the frames as the controllers check them.
#include "platform/comm/bootprotocol.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr int kCom = 9;

TEST(BootFrame, CarriesAddressDataPaddingAndTheControllersCheckValue)
{
    struct Case {
        uint32_t address;
        qsizetype bytes;
    };
    for (const Case& c : {Case{0, 128}, Case{0x1FF80, 5}, Case{0x123456, 0}}) {
        QByteArray data(c.bytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < c.bytes; ++i)
            data[i] = char(0xF0 - i);
        const QByteArray f = comm::bootFrame(c.address, data);
        ASSERT_EQ(f.size(), 133);
        EXPECT_EQ(uint32_t(uint8_t(f[0])) << 16 | uint32_t(uint8_t(f[1])) << 8 | uint8_t(f[2]), c.address);
        EXPECT_TRUE(f.mid(3, c.bytes) == data);
        EXPECT_TRUE(f.mid(3 + c.bytes, 128 - c.bytes) == QByteArray(128 - c.bytes, char(0xFF)));
        EXPECT_EQ((uint8_t(f[131]) << 8) | uint8_t(f[132]), ctlsim::frameCheck(f));
    }
    // The top frame of the 24-bit addresses, and none that would wrap to the bottom.
    EXPECT_EQ(comm::bootFrame(0xFFFF80, QByteArray(128, 'x')).size(), 133);
    EXPECT_TRUE(comm::bootFrame(0xFFFF81, QByteArray(1, 'x')).isEmpty());
    EXPECT_TRUE(comm::bootFrame(0x1000000, QByteArray(1, 'x')).isEmpty());
}

class BootProtocol : public ::testing::Test {
protected:
    void start(ctlsim::Config cfg = testsupport::modelConfig("KR470A"))
    {
        sim = std::make_unique<testsupport::SimulatedController>(std::move(cfg), kCom);
        ASSERT_TRUE(sim->started());
        com.setCommPort(kCom);
        com.setPortOpen(true);
        com.setSettings(QStringLiteral("19200,N,8,1"));
        com.setInputLen(1);
    }
    void TearDown() override
    {
        if (com.PortOpen())
            com.setPortOpen(false);
    }
    // Every answer the simulator gives is waited for with a loaded machine's margin; a case that
    // runs a wait out on purpose shortens that wait alone.
    static comm::BootPolicy quick()
    {
        comm::BootPolicy p;
        p.syncAnswerMs = testsupport::kLoadedAnswerMs;
        p.times = testsupport::loadedMachineBootTimes();
        p.times.pauseBeforeFramesMs = 0;
        return p;
    }

    std::unique_ptr<testsupport::SimulatedController> sim;
    comm::MSComm com;
};

TEST_F(BootProtocol, WhichBytesEndTheSynchronisationTries)
{
    struct Case {
        int syncAnswer;
        int tries;
    };
    // The controller answers its first 0x00 with 0x7F.
    for (const Case& c : {Case{-1, 1}, Case{0x00, 2}}) {
        SCOPED_TRACE(c.syncAnswer);
        ctlsim::Config cfg = testsupport::modelConfig("KR470A");
        cfg.faults.oddSyncAnswers = 1;
        cfg.faults.oddSyncAnswer = QByteArray(1, char(0x7F));
        start(cfg);
        comm::BootPolicy p = quick();
        p.syncAnswer = c.syncAnswer;
        comm::BootLoaderProtocol boot(com, p);
        EXPECT_TRUE(boot.sync().ok());
        EXPECT_EQ(boot.syncTriesSent(), c.tries);
        com.setPortOpen(false);
        sim.reset();
    }
}

TEST_F(BootProtocol, SilenceAfterTheEraseByteCanStartTheTriesAgain)
{
    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.faults.ignoreErase = 2;
    start(cfg);
    comm::BootPolicy p = quick();
    p.resyncOnEraseSilence = true;
    comm::BootLoaderProtocol boot(com, p);
    EXPECT_TRUE(boot.sync().ok());
    EXPECT_EQ(boot.syncTriesSent(), 3);
    EXPECT_EQ(boot.eraseSends(), 3);
}

// A controller that answers every 0x00 but never 0x55: each silence is a failed try, so the
// tries end it.
TEST_F(BootProtocol, SilenceAfterTheEraseByteFailsTheTry)
{
    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.faults.ignoreErase = -1;
    start(cfg);
    comm::BootPolicy p = quick();
    p.resyncOnEraseSilence = true;
    p.syncTries = 6;
    p.eraseSends = 6;
    p.times.eraseAnswerMs = 5;
    comm::BootLoaderProtocol boot(com, p);
    EXPECT_EQ(boot.sync().outcome, comm::BootOutcome::SyncNotAnswered);
    EXPECT_EQ(boot.syncTriesSent(), 6);
    EXPECT_EQ(boot.eraseSends(), 6);
}

TEST_F(BootProtocol, APortLostDuringTheKernelEndsItAsAPortError)
{
    start();
    comm::BootLoaderProtocol boot(com, quick());
    ASSERT_TRUE(boot.sync().ok());
    QTimer::singleShot(30, [this] { com.setPortOpen(false); });
    const comm::BootResult r = boot.uploadKernel(QByteArray(20000, char(0x11)));
    EXPECT_EQ(r.outcome, comm::BootOutcome::PortError);
    EXPECT_FALSE(r.detail.isEmpty());
    EXPECT_LT((*sim)->kernel().size(), 20000);
}

// One loader's kernel expects a frame of fill after an image of whole frames; the others end
// with the image's last byte.
TEST_F(BootProtocol, WhereTheImageEnds)
{
    struct Case {
        bool endsOnShortFrame;
        qsizetype bytes;
        int frames;
    };
    start(testsupport::pacedConfig("KR470A"));
    for (const Case& c : {Case{false, 256, 2}, Case{false, 200, 2}, Case{true, 256, 3}, Case{true, 200, 2}, Case{true, 1000, 8}}) {
        SCOPED_TRACE(testing::Message() << c.endsOnShortFrame << " " << c.bytes);
        comm::BootPolicy p = quick();
        p.endsOnShortFrame = c.endsOnShortFrame;
        std::vector<int> progress;
        p.progress = [&](int value, int max) {
            if (max == 32767)
                progress.push_back(value);
        };
        comm::BootLoaderProtocol boot(com, p);
        ASSERT_TRUE(boot.sync().ok());
        ASSERT_TRUE(boot.uploadKernel(QByteArray(16, char(0x42))).ok());
        const QByteArray image(c.bytes, char(0x3C));
        ASSERT_TRUE(boot.sendImage(image, 0).ok());
        EXPECT_EQ(boot.framesAcknowledged(), c.frames);
        EXPECT_EQ((*sim)->transfers().back().frames, c.frames);
        const QByteArray memory = (*sim)->memory();
        EXPECT_TRUE(memory.left(c.bytes) == image);
        EXPECT_TRUE(memory.mid(c.bytes, c.frames * 128 - c.bytes) == QByteArray(c.frames * 128 - c.bytes, char(0xFF)));
        // One frame behind, full at the end, never past it.
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 32767);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress[1], 0);
        if (c.bytes == 1000) {
            // After the n-th frame: (n - 1) × 128 × 32767 / 1000.
            EXPECT_EQ(progress, (std::vector<int>{0, 0, 4194, 8388, 12582, 16776, 20970, 25165, 29359, 32767}));
        }
        // A fresh controller in its main program for the next case.
        com.setPortOpen(false);
        sim.reset();
        start(testsupport::pacedConfig("KR470A"));
    }
}

// On a busy computer the loader may get a core only after the controller's answer, given in
// time, has come and the wait's time has passed: the answer is taken, the frame not sent again.
TEST_F(BootProtocol, AnAnswerThatCameWhileTheLoaderWaitedForACoreIsTaken)
{
    start(testsupport::pacedConfig("KR470A"));
    {
        comm::BootLoaderProtocol boot(com, quick());
        ASSERT_TRUE(boot.sync().ok());
        ASSERT_TRUE(boot.uploadKernel(QByteArray(16, char(0x42))).ok());
    }
    // Each frame answered a while after it came, well within the loader's wait.
    constexpr int kAnswerAfterMs = 150;
    constexpr int kFrameAnswerMs = 400;
    (*sim)->changeFaults([](ctlsim::Faults& f) {
        f.lateAcks = -1;
        f.lateAckMs = kAnswerAfterMs;
    });
    comm::BootPolicy p = quick();
    p.times.frameAnswerMs = kFrameAnswerMs;
    p.times.lateAnswerQuietMs = 100;
    comm::BootLoaderProtocol boot(com, p);
    // The loader's look at its input that finds none once a frame has reached the controller,
    // before its answer comes: the loader loses its core right after it, until the answer is in
    // and the wait's time long past.
    int held = 0;
    comm::onEmptyInputForTests([&] {
        if ((*sim)->stats().framesAccepted <= held)
            return;
        ++held;
        QThread::msleep(kAnswerAfterMs + kFrameAnswerMs + 100);
    });
    const auto unhook = qScopeGuard([] { comm::onEmptyInputForTests({}); });
    const QByteArray image(300, char(0x5A));
    EXPECT_TRUE(boot.sendImage(image, 0).ok());
    EXPECT_EQ(held, 3);
    EXPECT_EQ(boot.frameSends(), 3);
    EXPECT_EQ((*sim)->stats().framesRepeated, 0);
    EXPECT_TRUE((*sim)->memory().left(300) == image);
}

TEST_F(BootProtocol, NothingGoesOutForAnEmptyOrOverlongKernelOrAnEmptyImage)
{
    start();
    comm::BootLoaderProtocol boot(com, quick());
    EXPECT_EQ(boot.uploadKernel(QByteArray()).outcome, comm::BootOutcome::BadInput);
    EXPECT_EQ(boot.uploadKernel(QByteArray(32768, 'k')).outcome, comm::BootOutcome::BadInput);
    EXPECT_EQ(boot.sendImage(QByteArray(), 0).outcome, comm::BootOutcome::BadInput);
    EXPECT_TRUE((*sim)->log().empty());
}

// The frames of an image must lie below the 24 bits of their address: an image that would reach
// past them is refused before its first frame, whichever end rule makes the frame that would.
TEST_F(BootProtocol, AnImagePastTheFrameAddressesIsRefusedWithNothingSent)
{
    struct Case {
        const char* what;
        uint32_t start;
        qsizetype bytes;
        bool endsOnShortFrame;
        uint32_t endAddress;
        bool fits;
    } const cases[] = {
        {"the top two frames", 0xFFFF00, 256, false, 0, true},
        {"image bytes past the end address", 0xFFFF80, 4096, false, 0x1000000, false},
        {"image bytes past an end address below the top", 0x10000, 0x10001, false, 0x20000, false},
        {"the frame of fill alone stopped by the end address", 0xFFFF00, 256, true, 0x1000000, true},
        {"a third frame", 0xFFFF00, 257, false, 0, false},
        {"the frame of fill after whole frames", 0xFFFF00, 256, true, 0, false},
        {"a program area's image of nearly 16 MiB", 0x20000, 16646400, true, 0, false},
        {"a start past the addresses", 0xFFFFFFF0, 1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        comm::BootPolicy p = quick();
        p.endsOnShortFrame = c.endsOnShortFrame;
        p.endAddress = c.endAddress;
        comm::BootLoaderProtocol boot(com, p);
        ASSERT_TRUE(boot.sync().ok());
        ASSERT_TRUE(boot.uploadKernel(QByteArray(16, char(0x42))).ok());
        (*sim)->clearLog();
        const comm::BootResult r = boot.sendImage(QByteArray(c.bytes, char(0x5A)), c.start);
        if (c.fits) {
            // The first frame goes out; the simulator refuses it only because its transfers
            // start at 0 or 0x20000.
            EXPECT_EQ(r.outcome, comm::BootOutcome::FrameRefused);
            EXPECT_EQ(boot.frameSends(), 1);
            EXPECT_EQ((*sim)->stats().framesRefused, 1);
        } else {
            EXPECT_EQ(r.outcome, comm::BootOutcome::AddressOutOfRange);
            EXPECT_EQ(boot.frameSends(), 0);
            EXPECT_EQ((*sim)->stats().framesRefused, 0);
            EXPECT_TRUE((*sim)->log().empty());
        }
        com.setPortOpen(false);
        sim.reset();
    }
}

} // namespace
