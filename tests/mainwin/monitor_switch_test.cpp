// The "Debug" switch over the real windows: the start check, what monitoring locks and gives
// back, the 600 ms guard, and monitoring a simulated controller end to end.
#include "fixture.h"
#include "core/plc_ids.h"
#include "mainwin/formnomidescrizioni.h"

#include "compiler/b_compiler.h"
#include "monitor/page_view.h"
#include "core/modulo_db.h"
#include "tests/support/eventwait.h"
#include "tests/support/pageshots.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/simcontroller.h"
#include "tests/monitor/monitortest.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>

namespace mainwintest {
namespace {

constexpr int kPort = 9;

class MonitorSwitch : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        core::settings().PlcType = QStringLiteral("KR480x1");
        core::settings().LanguageIndex = 1;
        main = &loadMainWindow();
        // The project's model is KR480x1: only a controller of its model is monitored.
        core::project().IdPlc = plc_ids::KR480x1;
        // The load read the template's program areas; these tests lay out areas of their own.
        core::InizializzaFoglioVariabili();
        monitor::PollTimer::setFiresForTests(false);
        core::settings().ComPortNumber = kPort;
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    }

    // A controller of the project's model running its main program, with this program name.
    static void holdDetection(const QString& programName)
    {
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = core::settings().PlcType;
        d.DeviceDetected = true;
        d.DeviceRunsMainProgram = true;
        d.DeviceInBootSoftware = false;
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        d.DetectedProgramName = programName;
        plclink::holdDetectedController();
    }

    // A click of the user on the button.
    void click() { main->ToolbarButton(QStringLiteral("Debug"))->trigger(); }
    int debugValue() const { return main->DebugButtonValue(); }

    // Every part the monitor may lock, enabled or not; the variable window as loaded, shown
    // and enabled.
    QMap<QString, bool> locks() const
    {
        QMap<QString, bool> m;
        for (QAction* a : main->ToolbarMDI->actions())
            if (!a->objectName().isEmpty())
                m[QStringLiteral("button ") + a->objectName()] = a->isEnabled();
        for (const char* name : {"mnuFile", "MenuPorta", "MenuPlc", "menuLingua", "MenuInfo", "MenuTools"})
            m[QStringLiteral("menu ") + QLatin1String(name)] = main->Menu(QLatin1String(name))->menuAction()->isEnabled();
        for (QAction* a : FormSheet::instance()->ToolbarSheet->actions())
            if (!a->objectName().isEmpty())
                m[QStringLiteral("sheet ") + a->objectName()] = a->isEnabled();
        m[QStringLiteral("data tables")] = FormLeggiDatiPLC::instance()->isEnabled();
        const FormNomiDescrizioni* variables = FormNomiDescrizioni::instance();
        m[QStringLiteral("variables loaded")] = variables != nullptr;
        m[QStringLiteral("variables shown")] = variables && variables->isVisible();
        m[QStringLiteral("variables enabled")] = variables && variables->isEnabled();
        return m;
    }
    // The keys of `m` whose value is true.
    static QStringList enabledOf(const QMap<QString, bool>& m)
    {
        QStringList on;
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.value())
                on << it.key();
        return on;
    }

    render::SheetGrid& grid() { return *FormSheet::instance()->Grid; }

    MDIFormMain* main = nullptr;
};

// ---- the start check ----

struct StartCase {
    const char* name;
    std::function<void()> detection;
    bool emptyAreaTable;
    std::vector<int16_t> texts; // of the one box, joined by CR LF; none: no box
    bool starts;
};

class StartCheck : public MonitorSwitch, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCheck, RefusesOrStartsAsTheControllerAndTheSheetAllow)
{
    const StartCase& c = GetParam();
    // A port that opens: what is checked here comes after it.
    const testsupport::SimulatedController port{testsupport::modelConfig("KR480x1"), kPort};
    testsupport::putRow(1, QStringLiteral("VCC NA:I1 WIRE WIRE WIRE BOB:Q1"));
    c.detection();
    if (c.emptyAreaTable)
        Modulo_DB::EmptyTable(fileInc(ModuloFS::GetPlcDatabaseName()), QStringLiteral("TabContattiBit"));
    const QMap<QString, bool> before = locks();
    if (!c.texts.empty())
        scripted->answerMsgBox(dialogs::vbOK);

    click();

