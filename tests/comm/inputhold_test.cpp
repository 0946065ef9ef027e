// User input that arrives while an exchange with a controller waits: held, then delivered in
// its order once the last exchange has ended, except on a button greyed while it waited; a dialog
// the exchange opens still answers.
#include "platform/comm/inputhold.h"
#include "platform/vb/runtime.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/qstringprint.h"
#include "tests/support/windowinput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        auto* layout = new QVBoxLayout(&window);
        first = new QPushButton(QStringLiteral("first"), &window);
        second = new QPushButton(QStringLiteral("second"), &window);
        layout->addWidget(first);
        layout->addWidget(second);
        QObject::connect(first, &QPushButton::clicked, [this] { clicks << QStringLiteral("first"); });
        QObject::connect(second, &QPushButton::clicked, [this] { clicks << QStringLiteral("second"); });
        window.show();
    }

    QWidget window;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    QStringList clicks;
};

TEST_F(Buttons, ClicksDuringNestedHoldsRunInOrderOnceTheOuterEnds)
{
    {
        const comm::InputHold outer;
        QTest::mouseClick(second, Qt::LeftButton);
        {
            const comm::InputHold inner;
            QTest::mouseClick(first, Qt::LeftButton);
            QTest::keyClick(second, Qt::Key_Space);
        }
        QCoreApplication::processEvents(); // the inner hold's end delivers nothing yet
        EXPECT_TRUE(clicks.isEmpty());
        EXPECT_EQ(comm::InputHold::heldEvents(), 6); // press and release, twice; a key press and release
    }
    EXPECT_TRUE(clicks.isEmpty()) << "delivered from the event loop, not inside the code that ended the hold";
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, (QStringList{"second", "first", "second"}));
    EXPECT_FALSE(comm::InputHold::active());
}

TEST_F(Buttons, InputForAWindowClosedMeanwhileIsDropped)
{
    auto* doomed = new QPushButton(QStringLiteral("doomed"), &window);
    QObject::connect(doomed, &QPushButton::clicked, [this] { clicks << QStringLiteral("doomed"); });
    doomed->show();
    {
        const comm::InputHold hold;
        QTest::mouseClick(doomed, Qt::LeftButton);
        QTest::mouseClick(first, Qt::LeftButton);
        delete doomed;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, QStringList{"first"});
}

