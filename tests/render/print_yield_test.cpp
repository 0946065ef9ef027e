// The symbolic view lets pending window messages run once at each separator title, but no user
// input: a click or key in the middle of a printed page could start a second print, edit the
// sheet or open another project. The writer runs on a thread whose event dispatcher records
// how it was asked to process events.
#include "tests/render/printtest.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <memory>

namespace printtest {
namespace {

class RecordingDispatcher : public QAbstractEventDispatcher {
public:
    std::vector<QEventLoop::ProcessEventsFlags> calls;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override
    {
        calls.push_back(flags);
        return false;
    }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return true; }
    bool unregisterTimers(QObject*) override { return true; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

struct YieldCase {
    const char* name;
    bool symbolic;
    QString title;       // in column 0
    QString secondTitle; // in column 9
    size_t yields;
};

void PrintTo(const YieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class Yield : public PrintPage, public ::testing::WithParamInterface<YieldCase> {};

TEST_P(Yield, RunsPendingMessagesOncePerTitleButNoUserInput)
{
    const YieldCase& c = GetParam();
    testsupport::putSeparator(3, c.title);
    testsupport::putComment(3, 9, c.secondTitle);
    FormStampa& stampa = form();

    auto* dispatcher = new RecordingDispatcher; // the thread owns it
    std::unique_ptr<QThread> thread(QThread::create([&] {
        if (c.symbolic)
            stampa.WritePageVar(3, 1);
        else
            stampa.WritePage(3, 1);
    }));
    thread->setEventDispatcher(dispatcher);
    std::vector<QEventLoop::ProcessEventsFlags> calls;
    QObject::connect(thread.get(), &QThread::finished, thread.get(), [&] { calls = dispatcher->calls; }, Qt::DirectConnection);
    thread->start();
    ASSERT_TRUE(thread->wait(10000));

    ASSERT_EQ(calls.size(), c.yields);
    for (const auto flags : calls)
        EXPECT_TRUE(flags.testFlag(QEventLoop::ExcludeUserInputEvents));
    EXPECT_EQ(canvas.pictureAt(0, 12), 12); // the row was printed all the same
}

INSTANTIATE_TEST_SUITE_P(Cases, Yield,
                         ::testing::Values(YieldCase{"SymbolicTwoTitles", true, "(Main) Pumps", "Part two", 2},
                                           YieldCase{"SymbolicBlankTitles", true, "   ", "", 0},
                                           YieldCase{"CodeView", false, "(Main) Pumps", "Part two", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace printtest
