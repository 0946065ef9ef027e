/*
 * Checks the dialog layer with gtest, in four parts. A scripted Dialogs, installed for a scope,
 * answers boxes from queued answers and records every call. With nothing installed, the layer
 * reports each box and answers it as closed. Helper functions turn Windows-style filters and VB
 * button codes into Qt terms. The Qt implementation is driven by a QTimer started before each
 * blocking call: the call runs its own event loop, so only a timer firing inside it can find the
 * active modal widget, act on it and close it. Each timer gives up after its time limit, so a box
 * that never appears fails the test instead of hanging it.
 */
#include "platform/dialogs/dialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "platform/dialogs/qtdialogs.h"
#include "platform/dialogs/translations.h"
#include "platform/vb/programstate.h"
#include "tests/support/clipping.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/windowinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTimer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace dialogs;

namespace {

// Lists the kind of each recorded call in order, so a whole call sequence compares as one string
// list.
QStringList kinds(const std::vector<ScriptedDialogs::Call>& calls)
{
    QStringList out;
    for (const auto& c : calls)
        out << c.kind;
    return out;
}

// Answers are queued per kind, not in one line. The first MsgBox gets vbNo even though ShowOpen
// runs before it. The second file answer reaches ShowSave because ShowOpen used the first.
TEST(ScriptedDialogs, AnswersEachKindInCallOrderAndRecordsEveryCall)
{
    ScopedScriptedDialogs script;
    script->answerMsgBox(vbNo);
    script->answerMsgBox(vbYes);
    script->answerInput(QStringLiteral("12"));
    script->answerFile(QStringLiteral("/tmp/a.lxp"));
    // An empty optional queues a Cancel for the next file dialog.
    script->answerFile(std::nullopt);
    script->answerColor(QColor(Qt::red));
    script->answerFont(FontChoice{QStringLiteral("Arial"), 10, true});
    script->answerPrinter(true);

    Dialogs& d = current();
    FileRequest open;
    open.title = QStringLiteral("Apri");
    open.fileName = QStringLiteral("x.lxp");
    FileRequest save;
    save.title = QStringLiteral("Salva");
    EXPECT_EQ(d.ShowOpen(open), QStringLiteral("/tmp/a.lxp"));
    EXPECT_EQ(d.MsgBox(QStringLiteral("Salvare?"), vbYesNoCancel | vbQuestion, QStringLiteral("Ladrix")), vbNo);
    d.Beep();
    EXPECT_EQ(d.InputBox(QStringLiteral("Indirizzo")), QStringLiteral("12"));
    EXPECT_EQ(d.MsgBox(QStringLiteral("Sicuro?"), vbYesNo), vbYes);
    EXPECT_EQ(d.ShowSave(save), std::nullopt); // a scripted Cancel
    EXPECT_EQ(d.ShowColor(Qt::black), QColor(Qt::red));
    EXPECT_EQ(d.ShowFont(FontChoice{})->name, QStringLiteral("Arial"));
    QPrinter printer;
    EXPECT_TRUE(d.ShowPrinter(printer));

    // Nine calls in call order, Beep included, though only eight answers were queued.
    EXPECT_EQ(kinds(script->calls()), (QStringList{"ShowOpen", "MsgBox", "Beep", "InputBox", "MsgBox", "ShowSave",
                                                   "ShowColor", "ShowFont", "ShowPrinter"}));
    const auto& box = script->calls()[1];
    EXPECT_EQ(box.prompt, QStringLiteral("Salvare?"));
    EXPECT_EQ(box.title, QStringLiteral("Ladrix"));
    EXPECT_EQ(box.buttons, vbYesNoCancel | vbQuestion);
    EXPECT_EQ(script->calls()[0].title, QStringLiteral("Apri"));
    // lastFileRequest holds the request of the latest file dialog, here the save, not the open.
    EXPECT_EQ(script->lastFileRequest().title, QStringLiteral("Salva"));
    EXPECT_EQ(script->beeps(), 1);
    EXPECT_TRUE(script->unexpected().empty());
    // Every queued answer was used; a leftover would show here.
    EXPECT_EQ(script->pendingAnswers(), 0);
}

// With no answer queued, a MsgBox gets its cancel result: vbOK for an OK-only box, vbCancel
// otherwise. Every other kind gets an empty answer or false. The scripted first MsgBox is not
// counted as unexpected, so unexpected()[0] is the box with prompt b.
TEST(ScriptedDialogs, UnscriptedCallsAreRecordedAndCancelled)
{
    ScopedScriptedDialogs script;
    script->answerMsgBox(vbRetry);
    Dialogs& d = current();
    EXPECT_EQ(d.MsgBox(QStringLiteral("a"), vbRetryCancel), vbRetry);
    EXPECT_EQ(d.MsgBox(QStringLiteral("b"), vbOKOnly | vbExclamation), vbOK);
    EXPECT_EQ(d.MsgBox(QStringLiteral("c"), vbYesNo), vbCancel);
    EXPECT_EQ(d.InputBox(QStringLiteral("d")), std::nullopt);
    EXPECT_EQ(d.ShowOpen({}), std::nullopt);
    EXPECT_EQ(d.ShowColor(Qt::white), std::nullopt);
    EXPECT_EQ(d.ShowFont({}), std::nullopt);
    QPrinter printer;
    EXPECT_FALSE(d.ShowPrinter(printer));
    d.Beep(); // needs no answer
    EXPECT_EQ(kinds(script->unexpected()),
              (QStringList{"MsgBox", "MsgBox", "InputBox", "ShowOpen", "ShowColor", "ShowFont", "ShowPrinter"}));
    EXPECT_EQ(script->unexpected()[0].prompt, QStringLiteral("b"));
}

TEST(ScriptedDialogs, ScopesRestoreWhatWasInstalledBefore)
{
    install(std::make_unique<QtDialogs>()); // as a program does when it starts
    Dialogs* before = &current();
    {
        ScopedScriptedDialogs outer;
        EXPECT_EQ(&current(), &*outer);
        {
            ScopedScriptedDialogs inner;
            EXPECT_EQ(&current(), &*inner);
            current().MsgBox(QStringLiteral("inner"));
            EXPECT_EQ(inner->calls().size(), 1u);
        }
        EXPECT_EQ(&current(), &*outer);
        EXPECT_TRUE(outer->calls().empty());
        // Installing inside a scope replaces what the scope put in, yet the scope still restores
        // what was there when it opened.
        install(std::make_unique<ScriptedDialogs>());
        EXPECT_NE(&current(), &*outer);
        // install(nullptr) leaves a Dialogs in place that is not the Qt one, so current() still
        // returns a usable reference.
        install(nullptr);
        EXPECT_EQ(dynamic_cast<QtDialogs*>(&current()), nullptr);
    }
    // The outer scope restores the QtDialogs installed before it, despite the installs made inside
    // it.
    EXPECT_EQ(&current(), before);
    // Leaves nothing installed, so later tests do not open real Qt boxes through current().
    install(nullptr);
}

// Core links no widget library and shows no box of its own: a box asked for while no program
// or test installed dialogs is a wiring fault, reported, and answered as if closed.
TEST(NoDialogsInstalled, EveryBoxIsReportedAndAnsweredAsClosed)
{
    QStringList reports;
    // The handler collects each report instead of its usual handling.
    vb::MissingInterfaceHandler previous =
        vb::setMissingInterfaceHandler([&](const QString& message) { reports << message; });
    install(nullptr);
    Dialogs& d = current();
    EXPECT_EQ(d.MsgBox(QStringLiteral("save?"), vbYesNoCancel), vbCancel);
    EXPECT_EQ(d.MsgBox(QStringLiteral("done"), vbOKOnly), vbOK);
    EXPECT_EQ(d.ShowOpen({}), std::nullopt);
    // The previous handler is put back before the assertions, so a failing ASSERT that returns
    // early does not leave this one installed.
    vb::setMissingInterfaceHandler(std::move(previous));
    // One report per box: two MsgBox calls and one ShowOpen.
    ASSERT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports[0].contains(QLatin1String("dialogs::Dialogs::MsgBox"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[2].contains(QLatin1String("ShowOpen")));
}

TEST(DialogHelpers, WindowsFiltersBecomeQtNameFilters)
{
    struct Case {
        const char* windows;
        QStringList qt;
    };
    // Each description and pattern pair becomes one Qt filter. Semicolons between patterns become
    // spaces and *.* becomes *. An empty description takes the pattern as its name. A description
    // left without a pattern is dropped, and an empty string gives no filters.
    const Case cases[] = {
        {"Ladder project (*.lxp)|*.lxp|All files|*.*", {"Ladder project (*.lxp)", "All files (*)"}},
        {"Pictures|*.bmp;*.jpg", {"Pictures (*.bmp *.jpg)"}},
        {"|*.txt", {"*.txt (*.txt)"}},
        {"Odd trailing part|*.a|Dangling", {"Odd trailing part (*.a)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtNameFilters(QString::fromLatin1(c.windows)), c.qt) << c.windows;
}

TEST(DialogHelpers, ButtonCodesAndLineBreaks)
{
    // The default-button bits leak into neither buttonsOf nor iconOf.
    const int code = vbYesNoCancel | vbCritical | 256; // second button is the default
    EXPECT_EQ(buttonsOf(code), vbYesNoCancel);
    EXPECT_EQ(iconOf(code), vbCritical);
    EXPECT_EQ(cancelResultOf(code), vbCancel);
    // An OK-only box has no Cancel, so closing it answers vbOK.
    EXPECT_EQ(cancelResultOf(vbOKOnly | vbInformation), vbOK);
    // A CRLF pair and a lone CR each become one newline, and no blank line is added.
    EXPECT_EQ(normalizeLineBreaks(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
}

// A message box is as wide as its whole title, however short its text: the test programs' "the
// port does not open" shows its title whole.
TEST(QtMessageBox, IsAsWideAsItsTitle)
{
    QtDialogs boxes;
    // Starts non-empty so the final check fails if the box was never seen.
    QStringList cut = {QStringLiteral("no box shown")};
    // Looks every 10 ms for the box the blocking MsgBox below opens. It records any text the box
    // clips, then clicks OK so MsgBox returns.
    QTimer look;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            // After 10 seconds it stops looking; cut still holds its first entry, so the test
            // fails rather than hangs.
            if (clock.elapsed() > 10000)
                look.stop();
            return;
        }
        look.stop();
        cut = testsupport::clippedTexts(*box);
        box->button(QMessageBox::Ok)->click();
    });
    look.start(10);
    EXPECT_EQ(boxes.MsgBox(QStringLiteral("Porta seriale inesistente o già in uso!"), vbOKOnly | vbExclamation,
                           QStringLiteral("Errore nell'apertura della porta seriale")),
              vbOK);
    // Comparing the joined texts with an empty string puts every clipped text into the failure
    // message.
    EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "");
}

// The save dialog answers the name as it was typed, in the folder shown: Qt's own reading takes a
// name with double quotes for a list of quoted names and answered the first of them alone.
TEST(QtFileDialog, ASaveAnswersTheTypedNameWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")));
    const QString folder = dir.filePath(QStringLiteral("a"));
    // One name with double quotes and non-ASCII letters, one plain name whose extension differs
    // from the filter, and one that is only a quoted word.
    for (const QString& typed : {QStringLiteral("Pompa \"A\" €š.lxp"), QStringLiteral("impianto.bak"), QStringLiteral("\"A\"")}) {
        SCOPED_TRACE(typed.toStdString());
        QtDialogs dialogs;
        FileRequest request;
        request.filter = QStringLiteral("Progetto Ladrix (*.lxp)|*.lxp");
        request.initDir = folder;
        // With no overwrite prompt, Return ends the dialog at once.
        request.confirmOverwrite = false;
        bool typedIn = false;
        QTimer type;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&type, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The timer waits until the dialog has a visible fileNameEdit child and a window to
            // send keys to.
            auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || !edit->isVisible() || !dialog->windowHandle()) {
                if (clock.elapsed() > 10000)
                    type.stop();
                return;
            }
            type.stop();
            edit->setFocus();
            testsupport::WindowInput input(*dialog);
            for (const QChar ch : typed)
                input.key(ch.isLetterOrNumber() ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown), Qt::NoModifier, QString(ch));
            input.key(Qt::Key_Return);
            typedIn = true;
        });
        type.start(10);
        const std::optional<QString> chosen = dialogs.ShowSave(request);
        EXPECT_TRUE(typedIn);
        ASSERT_TRUE(chosen.has_value());
        // The answer is the typed name joined to the folder, with no extension added and the
        // quotes kept.
        EXPECT_EQ(chosen->toStdString(), QDir(folder).filePath(typed).toStdString());
    }
}

