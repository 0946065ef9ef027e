// The "Debug" switch over the real windows: the start check, what monitoring locks and gives
// back, the 600 ms guard, and monitoring a simulated controller end to end.
#include "fixture.h"
#include "mainwin/formnomidescrizioni.h"

#include "compiler/b_compiler.h"
#include "monitor/page_view.h"
#include "core/modulo_db.h"
#include "tests/support/pageshots.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/simcontroller.h"

#include <QAction>
#include <QMenu>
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
        d.ModelMismatch = false;
        d.DetectedProgramName = programName;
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
         plclink::detection().ModelMismatch = true;
         plclink::detection().DeviceIdPlc = int16_t(core::project().IdPlc + 1);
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

} // namespace
} // namespace mainwintest
