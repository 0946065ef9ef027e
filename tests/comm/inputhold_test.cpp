// User input that arrives while an exchange with a controller waits: held, then delivered in
// its order once the last exchange has ended; a dialog the exchange opens still answers.
#include "platform/comm/inputhold.h"
#include "platform/vb/runtime.h"
#include "tests/support/qstringprint.h"
#include "tests/support/windowinput.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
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
        input->moveTo(window, QPoint(2, 2)); // the window's margin, on no button
        QCoreApplication::processEvents();
    }
    // What an exchange's waits do meanwhile.
    static void yieldAWhile()
    {
        for (int i = 0; i < 5; ++i)
            vb::DoEvents();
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

TEST_F(Buttons, WithoutAHoldInputRunsAtOnce)
{
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(clicks, QStringList{"first"});
    EXPECT_EQ(comm::InputHold::heldEvents(), 0);
}

} // namespace
