// The form base: a new form is its class, its controls and its handlers; loading, unloading,
// the window list and modal showing come with it.
#include "platform/forms/form.h"
#include "platform/shell/windows.h"
#include "tests/support/programtest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// What the test forms' events did, in order.
QStringList& events()
{
    // Shared by every test in the file; the fixture clears it before and after each test.
    static QStringList e;
    return e;
}

// A form as every later window is written.
class FormGreeting : public forms::Form<FormGreeting, QDialog> {
    Q_OBJECT
public:
    FormGreeting()
    {
        TxtName = new QLineEdit(this);
        CmdOk = new QPushButton(QStringLiteral("OK"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(TxtName);
        layout->addWidget(CmdOk);
        connect(CmdOk, &QPushButton::clicked, this, &FormGreeting::CmdOk_Click);
    }

    void Form_Load() override
    {
        events() << QStringLiteral("load");
        setWindowTitle(QStringLiteral("Greeting"));
    }
    // Records the unload mode: Unload() passes 1 and the close box passes 0. A nonzero Cancel
    // keeps the form loaded.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override
    {
        events() << QStringLiteral("query %1").arg(UnloadMode);
        Cancel = KeepOpen ? 1 : 0;
    }
    void Form_Unload(int&) override { events() << QStringLiteral("unload"); }
    void CmdOk_Click()
    {
        // The name is copied before Unload, because the form and its box are gone afterwards.
        Greeted = TxtName->text();
        Unload();
    }

    QLineEdit* TxtName = nullptr;
    QPushButton* CmdOk = nullptr;
    bool KeepOpen = false;
    // Static, so the greeting outlives the form; the tests read it after the form has unloaded.
    static inline QString Greeted;
};

// A window whose load fails.
class FormBroken : public forms::Form<FormBroken> {
    Q_OBJECT
public:
    // Load must pass this exception on to its caller and leave nothing loaded or listed.
    void Form_Load() override { throw std::runtime_error("no data"); }
};

// A plain window shown modally; hiding it ends the modal showing and it stays loaded.
class FormPanel : public forms::Form<FormPanel> {
    Q_OBJECT
};

class Forms : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        events().clear();
        FormGreeting::Greeted.clear();
    }
    void TearDown() override { events().clear(); }
};

TEST_F(Forms, LoadAndUnloadRunTheFormsEventsAndKeepTheWindowList)
{
    EXPECT_FALSE(FormGreeting::IsLoaded());
    FormGreeting& form = FormGreeting::Load();
    // Each Load returns the same instance.
    EXPECT_EQ(&FormGreeting::Load(), &form) << "one program-wide instance";
    EXPECT_EQ(FormGreeting::instance(), &form);
    EXPECT_FALSE(form.isVisible()) << "loaded is not shown";
    EXPECT_EQ(events(), QStringList{QStringLiteral("load")});
    // The loaded form becomes the list's foreground window even while it is hidden.
    const int32_t handle = shell::windowList().foreground();
    EXPECT_EQ(shell::windowList().title(handle), QStringLiteral("Greeting"));

    FormGreeting::Show();
    EXPECT_TRUE(form.isVisible());
    FormGreeting::Hide();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(FormGreeting::IsLoaded());

    EXPECT_TRUE(FormGreeting::Unload());
    EXPECT_FALSE(FormGreeting::IsLoaded());
    // Unload runs the query with mode 1 and then the unload event, after the load event.
    EXPECT_EQ(events(), (QStringList{QStringLiteral("load"), QStringLiteral("query 1"), QStringLiteral("unload")}));
    EXPECT_EQ(shell::windowList().title(handle), QString()) << "gone from the window list";
    EXPECT_EQ(shell::windowList().foreground(), 0);
}

TEST_F(Forms, QueryUnloadKeepsTheFormAndTheCloseBoxAsksToo)
{
    FormGreeting& form = FormGreeting::Show();
    form.KeepOpen = true;
    EXPECT_FALSE(FormGreeting::Unload());
    // The close box asks too, with mode 0, and is refused in the same way.
    form.close();
    EXPECT_TRUE(FormGreeting::IsLoaded());
    EXPECT_EQ(events(), (QStringList{QStringLiteral("load"), QStringLiteral("query 1"), QStringLiteral("query 0")}));

    form.KeepOpen = false;
    form.close();
    EXPECT_FALSE(FormGreeting::IsLoaded());
    EXPECT_EQ(events().last(), QStringLiteral("unload"));
}

TEST_F(Forms, AModalFormIsDrivenThroughTheTestHook)
{
    // The hook stands in for the modal loop: it gets the shown form, fills it in and clicks OK,
    // which unloads it before ShowModal returns.
    forms::setModalHookForTests([](QWidget& shown) {
        auto& form = static_cast<FormGreeting&>(shown);
        form.TxtName->setText(QStringLiteral("Ada"));
        form.CmdOk->click();
    });
    FormGreeting::ShowModal();
    EXPECT_EQ(FormGreeting::Greeted, QStringLiteral("Ada"));
    EXPECT_FALSE(FormGreeting::IsLoaded());
}

TEST_F(Forms, TheRealModalLoopReturnsWhenTheFormUnloadsItself)
{
    // A zero-delay timer fires inside the real modal loop. An ASSERT in this lambda only leaves
    // the lambda.
    QTimer::singleShot(0, [] {
        FormGreeting* form = FormGreeting::instance();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isModal());
        form->TxtName->setText(QStringLiteral("Grace"));
        form->CmdOk->click();
    });
    FormGreeting::ShowModal();
    EXPECT_EQ(FormGreeting::Greeted, QStringLiteral("Grace"));
    EXPECT_FALSE(FormGreeting::IsLoaded());
}

TEST_F(Forms, AWindowShownModallyReturnsWhenHiddenAndStaysLoaded)
{
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        wasModal = FormPanel::instance() && FormPanel::instance()->isVisible() && FormPanel::instance()->isModal();
        // Hiding alone ends the modal showing; the form stays loaded.
        FormPanel::Hide();
    });
    FormPanel::ShowModal();
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(FormPanel::IsLoaded());
    EXPECT_FALSE(FormPanel::instance()->isVisible());
}

TEST_F(Forms, AFailedLoadReachesTheCallerAndLeavesNothingLoaded)
{
    EXPECT_THROW(FormBroken::Load(), std::runtime_error);
    EXPECT_FALSE(FormBroken::IsLoaded());
    EXPECT_EQ(shell::windowList().foreground(), 0);
}

TEST_F(Forms, TheProgramResetDiscardsLoadedFormsWithoutTheirEvents)
{
    FormGreeting::Show();
    // The reset drops the form without asking it, so no query or unload event follows the load.
    testsupport::resetProgram();
    EXPECT_FALSE(FormGreeting::IsLoaded());
    EXPECT_EQ(events(), QStringList{QStringLiteral("load")});
    EXPECT_EQ(shell::windowList().foreground(), 0);
}

} // namespace

#include "form_test.moc"