    const QStringList prompts = scripted->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), c.texts.empty() ? 0 : 1) << prompts.join(QLatin1Char('|')).toStdString();
    if (!c.texts.empty()) {
        QStringList lines;
        for (int16_t n : c.texts)
            lines << Variabili_A::LangText(n);
        EXPECT_TRUE(prompts[0].startsWith(lines.join(QStringLiteral("\r\n")))) << prompts[0].toStdString();
    }
    EXPECT_EQ(debugValue(), c.starts ? 1 : 0);
    EXPECT_EQ(FormDebug::IsLoaded(), c.starts);
    if (!c.starts)
        EXPECT_EQ(locks(), before);
    else
        EXPECT_FALSE(main->ToolbarButton(QStringLiteral("New"))->isEnabled());
    EXPECT_TRUE(scripted->unexpected().empty());
}

// A program name that ends in the sheet's checksum text.
QString signedProgram()
{
    return QStringLiteral("PUMPS") + B_Compiler::ProgramChecksum();
}

class Detection : public MonitorSwitch {
public:
    using MonitorSwitch::holdDetection;
};

void running(const QString& name)
{
    Detection::holdDetection(name);
}

const StartCase kStartCases[] = {
    {"NoDetection", [] { plclink::detection() = plclink::DetectionResult{}; }, false, {391}, false},
    {"BootSoftwareOnly",
     [] {
         running(QString());
         plclink::detection().DeviceRunsMainProgram = false;
         plclink::detection().DeviceInBootSoftware = true;
     },
     false, {667}, false},
    {"OtherModel",
     [] {
         running(QString());
         plclink::detection().DeviceIdPlc = int16_t(core::project().IdPlc + 1);
         plclink::detection().AnsweredIdPlc = int16_t(core::project().IdPlc + 1);
     },
     false, {391}, false},
    {"SignedProgram", [] { running(signedProgram()); }, false, {}, true},
    {"BlankAfterTheBracket", [] { running(signedProgram() + QLatin1Char(' ')); }, false, {114, 856}, true},
    {"NoAreaTable", [] { running(signedProgram()); }, true, {2302}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartCheck, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- start and end ----

struct LockCase {
    const char* name;
    bool variablesOpen;
    bool dark;
};

class StartAndEnd : public MonitorSwitch, public ::testing::WithParamInterface<LockCase> {};

TEST_P(StartAndEnd, LockExactlyWhatTheyGiveBack)
{
    const LockCase& c = GetParam();
    testsupport::SimulatedController sim{testsupport::modelConfig("KR480x1"), kPort};
    if (c.dark) {
        scripted->answerColor(QColor(32, 32, 32));
        main->MenuBackColor_Click();
        ASSERT_FALSE(FormSheet::instance()->ChiaroScuro);
    }
    if (c.variablesOpen)
        FormNomiDescrizioni::Show();
    testsupport::putRow(1, QStringLiteral("VCC NA:I1 NC:I2 WIRE WIRE BOB:Q1"));
    running(signedProgram());
    const QMap<QString, bool> before = locks();

    click();
    ASSERT_TRUE(FormDebug::IsLoaded());
    FormDebug& form = *FormDebug::instance();
    const QMap<QString, bool> during = locks();
    // An open variable window stays in sight, disabled; a closed one is loaded out of sight.
    const QStringList expected = c.variablesOpen
        ? QStringList{QStringLiteral("button Debug"), QStringLiteral("variables loaded"), QStringLiteral("variables shown")}
        : QStringList{QStringLiteral("button Debug"), QStringLiteral("variables enabled"), QStringLiteral("variables loaded")};
    EXPECT_EQ(enabledOf(during), expected);
    EXPECT_TRUE(form.SMRXDebug.PortOpen());
    // Every grid position has its mark; only the NC contact's shows at rest.
    const int32_t colour = c.dark ? 0x00FFFF : 0xFF0000;
    for (int t : {0, 1 * 18 + 2, 27 * 18 + 17})
        EXPECT_EQ(grid().Shape(t).fillColor(), colour) << t;
    EXPECT_TRUE(grid().Shape(1 * 18 + 2).isVisible());
    EXPECT_FALSE(grid().Shape(1 * 18 + 1).isVisible());

    main->TimerPressButton_Timer();
    click();
    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_EQ(debugValue(), 0);
    EXPECT_EQ(locks(), before);
    // The editor's page again: no marks, no live pictures.
    EXPECT_FALSE(grid().Shape(1 * 18 + 2).isVisible());
    EXPECT_FALSE(grid().Casella(1 * 18 + 2).picture().name.contains(QLatin1String("ACTIVE")));
    const FormSheet& sheet = *FormSheet::instance();
    EXPECT_FALSE((sheet.ChiaroScuro ? sheet.ImageListSheetWhite : sheet.ImageListNeg).Contains(QStringLiteral("ACTIVE")));
    EXPECT_TRUE(scripted->unexpected().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartAndEnd,
                         ::testing::Values(LockCase{"VariablesClosedLight", false, false},
                                           LockCase{"VariablesOpenDark", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorSwitch, UndoComesBackOnlyWithASnapshot)
{
    const testsupport::SimulatedController port{testsupport::modelConfig("KR480x1"), kPort};
    running(signedProgram());
    FormSheet& sheet = *FormSheet::instance();
    for (const bool snapshot : {false, true}) {
        if (snapshot)
            sheet.GetStillPage(1, 18, 0);
        main->setUndoEnabled(snapshot);
        click();
        ASSERT_TRUE(FormDebug::IsLoaded());
        EXPECT_FALSE(main->ToolbarButton(QStringLiteral("Undo"))->isEnabled());
        main->TimerPressButton_Timer();
        click();
        main->TimerPressButton_Timer();
        EXPECT_EQ(main->ToolbarButton(QStringLiteral("Undo"))->isEnabled(), snapshot) << snapshot;
    }
}

// ---- the guard ----

TEST_F(MonitorSwitch, ASecondClickInsideTheGuardIsUndoneButTheMonitorsReleaseEndsMonitoring)
{
    const testsupport::SimulatedController port{testsupport::modelConfig("KR480x1"), kPort};
    testsupport::putRow(1, QStringLiteral("VCC NA:I1 WIRE WIRE WIRE BOB:Q1"));
    running(signedProgram());
    const QMap<QString, bool> before = locks();
    click();
    ASSERT_TRUE(FormDebug::IsLoaded());
    click(); // within 600 ms
    EXPECT_EQ(debugValue(), 1);
    EXPECT_TRUE(FormDebug::IsLoaded());

    // Still inside the guard, a code the monitor does not count stops it.
    FormDebug::instance()->ModBusOK(99);
    QCoreApplication::processEvents();
    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_EQ(debugValue(), 0);
    EXPECT_EQ(locks(), before);

    // After the guard a click starts again.
    main->TimerPressButton_Timer();
    click();
    EXPECT_TRUE(FormDebug::IsLoaded());
}

// ---- a monitored controller ----

class Monitoring : public MonitorSwitch {
protected:
    void SetUp() override
    {
        MonitorSwitch::SetUp();
        ASSERT_TRUE(sim.started());
        core::settings().HighlightActiveLines = true;
        core::settings().KeepNcSymbol = false;
        testsupport::putSeparator(0, QStringLiteral("(Main)"));
        testsupport::putRow(1, QStringLiteral("VCC NA:I1 NC:I2 WIRE WIRE BOB:Q1"));
        testsupport::putRow(2, QStringLiteral("VCC WIRE WIRE WIRE WIRE BOB:M3"));
        monitortest::putCompare(2, 1, 1, 3, 2, 0, 100);
        monitortest::putBlock(2, 5, QStringLiteral("MOV"), 12, 4, QStringLiteral("PMV4=VW3"));
        running(signedProgram());
    }

    // Starts monitoring with the reads given time enough on a loaded machine.
    FormDebug& start()
    {
        before = locks();
        click();
        EXPECT_TRUE(FormDebug::IsLoaded());
        FormDebug& form = *FormDebug::instance();
        form.SMRXDebug.setReplyTimeout(1000);
        return form;
    }
    // The controller's state: I1, I2, every node, the comparison's word (area 1, number 3) and
    // the two words of the move's target (area 12, number 4), where the model's map puts them.
    void controller(bool i1, bool i2, int16_t word)
    {
        const FormDebug& form = *FormDebug::instance();
        sim->setReg(100, (i1 ? 0x0001 : 0) | (i2 ? 0x0002 : 0));
        sim->setReg(500, 0xFFFF);
        sim->setReg(static_cast<uint16_t>(*form.AreaMap.registerOf(1, 3)), static_cast<uint16_t>(word));
        const int32_t target = *form.AreaMap.registerOf(12, 4);
        sim->setReg(static_cast<uint16_t>(target), 0x0001);
        sim->setReg(static_cast<uint16_t>(target + 1), 0x0002);
    }
    QString picture(int index) { return grid().Casella(index).picture().name; }
    bool markShown(int index) { return grid().Shape(index).isVisible(); }
    QString caption(int index) { return grid().CasellaText(index).caption(); }
    // A screenshot of the sheet window.
    QImage shot(const char* file)
    {
        QImage image = FormSheet::instance()->grab().toImage();
        EXPECT_TRUE(testsupport::saveScreenshot(image, file));
        return image;
    }
    // A page cell on a screenshot of the sheet window.
    QRect cellOnShot(int index)
    {
        const QPoint origin = grid().mapTo(FormSheet::instance(), QPoint(0, 0));
        return grid().pixelRect(grid().Casella(index)).translated(origin);
    }

    static constexpr int kNa = 1 * 18 + 1, kNc = 1 * 18 + 2, kCoil = 1 * 18 + 5, kIf = 2 * 18 + 1, kMov = 2 * 18 + 5;
    testsupport::SimulatedController sim{testsupport::pacedConfig("KR480x1"), kPort};
    QMap<QString, bool> before;
};

TEST_F(Monitoring, TicksMarkTheChangedCellsAndWriteTheLiveValues)
{
    FormDebug& form = start();
    controller(true, false, 250);
    form.TimerDebug_Timer();
    EXPECT_FALSE(form.LinkLost());
    EXPECT_TRUE(markShown(kNa));
    EXPECT_EQ(picture(kNa), QStringLiteral("ACTIVE+NA"));
    EXPECT_TRUE(markShown(kCoil));
    EXPECT_EQ(picture(kCoil), QStringLiteral("ACTIVE+BOB"));
    EXPECT_TRUE(markShown(kNc)); // its variable is off: it conducts
    EXPECT_EQ(caption(kIf), QStringLiteral(" 250 >  100"));
    EXPECT_EQ(caption(kMov), QStringLiteral("MOVPMV4= 65538)"));
    const QImage live = shot("monitor-live-code-light.png");
    EXPECT_GT(testsupport::pixelsNear(live, cellOnShot(kNa), QColor(Qt::blue), 30), 20);
    EXPECT_GT(testsupport::pixelsNear(live, cellOnShot(kNa), QColor(Qt::cyan), 30), 100);

    // A steady controller costs no painting.
    grid().repaint();
    ASSERT_TRUE(grid().pendingPaint().isEmpty());
    form.TimerDebug_Timer();
    EXPECT_TRUE(grid().pendingPaint().isEmpty());

    // I1 off, I2 on, the word down: the two contacts and the comparison change, the rest of
    // the page is not painted.
    const QRect ifLabel = grid().pixelRect(grid().CasellaText(kIf)); // the longer caption
    controller(false, true, 50);
    form.TimerDebug_Timer();
    EXPECT_FALSE(markShown(kNa));
    EXPECT_EQ(picture(kNa), QStringLiteral("NEW_BLANK+NA"));
    EXPECT_FALSE(markShown(kNc));
    EXPECT_EQ(picture(kNc), QStringLiteral("NEW_BLANK+NA"));
    EXPECT_EQ(caption(kIf), QStringLiteral(" 50 >  100"));
    EXPECT_FALSE(markShown(kIf));
    EXPECT_EQ(picture(kIf), QStringLiteral("NEW_BLANK+IFF"));
    const QRect changed = grid().pendingPaint().boundingRect();
    const QRect rowOne = grid().pixelRect(grid().Casella(kNa)).united(grid().pixelRect(grid().Casella(kNc)));
    const QRect ifCell = grid().pixelRect(grid().Casella(kIf));
    EXPECT_TRUE(rowOne.united(ifCell).united(ifLabel).adjusted(-3, 0, 3, 0).contains(changed))
        << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(Monitoring, TheSymbolViewOnADarkSheetShowsTheSameLiveState)
{
    scripted->answerColor(QColor(32, 32, 32));
    main->MenuBackColor_Click();
    core::sheetView().ShowSymbolNames = true;
    FormDebug& form = start();
    controller(true, false, 250);
    form.TimerDebug_Timer();
    EXPECT_TRUE(markShown(kNa));
    EXPECT_EQ(grid().Shape(kNa).fillColor(), 0x00FFFF);
    EXPECT_EQ(picture(kNa), QStringLiteral("ACTIVE+NA"));
    const QImage live = shot("monitor-live-symbolic-dark.png");
    EXPECT_GT(testsupport::pixelsNear(live, cellOnShot(kNa), QColor(Qt::yellow), 30), 20);
    EXPECT_GT(testsupport::pixelsNear(live, cellOnShot(kNa), QColor(Qt::cyan), 30), 100);
}

// While the monitor holds the port the address list takes no choice: another address would be
// a controller no detection could ask. It comes back with the end of monitoring.
TEST_F(Monitoring, TheAddressListIsDisabledWhileTheMonitorRuns)
{
    main->setFrameMbVisible(true);
    main->showNormal();
    main->resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_TRUE(main->ComboID->isEnabled());

    start();
    ASSERT_TRUE(FormDebug::IsLoaded());
    EXPECT_FALSE(main->ComboID->isEnabled());
    const QImage window = main->grab().toImage();
    EXPECT_TRUE(testsupport::saveScreenshot(window, "monitor-address-list-disabled.png"));

    main->TimerPressButton_Timer(); // past the button's guard
    click();
    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_TRUE(main->ComboID->isEnabled());
}

TEST_F(Monitoring, ASilentControllerWashesThePageUntilItAnswers)
{
    FormDebug& form = start();
    controller(true, false, 250);
    form.TimerDebug_Timer();
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    form.SMRXDebug.setReplyTimeout(40);
    form.TimerDebug_Timer();
    ASSERT_TRUE(form.LinkLost());
    const QString lost = grid().linkLostText();
    EXPECT_FALSE(lost.isEmpty());
    EXPECT_EQ(main->PanelText(1), lost);
    EXPECT_TRUE(markShown(kNa)); // the old state stays, under the wash
    const QImage washed = shot("monitor-link-lost.png");
    // An empty cell of the white sheet under the grey wash.
    EXPECT_GT(testsupport::pixelsNear(washed, cellOnShot(3 * 18 + 8), QColor(185, 185, 185), 30), 500);

    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
    form.SMRXDebug.setReplyTimeout(1000);
    form.TimerDebug_Timer();
    EXPECT_FALSE(form.LinkLost());
    EXPECT_TRUE(grid().linkLostText().isEmpty());
    EXPECT_TRUE(main->PanelText(1).isEmpty());
    EXPECT_TRUE(FormDebug::IsLoaded());
}

TEST_F(Monitoring, BadRepliesKeepTheBannerUpUntilTheUserEndsMonitoring)
{
    FormDebug& form = start();
    controller(true, false, 250);
    form.TimerDebug_Timer();
    ASSERT_TRUE(markShown(kNa));
    sim->changeFaults([](ctlsim::Faults& f) {
        f.corruptCrc = 20;
        f.exceptionCount = -1;
    });
    for (int tick = 1; tick <= 25; ++tick) {
        form.TimerDebug_Timer();
        QCoreApplication::processEvents();
        ASSERT_TRUE(FormDebug::IsLoaded()) << tick;
        ASSERT_TRUE(form.LinkLost()) << tick;
    }
    EXPECT_EQ(debugValue(), 1);
    EXPECT_FALSE(grid().linkLostText().isEmpty());
    EXPECT_TRUE(markShown(kNa)) << "the last live state stays under the banner";

    sim->changeFaults([](ctlsim::Faults& f) { f = ctlsim::Faults{}; });
    controller(false, false, 250);
    form.TimerDebug_Timer();
    EXPECT_FALSE(form.LinkLost());
    EXPECT_TRUE(grid().linkLostText().isEmpty());
    EXPECT_FALSE(markShown(kNa));

    click(); // the user ends it
    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_EQ(debugValue(), 0);
    EXPECT_EQ(locks(), before);
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
}

// Monitoring a KR480-x1 whose place an MT560 then takes (its identifier answers 41): within a few
// ticks the monitor reads the identifier, ends with one box (303), unlocks what it locked and
// reads nothing more.
TEST_F(Monitoring, AControllerExchangedUnderTheMonitorEndsIt)
{
    FormDebug& form = start();
    controller(true, false, 250);
    form.TimerDebug_Timer();
    ASSERT_TRUE(markShown(kNa));

    sim->setReg(0, plc_ids::MT560);
    const QPointer<FormDebug> watched(&form);
    for (int tick = 0; tick < 60 && watched && watched->TimerDebug.Enabled(); ++tick)
        watched->TimerDebug_Timer();
    ASSERT_TRUE(testsupport::until([] { return !FormDebug::IsLoaded(); })) << "monitoring goes on";

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{Variabili_A::LangText(303)});
    EXPECT_EQ(debugValue(), 0);
    EXPECT_EQ(locks(), before);
    EXPECT_FALSE(plclink::heldSlave().has_value());
    sim->clearLog();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sim->log().empty());
}

} // namespace
} // namespace mainwintest