TEST_F(Buttons, ADialogOpenedInsideTheHoldTakesItsInputTheWindowsBehindItWait)
{
    QDialog box(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    {
        const comm::InputHold hold;
        QTest::mouseClick(first, Qt::LeftButton);
        box.open(); // window-modal, as the exchange's message would be
        QCoreApplication::processEvents();
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(box.result(), QDialog::Accepted);
        EXPECT_TRUE(clicks.isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, QStringList{"first"});
}

// The user's input as the window system brings it, while an exchange waits and yields: the pointer
// comes onto a button, presses and releases, and goes away, all inside the hold.
class WindowSystemInput : public Buttons {
protected:
    void SetUp() override
    {
        Buttons::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        input.emplace(window);
        // The window's margin, on no button; input that comes at once sets the window system's
        // clock against the program's.
        for (int x = 2; x < 7; ++x) {
            input->moveTo(window, QPoint(x, 2));
            QCoreApplication::processEvents();
        }
    }
    // What an exchange's waits do meanwhile.
    static void yieldAWhile()
    {
        for (int i = 0; i < 5; ++i)
            vb::DoEvents();
    }
    // The loop's passes after an exchange: the input it left queued, then whatever follows it.
    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    }
    std::optional<testsupport::WindowInput> input;
};

TEST_F(WindowSystemInput, WithoutAHoldAClickRunsWhenTheLoopTakesIt)
{
    input->click(*second);
    EXPECT_TRUE(clicks.isEmpty()) << "queued, as the window system queues it";
    vb::DoEvents();
    EXPECT_EQ(clicks, QStringList{"second"});
}

TEST_F(WindowSystemInput, ClicksMadeDuringAHoldRunInTheirOrderAfterIt)
{
    {
        const comm::InputHold hold;
        input->click(*second);
        yieldAWhile();
        input->click(*first);
        input->moveTo(window, QPoint(2, 2));
        yieldAWhile();
        EXPECT_TRUE(clicks.isEmpty()) << "nothing runs inside the exchange";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, (QStringList{"second", "first"}));
}

TEST_F(WindowSystemInput, AClickOnAButtonTheExchangeDisabledDoesNothing)
{
    {
        const comm::InputHold hold;
        input->click(*second);
        input->click(*first);
        yieldAWhile();
        second->setEnabled(false);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, QStringList{"first"});
}

// A click made on a greyed button is not one the user could make: it is not carried out when the
// button is enabled again before the loop takes the click, however the greying falls around the
// hold; the button takes the next click made on it once it is enabled.
TEST_F(WindowSystemInput, AClickOnAGreyedButtonIsNotCarriedOutOnceItIsEnabledAgain)
{
    enum class Greyed { BeforeTheHold, InsideTheHoldUntilItsEnd, InsideTheHoldAroundTheClick, AfterTheClick };
    const struct {
        const char* name;
        Greyed greyed;
    } cases[] = {
        {"greyed before the hold, enabled after it (a command's own button)", Greyed::BeforeTheHold},
        {"greyed inside the hold, enabled after it", Greyed::InsideTheHoldUntilItsEnd},
        {"greyed and enabled again inside the hold, clicked in between", Greyed::InsideTheHoldAroundTheClick},
        {"clicked, then greyed while the click waits", Greyed::AfterTheClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        if (c.greyed == Greyed::BeforeTheHold)
            second->setEnabled(false);
        {
            const comm::InputHold hold;
            if (c.greyed == Greyed::InsideTheHoldUntilItsEnd || c.greyed == Greyed::InsideTheHoldAroundTheClick) {
                second->setEnabled(false);
                yieldAWhile();
            }
            input->click(*second);
            input->click(*first);
            input->moveTo(window, QPoint(2, 2));
            yieldAWhile();
            // The exchange goes on a while after the click, as a transfer does.
            QThread::msleep(50);
            if (c.greyed == Greyed::AfterTheClick)
                second->setEnabled(false);
            if (c.greyed == Greyed::InsideTheHoldAroundTheClick)
                second->setEnabled(true);
        }
        second->setEnabled(true);
        settle();
        EXPECT_EQ(clicks, QStringList{"first"});

        input->click(*second);
        input->moveTo(window, QPoint(2, 2));
        settle();
        EXPECT_EQ(clicks, (QStringList{"first", "second"})) << "a click made on the enabled button";
    }
}

// Clicks that waited behind an exchange count in the order they were made: a button greyed when
// its click was made counts as enabled when the click made before it gives it back. The exchange
// ends inside a handler the loop runs ahead of the window system's queue, as a poll's last request
// ends inside its timer; the queue is then taken before anything else the loop has posted.
TEST_F(WindowSystemInput, AClickOnAButtonTheClickBeforeItEnablesIsCarriedOut)
{
    second->setEnabled(false);
    QObject::connect(first, &QPushButton::clicked, second, [this] { second->setEnabled(true); });
    auto hold = std::make_unique<comm::InputHold>();
    input->click(*first);
    input->click(*second);
    input->moveTo(window, QPoint(2, 2));
    yieldAWhile();
    QThread::msleep(20); // the exchange goes on a while after the clicks
    QMetaObject::invokeMethod(&window, [&hold] { hold.reset(); }, Qt::QueuedConnection);
    settle();
    EXPECT_FALSE(comm::InputHold::active());
    EXPECT_EQ(clicks, (QStringList{"first", "second"}));

    // Given back by the program once the exchange is over, not by a click, the button takes no
    // click made while it was greyed.
    clicks.clear();
    second->setEnabled(false);
    hold = std::make_unique<comm::InputHold>();
    input->click(*second);
    input->moveTo(window, QPoint(2, 2));
    yieldAWhile();
    QThread::msleep(20);
    QMetaObject::invokeMethod(&window, [&hold, this] {
        hold.reset();
        second->setEnabled(true);
    }, Qt::QueuedConnection);
    settle();
    EXPECT_TRUE(clicks.isEmpty()) << clicks.join(QLatin1Char(',')).toStdString();
}

// Qt closes the open menus for a modal box again and again until they are gone, without running
// the event loop: a hold that kept a menu's close would spin there for ever. Counted here, and
// the menu hidden after far more closes than Qt ever needs.
class MenuCloses : public QObject {
public:
    explicit MenuCloses(QMenu& menu)
        : menu_(menu)
    {
        QCoreApplication::instance()->installEventFilter(this); // ahead of the hold's own filter
    }
    ~MenuCloses() override { QCoreApplication::instance()->removeEventFilter(this); }

    int asked = 0;
    bool gaveUp = false;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Close || (receiver != &menu_ && receiver != menu_.windowHandle()))
            return false;
        if (++asked < 100 || gaveUp)
            return false;
        gaveUp = true;
        menu_.hide();
        return true;
    }

private:
    QMenu& menu_;
};