// Every box of the layer holds the whole program, not only the window that was active when it
// opened: a click on another window of the program does nothing while the box waits.
TEST(QtBoxes, EachHoldsEveryWindowOfTheProgram)
{
    // Each case opens one kind of box from QtDialogs; the call blocks until the timer rejects the
    // box.
    const struct {
        const char* name;
        std::function<void(QtDialogs&)> open;
    } cases[] = {
        {"message box", [](QtDialogs& d) { d.MsgBox(QStringLiteral("?"), vbOKOnly, QString()); }},
        {"input box", [](QtDialogs& d) { d.InputBox(QStringLiteral("?"), QString(), QString()); }},
        {"open dialog", [](QtDialogs& d) { d.ShowOpen(FileRequest()); }},
        {"save dialog", [](QtDialogs& d) { d.ShowSave(FileRequest()); }},
        {"print dialog", [](QtDialogs& d) {
             QPrinter printer;
             d.ShowPrinter(printer);
         }},
    };
    // owner is made active before each box opens; other holds a button whose clicks must not
    // arrive while a box is up.
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QWidget other;
    other.resize(200, 100);
    // The button is a child of other and is deleted with it.
    auto* button = new QPushButton(QStringLiteral("other"), &other);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        clicks = 0;
        bool shown = false;
        QTimer look;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // Waits until the box's window is exposed, so the click comes while the box is really
            // up.
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) {
                if (clock.elapsed() > testsupport::kLoadedEventMs)
                    look.stop();
                return;
            }
            look.stop();
            shown = true;
            // Clicks the button in the other window while the box waits. Flushing the window
            // system queue and running events delivers the click before the box is rejected.
            testsupport::WindowInput(*button).click(*button);
            QWindowSystemInterface::flushWindowSystemEvents();
            QCoreApplication::processEvents();
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
        });
        look.start(10);
        QtDialogs dialogs;
        c.open(dialogs);
        EXPECT_TRUE(shown);
        EXPECT_EQ(clicks, 0) << "another window took a click under the box";
    }
    // The same click with no box up.
    testsupport::WindowInput(*button).click(*button);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

// The standard buttons speak the interface language once Qt's translations are loaded.
TEST(QtTranslations, StandardButtonsSpeakTheLanguageLoaded)
{
    // The test expects no translator to be loaded for English.
    EXPECT_EQ(loadQtTranslations(QLocale(QLocale::English)), nullptr);
    QTranslator* italian = loadQtTranslations(QLocale(QLocale::Italian));
    ASSERT_NE(italian, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    // Removing and deleting the translator puts the untranslated text back for later tests, as the
    // last check confirms.
    QCoreApplication::removeTranslator(italian);
    delete italian;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
