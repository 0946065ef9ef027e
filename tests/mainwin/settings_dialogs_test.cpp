// The settings dialogs: the communication-port dialog from the port menu, the auto-save interval
// from the tools menu, and the notice before the outside editor starts.
#include "fixture.h"
#include "link/formanalisidispositivo.h"
#include "mainwin/formautosave.h"
#include "mainwin/frmproperties.h"
#include "mainwin/msgopeneditor.h"
#include "tests/support/clipping.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/pageshots.h"
#include "tests/support/simcontroller.h"
#include "tests/support/windowinput.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QTest>
#include <string>

namespace mainwintest {
namespace {

// ---------------------------------------------------------------------------------------------
// Communication-port dialog

// The toolbar shows the address frame through its action (in its overflow menu when the
// window is narrow).
bool addressFrameShown(MDIFormMain& main)
{
    // Asks the action rather than the widget, so the answer is the same whether the frame
    // currently sits on the bar or in its overflow menu.
    for (QAction* a : main.ToolbarMDI->actions())
        if (main.ToolbarMDI->widgetForAction(a) == main.FrameMb)
            return a->isVisible();
    // Reaching here means no toolbar action holds the frame; the test records a failure and
    // reports the frame as hidden.
    ADD_FAILURE() << "no address frame on the toolbar";
    return false;
}

// How a dialog run ends; the editor notice has no Cancel button, and a case asking for one fails
// inside its hook.
enum class Finish { Ok, Cancel, CloseBox, Escape };

// One row per port-dialog scenario, with fields grouped in the order the modal hook uses them: the
// stored settings, what opening must show, what the user does, and the outcome.
struct PortCase {
    const char* name;
    // Settings when the dialog opens.
    int16_t port;
    bool multi;
    int16_t replyDelay;
    int16_t retryDelay;
    // What the dialog shows at opening.
    int openPortIndex;
    const char* openText0;
    const char* openText1;
    bool openDelaysEnabled;
    // What the user does: an option clicked (-1 none), a port chosen (-1 none), the delay
    // boxes retyped (nullptr: left as they are), and how the dialog ends.
    int option;
    int choosePort;
    const char* type0;
    const char* type1;
    Finish finish;
    // The outcome: the settings, the address frame, the address list's text, and the box a
    // refused OK names (-1: none; the dialog then stays open).
    int16_t wantPort;
    bool wantMulti;
    int16_t wantReply;
    int16_t wantRetry;
    bool wantFrameShown;
    const char* wantAddress;
    // 0 names the reply-delay box (Text1[0]) and 1 the retry-delay box (Text1[1]), which picks the
    // label in the expected message prompt.
    int refusedBox;
};
// Lets GoogleTest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PortCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortDialog : public ProgramFolder, public ::testing::WithParamInterface<PortCase> {};

// Drives the dialog only through the port menu, so loading, the modal run and unloading are all
// the main window's own.
TEST_P(PortDialog, OpensFromThePortMenuAndLeavesTheSettings)
{
    const PortCase c = GetParam();
    // Settings go in before the main window loads, so the dialog reads them when the menu opens
    // it.
    core::settings().ComPortNumber = c.port;
    core::settings().MultiPlcMode = c.multi;
    core::settings().PlcReplyDelayMs = c.replyDelay;
    core::settings().PcRetryDelayMs = c.retryDelay;
    MDIFormMain& main = loadMainWindow();
    // The address list starts on "7" so the test can see when OK rewrites it; the single-PLC
    // outcomes expect "1".
    main.ComboID->setEditText(QStringLiteral("7"));
    // A refused OK raises one message box; its answer is scripted beforehand so the run does not
    // wait on it.
    if (c.refusedBox >= 0)
        scripted->answerMsgBox(dialogs::vbOK);

    bool shown = false;
    bool openAfterFinish = false;
    // The hook receives the dialog the menu shows modally, and every check and user action happens
    // inside it before the menu trigger returns.
    forms::setModalHookForTests([&](QWidget& form) {
        auto* d = qobject_cast<frmProperties*>(&form);
        ASSERT_NE(d, nullptr);
        shown = true;
        // Shown so that the clicks and key presses below reach live widgets.
        d->show();
        EXPECT_EQ(d->windowTitle(), Variabili_A::LangText(353));
        EXPECT_EQ(d->cboPort->count(), 16);
        EXPECT_EQ(d->cboPort->currentIndex(), c.openPortIndex);
        EXPECT_EQ(d->Text1[0]->text(), QString::fromLatin1(c.openText0));
        EXPECT_EQ(d->Text1[1]->text(), QString::fromLatin1(c.openText1));
        EXPECT_EQ(d->FrameRit->isEnabled(), c.openDelaysEnabled);
        EXPECT_EQ(d->Option1[1]->isChecked(), c.multi);

        // The mode is clicked before anything is typed because the mode enables or disables the
        // delay frame, and that decides whether typing reaches the boxes.
        if (c.option >= 0)
            d->Option1[size_t(c.option)]->click();
        if (c.choosePort >= 0)
            d->cboPort->setCurrentIndex(c.choosePort);
        const char* typed[2] = {c.type0, c.type1};
        for (size_t i = 0; i < 2; ++i) {
            if (!typed[i])
                continue;
            // Cleared first because keyClicks inserts at the cursor instead of replacing the text.
            d->Text1[i]->clear();
            QTest::keyClicks(d->Text1[i], QString::fromLatin1(typed[i]));
        }
        switch (c.finish) {
        case Finish::Ok: d->cmdOK->click(); break;
        case Finish::Cancel: d->cmdCancel->click(); break;
        case Finish::CloseBox: d->close(); break;
        case Finish::Escape: QTest::keyClick(d, Qt::Key_Escape); break;
        }
        // Sampled inside the hook, since by the time the trigger returns the dialog is unloaded;
        // it is true only when OK was refused.
        openAfterFinish = frmProperties::IsLoaded() && d->isVisible();
    });
    // The hook above runs during this call.
    main.MenuItem(QStringLiteral("MenuCom"))->trigger();

    ASSERT_TRUE(shown);
    EXPECT_EQ(openAfterFinish, c.refusedBox >= 0) << "a refused OK keeps the dialog open";
    EXPECT_FALSE(frmProperties::IsLoaded()) << "the modal showing ends with the dialog unloaded";
    const core::Settings& s = core::settings();
    EXPECT_EQ(s.ComPortNumber, c.wantPort);
    EXPECT_EQ(s.MultiPlcMode, c.wantMulti);
    EXPECT_EQ(s.PlcReplyDelayMs, c.wantReply);
    EXPECT_EQ(s.PcRetryDelayMs, c.wantRetry);
    EXPECT_EQ(addressFrameShown(main), c.wantFrameShown);
    EXPECT_EQ(main.ComboID->currentText(), QString::fromLatin1(c.wantAddress));
    // A refused OK must raise exactly one box whose prompt is the box's label, " (ms): " and a
    // common text; for refusedBox 1 that is LangText(870) + " (ms): " + LangText(971).
    if (c.refusedBox >= 0) {
        ASSERT_EQ(scripted->calls().size(), 1u);
        const QString label = Variabili_A::LangText(c.refusedBox == 0 ? 869 : 870) + QStringLiteral(" (ms)");
        EXPECT_EQ(scripted->calls()[0].prompt, label + QStringLiteral(": ") + Variabili_A::LangText(971));
    } else {
        EXPECT_TRUE(scripted->calls().empty());
    }
}

// Ports: 3 opens on entry 2. Delays in RS485 mode open as stored; otherwise the boxes keep "2".
INSTANTIATE_TEST_SUITE_P(
    Cases, PortDialog,
    ::testing::Values(
        PortCase{"SingleOpensOnTwoAndRs485OkStoresTwo", 3, false, 0, 0, 2, "2", "2", false,
                 1, -1, nullptr, nullptr, Finish::Ok, 3, true, 2, 2, true, "7", -1},
        PortCase{"Rs485OpensOnTheStoredDelays", 5, true, 150, 20, 4, "150", "20", true,
                 -1, -1, nullptr, nullptr, Finish::Ok, 5, true, 150, 20, true, "7", -1},
        PortCase{"SingleOkClearsTheDelaysHidesTheFrameAndAddressesOne", 5, true, 150, 20, 4, "150", "20", true,
                 0, 15, nullptr, nullptr, Finish::Ok, 16, false, 0, 0, false, "1", -1},
        PortCase{"TypedDelaysAreTakenOnOk", 1, true, 10, 20, 0, "10", "20", true,
                 -1, -1, "75", "150", Finish::Ok, 1, true, 75, 150, true, "7", -1},
        PortCase{"ADelayWithAFractionIsRefusedNamingItsBox", 1, true, 10, 20, 0, "10", "20", true,
                 -1, -1, "7.5", nullptr, Finish::Ok, 1, true, 10, 20, true, "7", 0},
        PortCase{"ADelayWithAUnitIsRefusedNamingItsBox", 1, true, 10, 20, 0, "10", "20", true,
                 -1, -1, nullptr, "150 ms", Finish::Ok, 1, true, 10, 20, true, "7", 1},
        PortCase{"TheLargestDelayIsTaken", 1, true, 10, 20, 0, "10", "20", true,
                 -1, -1, "32767", nullptr, Finish::Ok, 1, true, 32767, 20, true, "7", -1},
        PortCase{"CancelForgetsTypedDelaysAndTheMode", 2, true, 10, 20, 1, "10", "20", true,
                 0, 6, "150", "99", Finish::Cancel, 2, true, 10, 20, true, "7", -1},
        PortCase{"TheCloseBoxForgetsTypedDelays", 2, true, 10, 20, 1, "10", "20", true,
                 -1, -1, "150", nullptr, Finish::CloseBox, 2, true, 10, 20, true, "7", -1},
        PortCase{"EscapeIsTheCloseBox", 2, true, 10, 20, 1, "10", "20", true,
                 -1, -1, nullptr, "99", Finish::Escape, 2, true, 10, 20, true, "7", -1},
        PortCase{"PortZeroSelectsNothingAndOkKeepsIt", 0, false, 0, 0, -1, "2", "2", false,
                 -1, -1, nullptr, nullptr, Finish::Ok, 0, false, 0, 0, false, "1", -1},
        PortCase{"ANegativeDelayIsRefusedNamingItsBox", 4, false, 0, 0, 3, "2", "2", false,
                 1, 9, "-5", nullptr, Finish::Ok, 4, false, 0, 0, false, "7", 0},
        PortCase{"ADelayBeyond32767IsRefusedNamingItsBox", 4, true, 10, 20, 3, "10", "20", true,
                 -1, -1, nullptr, "40000", Finish::Ok, 4, true, 10, 20, true, "7", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Loads the dialog directly instead of through the menu, so no modal run ends it and OK can be
// pressed twice on the same instance.
TEST_F(ProgramFolder, ARefusedDelayCanBeMendedAndTakenWithTheSameDialog)
{
    core::settings().MultiPlcMode = true;
    core::settings().PlcReplyDelayMs = 10;
    core::settings().PcRetryDelayMs = 20;
    loadMainWindow();
    // Only one answer is scripted, since only the first OK is refused.
    scripted->answerMsgBox(dialogs::vbOK);
    frmProperties& d = frmProperties::Load();
    d.Text1[0]->setText(QStringLiteral("-1"));
    d.CmdOK_Click();
    ASSERT_TRUE(frmProperties::IsLoaded());
    // The refused box keeps focus with its text selected, so the next setText replaces what was
    // refused.
    EXPECT_TRUE(d.Text1[0]->hasSelectedText()) << "the refused text is selected for retyping";
    d.Text1[0]->setText(QStringLiteral("25"));
    d.CmdOK_Click();
    EXPECT_FALSE(frmProperties::IsLoaded());
    EXPECT_EQ(core::settings().PlcReplyDelayMs, 25);
    // The retry box was never touched and still holds "20", so the second OK stores it unchanged.
    EXPECT_EQ(core::settings().PcRetryDelayMs, 20);
}

// The detection broadcasts the reply delay to every controller on the line (register 12 at
// slave 0). A box takes only a whole number from 0 to 32767 written in full; any other text is
// refused at OK naming the box, and the controllers keep getting the delay stored before.
struct TypedDelayCase {
    const char* name;
    const char16_t* typed;
    // The delay stored after OK, or nullopt when OK must refuse the text and the stored delay must
    // stay kStoredDelay.
    std::optional<int16_t> taken; // nullopt: refused
};
void PrintTo(const TypedDelayCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedDelay : public ProgramFolder, public ::testing::WithParamInterface<TypedDelayCase> {
protected:
    // The port the simulated controller listens on, which the settings also point to.
    static constexpr int kCom = 6;
    // Differs from every accepted value in the cases (0, 12, 32767), so a refusal is told apart
    // from an acceptance.
    static constexpr int16_t kStoredDelay = 7;

    // Flushes queued window-system input and then processes events, so synthesized input is
    // delivered before the widgets are checked.
    static void settle()
    {
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    }
};

TEST_P(TypedDelay, OnlyAWholeNumberTypedInFullReachesTheControllers)
{
    const TypedDelayCase& c = GetParam();
    ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
    // Slave 3 matches the address later chosen in the address list, so the detection talks to this
    // controller.
    cfg.slave = 3;
    testsupport::SimulatedController controller{cfg, kCom};
    ASSERT_TRUE(controller.started());
    core::settings().ComPortNumber = kCom;
    core::settings().MultiPlcMode = true;
    core::settings().PlcReplyDelayMs = kStoredDelay;
    core::settings().PcRetryDelayMs = 0;
    MDIFormMain& main = loadMainWindow();
    plclink::setServices(nullptr); // the link's own detection
    // Short detection timings keep each case fast.
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    FormAnalisiDispositivo::timing().quitMs = 10;
    main.ComboID->setCurrentIndex(main.ComboID->findText(QStringLiteral("3")));
    if (!c.taken)
        scripted->answerMsgBox(dialogs::vbOK);

    const QString typed = QString::fromUtf16(c.typed);
    bool refusedOpen = false;
    forms::setModalHookForTests([&](QWidget& form) {
        auto* d = qobject_cast<frmProperties*>(&form);
        ASSERT_NE(d, nullptr);
        d->show();
        // The dialog must be the active window for WindowInput's key presses to land in it.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        testsupport::WindowInput input(*d);
        input.click(*d->Text1[0]);
        settle();
        ASSERT_TRUE(d->Text1[0]->hasFocus());
        // Ctrl+A carries the control character it produces as its text; it selects everything, and
        // the Backspace then empties the box.
        input.key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        input.key(Qt::Key_Backspace);
        // Each character goes out with the key code of its upper-case form and itself as text; 'a'
        // becomes Key_A with text "a", and a full-width digit uses its own code point.
        for (const QChar ch : typed)
            input.key(int(ch.toUpper().unicode()), Qt::NoModifier, QString(ch));
        settle();
        // Confirms the typing arrived exactly as given before OK is judged.
        ASSERT_EQ(d->Text1[0]->text(), typed);
        input.click(*d->cmdOK);
        settle();
        refusedOpen = frmProperties::IsLoaded() && d->isVisible();
        // A refused dialog is cancelled so the hook returns and the modal run ends; Cancel leaves
        // the stored delay as it was.
        if (refusedOpen)
            d->cmdCancel->click();
    });
    main.MenuItem(QStringLiteral("MenuCom"))->trigger();

    // For the case "0x10" this is 7, the delay stored before the dialog opened.
    const int16_t expected = c.taken.value_or(kStoredDelay);
    EXPECT_EQ(refusedOpen, !c.taken) << "a refused OK keeps the dialog open";
    EXPECT_EQ(core::settings().PlcReplyDelayMs, expected);
    // RS485 mode was on at opening and nothing clicked it off, so OK or Cancel must leave it on.
    EXPECT_TRUE(core::settings().MultiPlcMode);
    if (c.taken) {
        EXPECT_TRUE(scripted->calls().empty());
    } else {
        ASSERT_EQ(scripted->calls().size(), 1u);
        EXPECT_EQ(scripted->calls()[0].prompt,
                  Variabili_A::LangText(869) + QStringLiteral(" (ms): ") + Variabili_A::LangText(971));
    }

    // A controller told to wait 32767 ms is not found; what it was told is what counts.
    main.ComboID_Click();
    std::vector<int> broadcast;
    // Keeps only broadcast Modbus writes of a single register (function 6) to register 12, and
    // collects their values.
    for (const ctlsim::LogEntry& e : controller->log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer == ctlsim::LogEntry::Answer::Broadcast && e.function == 6
            && e.first == 12)
            broadcast.insert(broadcast.end(), e.values.begin(), e.values.end());
    ASSERT_FALSE(broadcast.empty()) << "the detection broadcasts the reply delay";
    // Every broadcast value must be the delay the settings now hold, whether it was typed or kept.
    for (int value : broadcast)
        EXPECT_EQ(value, expected);
}

// Blanks around a number are accepted; letters, a hex prefix, full-width digits, a sign, an empty
// box and values past 32767 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedDelay,
    ::testing::Values(TypedDelayCase{"LettersAfterTheNumber", u"12abc", std::nullopt},
                      TypedDelayCase{"Hexadecimal", u"0x10", std::nullopt},
                      TypedDelayCase{"FullWidthDigits", u"\uFF11\uFF12", std::nullopt},
                      TypedDelayCase{"Empty", u"", std::nullopt},
                      TypedDelayCase{"Negative", u"-1", std::nullopt},
                      TypedDelayCase{"Above32767", u"32768", std::nullopt},
                      TypedDelayCase{"Zero", u"0", 0},
                      TypedDelayCase{"BlanksAround", u" 12 ", 12},
                      TypedDelayCase{"Largest", u"32767", 32767}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixed size shows as equal minimum and maximum sizes; centring is checked by arithmetic, so a
// 400x300 dialog on a 1920x1080 screen at the origin must sit at (760, 390).
TEST_F(ProgramFolder, ThePortDialogIsAFixedDialogCentredOnTheScreen)
{
    loadMainWindow();
    frmProperties& d = frmProperties::Load();
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(d.pos(), QPoint(screen.left() + (screen.width() - d.width()) / 2, screen.top() + (screen.height() - d.height()) / 2));
    EXPECT_EQ(d.tabSettings->count(), 1);
    EXPECT_EQ(d.tabSettings->tabText(0), Variabili_A::LangText(354));
    EXPECT_EQ(d.cboPort->itemText(0), QStringLiteral("Com1"));
    EXPECT_EQ(d.cboPort->itemText(15), QStringLiteral("Com16"));
    EXPECT_EQ(d.Option1[0]->text(), QStringLiteral("USB/RS232 (Single PLC)"));
    EXPECT_EQ(d.Option1[1]->text(), QStringLiteral("USB/RS485 (Multiple PLC)"));
    EXPECT_EQ(d.Label2[1]->text(), Variabili_A::LangText(870) + QStringLiteral(" (ms)"));
    EXPECT_EQ(d.cmdCancel->text(), Variabili_A::LangText(64));
    EXPECT_TRUE(d.cmdOK->isDefault());
}

// Each mode gets its own image, because the delay frame is enabled only in RS485 mode and the
// boxes then show the stored delays.
TEST_F(ProgramFolder, ScreenshotsOfThePortDialogInBothModes)
{
    core::settings().ComPortNumber = 3;
    loadMainWindow();
    for (bool multi : {false, true}) {
        // Set before Load, which reads them; in single mode the box shows "2" instead of the
        // stored 15.
        core::settings().MultiPlcMode = multi;
        core::settings().PlcReplyDelayMs = 15;
        core::settings().PcRetryDelayMs = 40;
        frmProperties& d = frmProperties::Load();
        d.show();
        QCoreApplication::processEvents();
        const QImage image = d.grab().toImage();
        const char* file = multi ? "frmproperties_rs485.png" : "frmproperties_single.png";
        ASSERT_TRUE(testsupport::saveScreenshot(image, file));
        EXPECT_EQ(image.size(), d.size());
        EXPECT_EQ(d.FrameRit->isEnabled(), multi);
        EXPECT_EQ(d.Text1[0]->text(), multi ? QStringLiteral("15") : QStringLiteral("2"));
        // Unloaded so the next Load reads the other mode afresh.
        frmProperties::Unload();
    }
}

// ---------------------------------------------------------------------------------------------
// Auto-save interval

class AutoSaveDialog : public ProgramFolder {
protected:
    // Opens the dialog the way the user does and returns the single loaded instance; main must be
    // assigned before this is called.
    FormAutoSave& openFromMenu()
    {
        main->MenuItem(QStringLiteral("MenuAutoSave"))->trigger();
        EXPECT_TRUE(FormAutoSave::IsLoaded());
        return *FormAutoSave::instance();
    }
    // Null until each test stores the loaded main window here.
    MDIFormMain* main = nullptr;
};

// Minute entries below ten carry three spaces as the list shows them; 45 and 0 match no entry and
// leave the list with nothing selected.
TEST_F(AutoSaveDialog, OpensModelessOnTheStoredInterval)
{
    const struct {
        int16_t seconds;
        const char* entry; // nullptr: nothing selected
    } cases[] = {{30, "30 sec"}, {60, "1   min"}, {180, "3   min"}, {300, "5   min"}, {600, "10 min"},
                 {900, "15 min"}, {1800, "30 min"}, {3600, "60 min"}, {45, nullptr}, {0, nullptr}};
    main = &loadMainWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        core::settings().AutoSaveSeconds = c.seconds;
        FormAutoSave& d = openFromMenu();
        EXPECT_TRUE(d.isVisible());
        // Modeless, so the menu trigger returns while the dialog stays open.
        EXPECT_EQ(d.windowModality(), Qt::NonModal);
        EXPECT_EQ(d.windowTitle(), Variabili_A::LangText(781));
        EXPECT_EQ(d.ComboAuto->count(), 8);
        if (c.entry)
            EXPECT_EQ(d.ComboAuto->currentText(), QString::fromLatin1(c.entry));
        else
            EXPECT_EQ(d.ComboAuto->currentIndex(), -1);
        FormAutoSave::Unload(); // the next case loads it anew
    }
}

// A fresh installation auto-saves from its first start, shown as chosen in the dialog; an
// interval the settings record holds is taken as it stands.
TEST_F(AutoSaveDialog, AFreshInstallationStartsOnOneMinuteAStoredIntervalStays)
{
    // Checks that no settings file exists yet, so startUp takes the fresh-installation path.
    ASSERT_FALSE(QFileInfo::exists(fileInc(QStringLiteral("Ladrix.ini"))));
    startUp();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    main = MDIFormMain::instance();
    EXPECT_EQ(openFromMenu().ComboAuto->currentText(), QStringLiteral("1   min"));
    FormAutoSave::Unload();

    // A record holding only a port and a 900-second interval; newProcess and startUp then run the
    // start again, this time over the written record.
    core::Settings stored;
    stored.ComPortNumber = 2;
    stored.AutoSaveSeconds = 900;
    dir.write(QStringLiteral("FileInc/Ladrix.ini"), core::encodeSettingsRecord(stored));
    newProcess();
    startUp();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    main = MDIFormMain::instance();
    EXPECT_EQ(openFromMenu().ComboAuto->currentText(), QStringLiteral("15 min"));
    EXPECT_EQ(core::settings().AutoSaveSeconds, 900);
}

// OK hides the dialog without unloading it, so each pass reopens the same instance; entry 4 maps
// to 600 seconds in the table.
TEST_F(AutoSaveDialog, OkStoresTheChosenIntervalAndHides)
{
    const int16_t seconds[] = {30, 60, 180, 300, 600, 900, 1800, 3600};
    main = &loadMainWindow();
    for (int entry = 0; entry < 8; ++entry) {
        FormAutoSave& d = openFromMenu();
        d.ComboAuto->setCurrentIndex(entry);
        d.CmdOK->click();
        EXPECT_EQ(core::settings().AutoSaveSeconds, seconds[entry]);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(FormAutoSave::IsLoaded());
    }
}

// With 45 stored the list opens on nothing; OK then picks "1   min", stores 60 and leaves the
// dialog visible.
TEST_F(AutoSaveDialog, OkWithNothingChosenTakesOneMinuteAndStaysOpen)
{
    core::settings().AutoSaveSeconds = 45;
    main = &loadMainWindow();
    FormAutoSave& d = openFromMenu();
    d.CmdOK->click();
    EXPECT_EQ(d.ComboAuto->currentText(), QStringLiteral("1   min"));
    EXPECT_EQ(core::settings().AutoSaveSeconds, 60);
    EXPECT_TRUE(d.isVisible());
}

// Typed characters leave "15 min" selected, and the key handler returns 0 for the key '3'; only
// the arrows move the choice.
TEST_F(AutoSaveDialog, TypedCharactersChangeNothingAndTheArrowsStillChoose)
{
    core::settings().AutoSaveSeconds = 900;
    main = &loadMainWindow();
    FormAutoSave& d = openFromMenu();
    d.ComboAuto->setFocus();
    QTest::keyClicks(d.ComboAuto, QStringLiteral("3 6a1"));
    EXPECT_EQ(d.ComboAuto->currentText(), QStringLiteral("15 min"));
    EXPECT_EQ(d.ComboAuto_KeyPress('3'), 0);
    EXPECT_EQ(core::settings().AutoSaveSeconds, 900);

    QTest::keyClick(d.ComboAuto, Qt::Key_Down);
    EXPECT_EQ(d.ComboAuto->currentText(), QStringLiteral("30 min"));
    // Return on the dialog acts as OK, storing the choice and hiding.
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(core::settings().AutoSaveSeconds, 1800) << "Enter is OK";
    EXPECT_FALSE(d.isVisible());
}

// Both endings hide the dialog but keep it loaded, and the 300 seconds stay even though entry 0
// was selected.
TEST_F(AutoSaveDialog, CancelAndEscapeHideAndChangeNothing)
{
    core::settings().AutoSaveSeconds = 300;
    main = &loadMainWindow();
    for (bool escape : {false, true}) {
        FormAutoSave& d = openFromMenu();
        d.ComboAuto->setCurrentIndex(0);
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.CmdCancel->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(FormAutoSave::IsLoaded());
        EXPECT_EQ(core::settings().AutoSaveSeconds, 300);
    }
}

// Reopening returns the same object, and the list shows the entry left on it rather than the 3600
// seconds now stored.
TEST_F(AutoSaveDialog, ASecondShowingDoesNotLoadAgain)
{
    core::settings().AutoSaveSeconds = 600;
    main = &loadMainWindow();
    FormAutoSave& first = openFromMenu();
    first.ComboAuto->setCurrentIndex(2);
    first.CmdCancel->click();
    core::settings().AutoSaveSeconds = 3600;

    FormAutoSave& second = openFromMenu();
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.ComboAuto->currentText(), QStringLiteral("3   min")) << "the list is as it was left";
}

TEST_F(AutoSaveDialog, TheClockSavesOnTheNewIntervalAtOnce)
{
    main = &loadMainWindow();
    // Stopped so that only the ticks called below move the clock.
    main->Timer1->stop(); // the test ticks by hand
    const QString backup = dir.file(QStringLiteral("pump.bkp_lxp"));
    core::project().ProjectFile = dir.file(QStringLiteral("pump.lxp"));
    // A project edit gives the auto-save something to write.
    core::markProjectEdited(); // something to back up
    core::settings().AutoSaveSeconds = 3600;
    // A hundred ticks on the hour-long interval put the clock partway into it before the shorter
    // interval is chosen.
    for (int n = 0; n < 100; ++n)
        main->Timer1_Timer();

    FormAutoSave& d = openFromMenu();
    d.ComboAuto->setCurrentIndex(0); // "30 sec"
    d.CmdOK->click();
    int ticks = 0;
    // The loop allows 40 ticks so a late save is still seen and then judged by the bound of 30
    // below.
    while (!QFileInfo::exists(backup) && ticks < 40) {
        main->Timer1_Timer();
        ++ticks;
    }
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_LE(ticks, 30);
}

TEST_F(AutoSaveDialog, Screenshot)
{
    core::settings().AutoSaveSeconds = 300;
    main = &loadMainWindow();
    FormAutoSave& d = openFromMenu();
    QCoreApplication::processEvents();
    const QImage image = d.grab().toImage();
    ASSERT_TRUE(testsupport::saveScreenshot(image, "formautosave.png"));
    EXPECT_EQ(image.size(), d.size());
    // 300 seconds opens on "5   min".
    EXPECT_EQ(d.ComboAuto->currentText(), QStringLiteral("5   min"));
}

// ---------------------------------------------------------------------------------------------
// Editor notice

struct NoticeCase {
    const char* name;
    bool ticked;
    Finish finish;
    bool wantNotice;
};
void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorNotice : public ProgramFolder, public ::testing::WithParamInterface<NoticeCase> {};

// The notice must beep once, at load, and must be switched off only by a ticked box followed by
// OK; the close box and Escape leave it on.
TEST_P(EditorNotice, OnlyATickedOkSwitchesItOff)
{
    const NoticeCase c = GetParam();
    loadMainWindow();
    // Set after the main window loads so the notice must be shown.
    core::settings().ShowEditorNotice = true;
    int beepsAtLoad = -1;
    forms::setModalHookForTests([&](QWidget& form) {
        auto* d = qobject_cast<MsgOpenEditor*>(&form);
        ASSERT_NE(d, nullptr);
        // Sampled inside the hook to show the beep happens before the user acts, and the later
        // count shows no second beep.
        beepsAtLoad = scripted->beeps();
        EXPECT_EQ(d->windowTitle(), Variabili_A::LangText(837));
        EXPECT_EQ(d->LblMsg->text(), Variabili_A::LangText(854));
        EXPECT_EQ(d->CheckShow->text(), Variabili_A::LangText(853));
        EXPECT_FALSE(d->CheckShow->isChecked());
        if (c.ticked)
            d->CheckShow->click();
        switch (c.finish) {
        case Finish::Ok: d->OKButton->click(); break;
        case Finish::CloseBox: d->close(); break;
        case Finish::Escape: QTest::keyClick(d, Qt::Key_Escape); break;
        // FAIL returns from the hook, so this case ends the run with a failure.
        case Finish::Cancel: FAIL() << "the notice has no Cancel"; break;
        }
    });
    // Runs the notice modally; the hook above acts on it, and the dialog is unloaded afterwards.
    MsgOpenEditor::ShowModal();
    EXPECT_EQ(beepsAtLoad, 1);
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_FALSE(MsgOpenEditor::IsLoaded());
    EXPECT_EQ(core::settings().ShowEditorNotice, c.wantNotice);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorNotice,
                         ::testing::Values(NoticeCase{"TickedOk", true, Finish::Ok, false},
                                           NoticeCase{"UntickedOk", false, Finish::Ok, true},
                                           NoticeCase{"TickedCloseBox", true, Finish::CloseBox, true},
                                           NoticeCase{"TickedEscape", true, Finish::Escape, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fixed-size dialog shows as equal minimum and maximum sizes.
TEST_F(ProgramFolder, ScreenshotOfTheEditorNotice)
{
    loadMainWindow();
    MsgOpenEditor& d = MsgOpenEditor::Load();
    d.show();
    QCoreApplication::processEvents();
    const QImage image = d.grab().toImage();
    ASSERT_TRUE(testsupport::saveScreenshot(image, "msgopeneditor.png"));
    EXPECT_EQ(image.size(), d.size());
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
}

} // namespace
// The settings dialogs in each language: every caption fits and the title shows whole.
TEST_F(ProgramFolder, SettingsDialogsFitTheirTextsInEachLanguage)
{
    loadMainWindow();
    // Four languages, indexed 0 to 3.
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        // Set before each Load, which takes its captions in the current language.
        core::settings().LanguageIndex = language;
        // Shows the dialog, expects clipped() to return an empty string when no caption is cut,
        // and saves an image named by dialog and language, such as "frmproperties-rs485-2.png".
        const auto look = [language](QWidget& d, const char* name) {
            d.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(testsupport::clipped(d), "") << name;
            const std::string file = std::string(name) + "-" + std::to_string(language) + ".png";
            EXPECT_TRUE(testsupport::saveScreenshot(d.grab().toImage(), file.c_str()));
        };
        look(FormAutoSave::Load(), "formautosave");
        // Unloaded so the next language's Load builds the captions anew.
        FormAutoSave::Unload();
        // Both modes are shown because the delay frame is enabled in only one of them.
        for (bool multi : {false, true}) {
            core::settings().MultiPlcMode = multi;
            look(frmProperties::Load(), multi ? "frmproperties-rs485" : "frmproperties-single");
            frmProperties::Unload();
        }
        look(MsgOpenEditor::Load(), "msgopeneditor");
        MsgOpenEditor::Unload();
    }
}

} // namespace mainwintest