// A menu opens while the focus is in a box whose leaving starts an exchange, and the exchange
// shows a box: Qt closes the menu for the box, which is seen and answered, and the hold keeps
// nothing of either.
TEST_F(WindowSystemInput, ABoxOpenedWhileAMenuOpensIsSeenAndAnswered)
{
    auto* edit = new QLineEdit(&window);
    window.layout()->addWidget(edit);
    edit->show();
    QMenu menu(&window);
    menu.addAction(QStringLiteral("item"));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    ASSERT_TRUE(edit->hasFocus());
    ASSERT_EQ(edit->text(), QStringLiteral("a"));
    int exchanges = 0;
    int answered = -1;
    qsizetype heldAfterBox = -1;
    bool menuOpenAtBox = true;
    // How far the box got. A hold that keeps the box's answer from it leaves the box waiting, and
    // the test gives up on it after far longer than a loaded machine takes to show it and click.
    QString stuck = QStringLiteral("the box was never opened");
    QPointer<QDialog> open;
    const QObject watching; // disconnects when the test ends
    QTimer::singleShot(testsupport::kLoadedEventMs, &watching, [&] {
        if (open) {
            stuck += QStringLiteral(" within %1 s").arg(testsupport::kLoadedEventMs / 1000);
            open->reject();
        }
    });
    const MenuCloses closes(menu);
    QObject::connect(edit, &QLineEdit::editingFinished, &watching, [&] {
        // The box's own showing takes the focus again: one exchange at a time, as the port's guard.
        if (exchanges++ > 0)
            return;
        const comm::InputHold hold;
        QDialog box(&window);
        box.setWindowModality(Qt::ApplicationModal);
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (!box.isVisible() || !box.windowHandle()->isExposed())
                return;
            poll.stop();
            menuOpenAtBox = menu.isVisible();
            stuck = menuOpenAtBox ? QStringLiteral("the click on OK never came back to the box (the menu still open over it)")
                                  : QStringLiteral("the click on OK never came back to the box");
            testsupport::WindowInput(box).click(*ok);
        });
        poll.start(20);
        open = &box;
        stuck = QStringLiteral("the box was never shown and exposed");
        answered = box.exec();
        heldAfterBox = comm::InputHold::heldEvents();
    });

    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    settle();

    EXPECT_FALSE(closes.gaveUp) << "Qt closed the menu for the box " << closes.asked << " times and it stayed open";
    EXPECT_EQ(answered, QDialog::Accepted) << stuck.toStdString();
    EXPECT_FALSE(menuOpenAtBox) << "the box was shown under the menu";
    EXPECT_EQ(heldAfterBox, 0);
    EXPECT_EQ(comm::InputHold::heldEvents(), 0);
}

TEST_F(Buttons, InputSentToAGreyedButtonDuringAHoldIsDropped)
{
    second->setEnabled(false);
    {
        const comm::InputHold hold;
        QTest::mouseClick(second, Qt::LeftButton);
        QTest::mouseClick(first, Qt::LeftButton);
        EXPECT_EQ(comm::InputHold::heldEvents(), 2); // the press and release on the enabled one
    }
    second->setEnabled(true);
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(clicks, QStringList{"first"});
}

// More input than a user gives while a controller answers: what the program sends a widget beyond
// it is dropped, as input for a window a box blocks is, and the rest runs in its order.
TEST_F(Buttons, InputBeyondAUsersWorthDuringAHoldIsDropped)
{
    {
        const comm::InputHold hold;
        for (int i = 0; i < 300; ++i)
            QTest::mouseClick(first, Qt::LeftButton);
        EXPECT_EQ(comm::InputHold::heldEvents(), 512);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.size(), 256);
}

// A window that asks before it closes (as one with unsaved work does) and stays open.
class AskingWindow : public QWidget {
public:
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++asked;
        e->ignore();
    }
};

// The title bar's close clicked twice while an exchange waits, and taken by a loop of the
// program's own: the window is asked once, after the exchange, as a second close asks nothing new.
TEST(CloseDuringAHold, AWindowClosedTwiceIsAskedOnceAfterTheHold)
{
    AskingWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    {
        const comm::InputHold hold;
        testsupport::WindowInput input(window);
        input.close();
        input.close();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.asked, 0) << "nothing runs inside the exchange";
    }
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(window.asked, 1);
    EXPECT_TRUE(window.isVisible());
}

// A menu the window system closes while an exchange waits and a loop of the program's takes its
// queue (as Qt closes a menu for a box opened over it): a popup's close is never held, nor the
// close its widget then gets, so the menu is gone at once and nothing waits for the hold's end.
TEST(CloseDuringAHold, AMenuClosedByTheWindowSystemClosesAtOnce)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu(&window);
    menu.addAction(QStringLiteral("item"));
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    {
        const comm::InputHold hold;
        testsupport::WindowInput(menu).close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(comm::InputHold::heldEvents(), 0);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(Buttons, WithoutAHoldInputRunsAtOnce)
{
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(clicks, QStringList{"first"});
    EXPECT_EQ(comm::InputHold::heldEvents(), 0);
}

} // namespace
