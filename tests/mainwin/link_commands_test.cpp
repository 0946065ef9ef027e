// The controller commands of the main window: what the send command downloads and through which
// loader window, the firmware and boot-loader updates, and RUN, STOP and the clock against a
// simulated controller; one send of a project built with the cross toolchain end to end.
#include "fixture.h"
#include "core/plc_ids.h"

#include "compiler/b_compiler.h"
#include "core/build_inputs.h"
#include "link/bootwindow.h"
#include "link/commonsmrx.h"
#include "link/detection_rules.h"
#include "link/formanalisidispositivo.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "link/formmemorycard.h"
#include "link/portfailure.h"
#include "mainwin/formtreeview.h"
#include "platform/forms/form.h"
#include "platform/comm/memorymap.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/record.h"
#include "platform/vb/runtime.h"
#include "tests/support/builtimages.h"
#include "tests/support/eventwait.h"
#include "tests/support/heldclock.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/qstringprint.h"
#include "tests/support/realboxes.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/scopedenv.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/simcontroller.h"
#include "tests/support/skips.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace mainwintest {
namespace {

using Variabili_A::LangText;

constexpr int kCom = 4;

class LinkCommands : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        // The loader window is recorded with the mode it was given and unloaded unopened.
        forms::setModalHookForTests([this](QWidget& form) {
            loaders << QString::fromLatin1(form.metaObject()->className()) + QLatin1Char(' ')
                    + QString::number(core::project().DownloadMode);
            if (auto* loader = qobject_cast<FormLoadH8S2134A*>(&form)) {
                loader->TimerStart->stop();
                FormLoadH8S2134A::Unload();
            } else if (auto* panel = qobject_cast<FormLoadH8S2134AF_1AD*>(&form)) {
                panel->TimerStart->stop();
                FormLoadH8S2134AF_1AD::Unload();
            }
        });
        core::settings().ComPortNumber = kCom;
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    }

    // A project of the model, chosen and built.
    static void project(const char* model)
    {
        core::settings().PlcType = QString::fromLatin1(model);
        C_File::SelectPlcModel();
        core::project().PlcChosen = true;
        built();
    }

    // As a compile that succeeded leaves the project.
    static void built()
    {
        core::project().BuildState = core::Built;
        core::recordBuild(core::currentBuildInputs());
    }

    QString modelFile(const QString& name) const
    {
        return dir.file(QStringLiteral("Vostek/") + core::settings().PlcType + QLatin1Char('/') + name);
    }

    // Message box prompts as text numbers where they are one.
    static QString joined(std::initializer_list<int16_t> texts)
    {
        QStringList lines;
        for (int16_t t : texts)
            lines << LangText(t);
        return lines.join(QStringLiteral("\r\n"));
    }

    MDIFormMain* main = nullptr;
    QStringList loaders;
};

// ---------------------------------------------------------------------------------------------
// Send command

struct SendCase {
    const char* name;
    const char* model;
    bool bootSoftware = false;
    int16_t firmware = 100;
    std::array<const char*, 3> projectProtocols{"MODBUS-SLAVE", "", ""};
    std::array<const char*, 3> deviceProtocols{"MODBUS-SLAVE", "", ""};
    bool noLink64 = false;
    int16_t fpga = 0;
    bool memoryCard = false;
    bool versionFile = true;
    bool built = true;
    bool otherModel = false;
    // What the user sees and what is sent.
    std::vector<int16_t> boxes = {};
    const char* loader = ""; // "" none
    int detections = 2;
};

void PrintTo(const SendCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendChoice : public LinkCommands, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendChoice, MessagesModeAndLoaderWindow)
{
    const SendCase& c = GetParam();
    project(c.model);
    core::project().FpgaImageFlag = c.fpga;
    core::project().MemoryCardFlag = c.memoryCard;
    B_Compiler::state().NoLink64 = c.noLink64;
    for (size_t i = 0; i < 3; ++i)
        core::model().ProtocolSer[i] = QString::fromLatin1(c.projectProtocols[i]);
    core::project().BuildState = core::NotBuilt;
    if (c.built)
        built();
    if (!c.versionFile)
        QFile::remove(modelFile(QStringLiteral("VerFirm.txt")));
    link.whenDetecting = [&c] {
        plclink::DetectionResult& d = plclink::detection();
        d.DeviceDetected = true;
        d.DetectedModel = core::settings().PlcType;
        d.DeviceIdPlc = int16_t(core::project().IdPlc + (c.otherModel ? 1 : 0));
        d.DeviceInBootSoftware = c.bootSoftware;
        d.DeviceFirmwareVersion = c.firmware;
        for (size_t i = 0; i < 3; ++i)
            d.DeviceProtocolSer[i] = QString::fromLatin1(c.deviceProtocols[i]);
    };
    FormLeggiDatiPLC::Load().OfflineFlag = false;

    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));

    QStringList boxes;
    for (int16_t t : c.boxes)
        boxes << LangText(t);
    QStringList shown = scripted->msgBoxPrompts();
    if (!c.versionFile && !shown.isEmpty())
        shown.back() = shown.back().section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_EQ(shown, boxes);
    EXPECT_EQ(loaders, *c.loader ? QStringList{QString::fromLatin1(c.loader)} : QStringList());
    EXPECT_EQ(link.detections, c.detections);
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag) << "the send command takes the data table off-line";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendChoice,
    ::testing::Values(
        SendCase{.name = "equal_versions_and_protocols", .model = "KR470A", .loader = "FormLoadH8S2134A 4"},
        SendCase{.name = "without_link64", .model = "KR310", .noLink64 = true, .loader = "FormLoadH8S2134A 2"},
        SendCase{.name = "boot_software_reads_no_version_file", .model = "KR470A", .bootSoftware = true, .firmware = 7,
                 .versionFile = false, .loader = "FormLoadH8S2134A 5"},
        SendCase{.name = "boot_software_without_link64", .model = "QKR303", .bootSoftware = true, .noLink64 = true,
                 .loader = "FormLoadH8S2134A 3"},
        SendCase{.name = "other_firmware", .model = "KR480x1", .firmware = 99, .boxes = {313}, .loader = "FormLoadH8S2134A 5"},
        SendCase{.name = "other_protocol", .model = "KR470A", .deviceProtocols = {"FREE-PORT", "", ""}, .boxes = {314},
                 .loader = "FormLoadH8S2134A 5"},
        SendCase{.name = "both_differ_both_messages", .model = "KR470A", .firmware = 101, .deviceProtocols = {"FREE-PORT", "", ""},
                 .boxes = {313, 314}, .loader = "FormLoadH8S2134A 5"},
        SendCase{.name = "ser2_left_empty_by_the_project", .model = "KR470A", .projectProtocols = {"MODBUS-SLAVE", "", ""},
                 .deviceProtocols = {"MODBUS-SLAVE", "MODBUS-MASTER", ""}, .loader = "FormLoadH8S2134A 4"},
        SendCase{.name = "ser2_chosen_and_different", .model = "KR470A", .projectProtocols = {"MODBUS-SLAVE", "MODBUS-SLAVE", ""},
                 .deviceProtocols = {"MODBUS-SLAVE", "MODBUS-MASTER", ""}, .boxes = {314}, .loader = "FormLoadH8S2134A 5"},
        SendCase{.name = "memory_card_no_checks_no_second_detection", .model = "KR470A", .firmware = 3, .memoryCard = true,
                 .versionFile = false, .loader = "FormLoadH8S2134A 6", .detections = 1},
        SendCase{.name = "panel_program_only", .model = "MT640", .loader = "FormLoadH8S2134AF_1AD 9"},
        SendCase{.name = "mt560_other_firmware", .model = "MT560", .firmware = 90, .boxes = {313}, .loader = "FormLoadH8S2134AF_1AD 7"},
        SendCase{.name = "mt560_expansion_other_firmware", .model = "MT560", .firmware = 90, .fpga = 1, .boxes = {313},
                 .loader = "FormLoadH8S2134AF_1AD 10"},
        SendCase{.name = "mt560_expansion_program_only", .model = "MT560", .fpga = 1, .loader = "FormLoadH8S2134AF_1AD 9"},
        SendCase{.name = "mt560_memory_card", .model = "MT560", .fpga = 1, .memoryCard = true, .loader = "FormLoadH8S2134AF_1AD 8",
                 .detections = 1},
        SendCase{.name = "zelton", .model = "ZELTON", .projectProtocols = {"", "", ""}, .deviceProtocols = {"", "", ""},
                 .loader = "FormLoadH8S2134A 4"},
        SendCase{.name = "missing_version_file_sends_nothing", .model = "KR470A", .versionFile = false, .boxes = {2221}, .detections = 1},
        SendCase{.name = "not_built", .model = "KR470A", .built = false, .boxes = {311}, .detections = 0},
        SendCase{.name = "another_model_on_the_line", .model = "KR470A", .otherModel = true, .boxes = {312}, .detections = 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkCommands, NothingFoundOnTheLineSendsNothing)
{
    project("KR470A");
    main->MenuInvia_Click();
    EXPECT_EQ(link.detections, 1);
    EXPECT_TRUE(loaders.isEmpty());
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
}

TEST_F(LinkCommands, TheMemoryCardWindowOpensOnlyForAChosenModel)
{
    project("KR470A");
    core::project().PlcChosen = false;
    main->MenuItem(QStringLiteral("MenuMemoryCard"))->trigger();
    EXPECT_FALSE(FormMemoryCard::IsLoaded());
    core::project().PlcChosen = true;
    main->MenuItem(QStringLiteral("MenuMemoryCard"))->trigger();
    ASSERT_TRUE(FormMemoryCard::IsLoaded());
    EXPECT_TRUE(FormMemoryCard::instance()->isVisible());
}

TEST_F(LinkCommands, TheCommandsAreOfferedInMenuAndToolbar)
{
    for (const char* item : {"MenuInvia", "MenuRun", "MenuSTOP", "MenuOrologioPLC", "MenuMemoryCard",
                             "MenuAggiornaVersioneFirmware", "MenuAggiornaVersioneBOOT"})
        EXPECT_TRUE(main->MenuItem(QString::fromLatin1(item))->isEnabled()) << item;
    for (const char* key : {"Transfer", "Start", "Stop"})
        EXPECT_TRUE(main->ToolbarButton(QString::fromLatin1(key))->isEnabled()) << key;
}

// ---------------------------------------------------------------------------------------------
// Boot-loader update

TEST_F(LinkCommands, BootLoaderUpdateSendsTheModelsBootImageAndSaysWhatComesNext)
{
    project("KR480x2");
    const QByteArray boot = dir.read(QStringLiteral("Vostek/KR480x2/Boot.bin"));
    ASSERT_FALSE(boot.isEmpty()) << "the installed model folder holds a boot image";
    dir.write(QStringLiteral("Vostek/Comm/Prg.bin"), "an older copy");
    FormLeggiDatiPLC::Load().OfflineFlag = false;
    core::project().DownloadMode = 4;

    main->MenuItem(QStringLiteral("MenuAggiornaVersioneBOOT"))->trigger();

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({LangText(304), joined({872, 873, 307}), joined({874, 875})}));
    EXPECT_EQ(loaders, QStringList{QStringLiteral("FormLoadH8S2134A 0")});
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/Comm/Prg.bin")), boot);
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
    EXPECT_TRUE(FormLeggiDatiPLC::Load().isOpen) << "left open";
    EXPECT_EQ(link.detections, 0) << "no detection";
}

TEST_F(LinkCommands, BootLoaderUpdateWithoutBootImageSendsNothing)
{
    project("MT640");
    QFile::remove(modelFile(QStringLiteral("Boot.bin")));
    dir.write(QStringLiteral("Vostek/Comm/Prg.bin"), "an older copy");

    main->AggiornaVersioneBOOT();

    const QStringList shown = scripted->msgBoxPrompts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], LangText(304));
    EXPECT_EQ(shown[1], joined({839, 840, 841}));
    EXPECT_TRUE(shown[2].startsWith(LangText(2221))) << shown[2].toStdString();
    EXPECT_TRUE(shown[2].contains(QStringLiteral("MT640/Boot.bin"))) << "names the file";
    EXPECT_TRUE(loaders.isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/Comm/Prg.bin")), QByteArray("an older copy"));
}

TEST_F(LinkCommands, EveryModelFolderHoldsItsVersionAndBootFiles)
{
    for (const char* model : {"KR470A", "KR470Ax1", "KR470AUC", "RCQ900", "QKR303", "JB700", "KR480x1", "KR480x2",
                              "KR310", "MT640", "MT560", "ZELTON"}) {
        const QString folder = QStringLiteral("Vostek/") + QLatin1String(model);
        EXPECT_EQ(dir.read(folder + QStringLiteral("/VerFirm.txt")).trimmed(), QByteArray("100")) << model;
        EXPECT_FALSE(dir.read(folder + QStringLiteral("/Boot.bin")).isEmpty()) << model;
    }
}

// ---------------------------------------------------------------------------------------------
// RUN, STOP and the clock against a simulated controller

class LiveCommands : public LinkCommands {
protected:
    void SetUp() override
    {
        LinkCommands::SetUp();
        plclink::setServices(nullptr); // the link's own detection
    }

    void startController(const char* model, std::function<void(ctlsim::Config&)> adjust = {})
    {
        ctlsim::Config cfg = testsupport::pacedConfig(model);
        if (adjust)
            adjust(cfg);
        sim.emplace(cfg, kCom);
        ASSERT_TRUE(sim->started());
    }

    // The register writes the controller received, as "register=value".
    QStringList writes()
    {
        QStringList w;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && (e.function == 6 || e.function == 16))
                for (size_t i = 0; i < e.values.size(); ++i)
                    w << QStringLiteral("%1=%2").arg(e.first + int(i)).arg(e.values[i]);
        return w;
    }
    int requests()
    {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus;
        return n;
    }

    // The controller loader a command shows runs its transfer here; seen looks at it at its end,
    // before its button (after a failure) or its close timer (after a success) ends it.
    void runLoaders(std::function<void(FormLoadH8S2134A&)> seen)
    {
        forms::setModalHookForTests([this, seen](QWidget& form) {
            loaders << QString::fromLatin1(form.metaObject()->className()) + QLatin1Char(' ')
                    + QString::number(core::project().DownloadMode);
            auto* loader = qobject_cast<FormLoadH8S2134A*>(&form);
            ASSERT_NE(loader, nullptr);
            loader->TimerStart->stop();
            loader->StartTransfer();
            seen(*loader);
            if (!loader->succeeded())
                loader->Command1_Click();
            loader->WaitForEndAndUnload();
        });
    }

    // A KR480-x1 project whose controller the tree's detection found and holds.
    void detectAKR480()
    {
        project("KR480x1");
        startController("KR480x1");
        FormAnalisiDispositivo::timing().quitMs = 10;
        FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
        FormTreeView::Load().TreeView1_DblClick();
        ASSERT_TRUE(testsupport::until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        ASSERT_TRUE(plclink::heldSlave().has_value());
    }
    // The same, then an MT560 behind the port in its place.
    void detectAKR480ThenPutAnMT560InItsPlace()
    {
        ASSERT_NO_FATAL_FAILURE(detectAKR480());
        sim.reset();
        startController("MT560");
    }

    std::optional<testsupport::SimulatedController> sim;
};

TEST_F(LiveCommands, RunSetsAndStopClearsBitZeroOfTheCommandWord)
{
    struct Case {
        const char* model;
        bool run;
        uint16_t before;
        int reg;
        uint16_t after;
    };
    for (const Case& c : {Case{"KR470A", true, 0x0000, 2000, 0x0001}, Case{"KR310", true, 0x0001, 1000, 0x0001},
                          Case{"MT560", false, 0x8001, 1000, 0x8000}}) {
        SCOPED_TRACE(c.model);
        project(c.model);
        startController(c.model);
        (*sim)->setReg(c.reg, c.before);
        holdDetection();

        if (c.run)
            main->ToolbarMDI_ButtonClick(QStringLiteral("Start"));
        else
            main->ToolbarMDI_ButtonClick(QStringLiteral("Stop"));

        EXPECT_EQ((*sim)->reg(c.reg), c.after);
        EXPECT_EQ(writes(), QStringList{QStringLiteral("%1=%2").arg(c.reg).arg(c.after)}) << "the word written back unchanged but for bit 0";
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
        EXPECT_FALSE(plclink::CommonSMRX().PortOpen()) << "off-line: the port ends closed";
        EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
        EXPECT_TRUE(FormLeggiDatiPLC::Load().isOpen) << "the tables were rebuilt";
        sim.reset();
    }
}

// The project tree's connection node clicked, then double-clicked as a user opens it: the
// double click comes while the click's detection waits on the line.
struct TreeCase {
    const char* name;
    const char* model;
    int lineSpeed; // the one speed the controller answers at
    const char* found;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeDetection : public LiveCommands, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeDetection, AClickAndADoubleClickOnTheConnectionFindTheController)
{
    const TreeCase& c = GetParam();
    project(c.model);
    startController(c.model, [&c](ctlsim::Config& cfg) {
        cfg.lineSpeed = c.lineSpeed;
        cfg.programName = QStringLiteral(".lxpPlant 1A2B");
    });
    main->showNormal();
    main->resize(1200, 800);
    QCoreApplication::processEvents();
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();
    QWidget* viewport = tree.TreeView1->viewport();
    const QPoint at = tree.TreeView1->visualItemRect(tree.TreeView1->topLevelItem(0)).center();

    QTimer::singleShot(40, viewport, [viewport, at] { QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at); });
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents(); // the double click, held while the detection ran

    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty());
    EXPECT_TRUE(d.DeviceDetected);
    EXPECT_EQ(d.DetectedModel, QString::fromLatin1(c.model));
    EXPECT_EQ(d.DetectedProgramName, QStringLiteral("Plant  [ChkSum: 1A2B]"));
    EXPECT_EQ(core::project().SerialSettings, QString::fromLatin1(c.found));
    EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
    EXPECT_GT(tree.TreeView1->topLevelItem(0)->childCount(), 0) << "the controller under the connection";
}

INSTANTIATE_TEST_SUITE_P(Table, TreeDetection,
                         ::testing::Values(TreeCase{"at_the_current_speed", "KR480x1", 19200, "19200,n,8,1"},
                                           TreeCase{"found_by_the_speed_scan", "KR470A", 9600, "9600,n,8,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program holds the port: the detection from the tree and Send say so with the port's
// own message, the controller found before stays in the tree, and nothing is sent.
TEST_F(LiveCommands, APortHeldByAnotherProgramIsNamedAndTheTreeKeepsItsController)
{
    project("KR480x1");
    startController("KR480x1");
    FormAnalisiDispositivo::timing().quitMs = 10;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    FormTreeView& tree = FormTreeView::Load();
    // Each detection's window closes on its timer before the user's next command.
    const auto detectionClosed = [] { return QTest::qWaitFor([] { return !FormAnalisiDispositivo::IsLoaded(); }, 5000); };
    tree.TreeView1_DblClick();
    ASSERT_TRUE(detectionClosed());
    ASSERT_TRUE(plclink::detection().DeviceDetected) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    const auto treeText = [&tree] {
        QStringList lines;
        for (QTreeWidgetItemIterator it(tree.TreeView1); *it; ++it)
            lines << (*it)->text(0);
        return lines;
    };
    const QStringList shown = treeText();
    ASSERT_GT(tree.TreeView1->topLevelItem(0)->childCount(), 0);
    const size_t requestsBefore = (*sim)->log().size();

    smrx::SMRX holder; // the other program
    holder.setCommPort(kCom);
    holder.setSettings(QStringLiteral("19200,n,8,1"));
    holder.setPortOpen(true);
    ASSERT_TRUE(holder.PortOpen());

    tree.TreeView1_DblClick();
    ASSERT_TRUE(detectionClosed());
    main->MenuItem(QStringLiteral("MenuInvia"))->trigger();
    ASSERT_TRUE(detectionClosed());

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({LangText(401), LangText(401)}));
    EXPECT_EQ(treeText(), shown) << "the controller found before stays";
    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_TRUE(loaders.isEmpty()) << loaders.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ((*sim)->log().size(), requestsBefore) << "something reached the controller";

    // Once the port is free the detection goes on as before.
    holder.setPortOpen(false);
    tree.TreeView1_DblClick();
    ASSERT_TRUE(detectionClosed());
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 2);
    EXPECT_FALSE(plclink::detection().PortUnavailable);
    EXPECT_GT((*sim)->log().size(), requestsBefore);
}

TEST_F(LiveCommands, OnLineTheDataTableStaysOnLine)
{
    project("KR470A");
    startController("KR470A");
    holdDetection();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.SetOnLine();
    ASSERT_FALSE(tables.OfflineFlag);
    const int openings = plclink::CommonSMRX().PortOpenings();

    main->MenuRun_Click();

    EXPECT_EQ((*sim)->reg(2000), 1);
    EXPECT_FALSE(FormLeggiDatiPLC::Load().OfflineFlag);
    EXPECT_TRUE(plclink::CommonSMRX().PortOpen());
    EXPECT_EQ(plclink::CommonSMRX().PortOpenings(), openings) << "the window's open port was used";
    FormLeggiDatiPLC::Load().SetOffLine();
}

TEST_F(LiveCommands, WithoutADetectionHeldRunDetectsFirst)
{
    project("KR470A");
    startController("KR470A");
    ASSERT_TRUE(plclink::detection().DetectedModel.isEmpty());

    main->MenuRun_Click();

    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_EQ((*sim)->reg(2000), 1);
}

TEST_F(LiveCommands, CommandsThatSendNothing)
{
    struct Case {
        const char* name;
        const char* model;
        const char* controller;
        bool mismatch;
        std::vector<int16_t> boxes;
    };
    // Another model behind the port is never held: each command detects it again and refuses it.
    for (const Case& c : {Case{"zelton", "ZELTON", "ZELTON", false, {}}, Case{"model mismatch", "KR470A", "KR310", true, {303}}}) {
        SCOPED_TRACE(c.name);
        project(c.model);
        startController(c.controller);
        holdDetection(c.mismatch);
        const int before = int(scripted->msgBoxPrompts().size());

        main->MenuRun_Click();
        main->MenuSTOP_Click();

        // The detection's own broadcasts and name reads aside, the command word is never written.
        EXPECT_FALSE(writes().join(QLatin1Char(' ')).contains(QLatin1String("2000="))) << writes().join(QLatin1Char(' ')).toStdString();
        if (!c.mismatch) {
            EXPECT_EQ(requests(), 0);
        }
        QStringList want;
        for (int i = 0; i < 2; ++i)
            for (int16_t t : c.boxes)
                want << LangText(t);
        EXPECT_EQ(scripted->msgBoxPrompts().mid(before), want);
        sim.reset();
    }
}

TEST_F(LiveCommands, AnUnansweredReadSaysSoAndWritesNothing)
{
    project("KR470A");
    startController("KR470A", [](ctlsim::Config& cfg) { cfg.faults.silence = 1; });
    (*sim)->setReg(2000, 0x0004);
    holdDetection();

    main->MenuRun_Click();

    EXPECT_EQ((*sim)->reg(2000), 0x0004);
    EXPECT_TRUE(writes().isEmpty()) << "a failed read never leads to a write";
    // In the interface's language only; the master's own words are in the log.
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(2222)});
    EXPECT_TRUE(logText().contains("No reply from the slave")) << logText().toStdString();
}

TEST_F(LiveCommands, APortThatCannotOpenIsReportedOnce)
{
    project("KR470A");
    holdDetection();
    core::settings().ComPortNumber = 9; // no controller, no device behind it
    qputenv("LADRIX_COM9", dir.file(QStringLiteral("no-such-port")).toLocal8Bit());

    main->MenuSTOP_Click();
    qunsetenv("LADRIX_COM9");

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(401)}) << "no second report";
}

TEST_F(LiveCommands, ClockTakesOneReadingIntoTheModelsRegisters)
{
    // The clock moves a second with each register the controller takes: across midnight and the
    // year's end. Only a second look at it after a write would see it move; the status bar's
    // ticks read it meanwhile and do not.
    testsupport::HeldClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    clock.followSteps([this] { return sim ? int(writes().size()) : 0; });
    const QLocale kept;
    struct Case {
        const char* model;
        QLocale locale;
        int base;
        int weekday;
    };
    // A Tuesday is 2 whatever the desktop's first day of the week.
    for (const Case& c : {Case{"KR470A", QLocale(QLocale::Italian, QLocale::Italy), 2075, 2},
                          Case{"KR480x1", QLocale(QLocale::English, QLocale::UnitedStates), 1009, 2},
                          Case{"KR480x1", QLocale(QLocale::Portuguese, QLocale::Portugal), 1009, 2},
                          Case{"MT640", QLocale(QLocale::Italian, QLocale::Italy), 1030, 2}}) {
        SCOPED_TRACE(c.model);
        QLocale::setDefault(c.locale);
        project(c.model);
        startController(c.model);
        holdDetection();

        main->MenuItem(QStringLiteral("MenuOrologioPLC"))->trigger();

        QStringList want;
        int i = 0;
        for (int v : {59, 59, 23, 31, 12, 24, c.weekday})
            want << QStringLiteral("%1=%2").arg(c.base + i++).arg(v);
        EXPECT_EQ(writes(), want);
        EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
        EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
        sim.reset();
    }
    QLocale::setDefault(kept);
}

// A model without a clock has nothing to set; with no controller detected (a fresh start, or a
// detection since that found nothing) the clock says so and writes nothing.
TEST_F(LiveCommands, ClockWritesNothingWithoutClockOrDetection)
{
    enum class Before { Detected, Nothing, DetectionFoundNothing };
    struct Case {
        const char* model;
        Before before;
        QStringList boxes;
    };
    FormAnalisiDispositivo::timing().replyTimeoutMs = 40;
    FormAnalisiDispositivo::timing().quitMs = 10;
    for (const Case& c : {Case{"JB700", Before::Detected, {}}, Case{"KR470A", Before::Nothing, {LangText(2211)}},
                          Case{"KR470A", Before::DetectionFoundNothing, {LangText(287), LangText(2211)}}}) {
        SCOPED_TRACE(c.model);
        project(c.model);
        startController(c.model);
        plclink::detection() = plclink::DetectionResult();
        const int before = int(scripted->msgBoxPrompts().size());
        if (c.before != Before::Nothing)
            holdDetection();
        if (c.before == Before::DetectionFoundNothing) {
            // The controller stops answering, and the tree's detection finds nothing.
            (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
            FormTreeView::Load().TreeView1_DblClick();
            ASSERT_FALSE(plclink::detection().DeviceDetected);
            (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
            (*sim)->clearLog();
        }

        main->MenuOrologioPLC_Click();

        EXPECT_EQ(requests(), 0) << writes().join(QLatin1Char(' ')).toStdString();
        QStringList shown = scripted->msgBoxPrompts().mid(before);
        // The detection's box ends with its own cause.
        if (!shown.isEmpty() && c.before == Before::DetectionFoundNothing)
            shown.front() = shown.front().left(LangText(287).size());
        EXPECT_EQ(shown, c.boxes);
        sim.reset();
        ASSERT_TRUE(QTest::qWaitFor([] { return !FormAnalisiDispositivo::IsLoaded(); }, 5000));
    }
}

TEST_F(LiveCommands, AFailedClockWriteEndsTheCommand)
{
    project("KR470A");
    startController("KR470A", [](ctlsim::Config& cfg) { cfg.faults.registerExceptions[2077] = 4; });
    holdDetection();

    main->MenuOrologioPLC_Click();

    const QStringList w = writes();
    ASSERT_EQ(w.size(), 3) << w.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(w[0].startsWith(QStringLiteral("2075=")));
    EXPECT_TRUE(w[2].startsWith(QStringLiteral("2077="))) << "refused; nothing after it";
    // The controller answered with a refusal: said so in the interface's language with the two
    // registers it wrote before, its own words in the log.
    EXPECT_EQ(scripted->msgBoxPrompts(),
              QStringList{LangText(2248) + QLatin1Char(' ') + LangText(plclink::kTextAcknowledgedOfTotal).arg(2).arg(7)
                          + QLatin1Char(' ') + LangText(plclink::kTextCarriedOutInPart)});
    EXPECT_TRUE(logText().contains("Slave exception 4")) << logText().toStdString();
}


// ---------------------------------------------------------------------------------------------
// Each request for a detection runs one: a caller never goes on with a result made for another
// address, or for a controller no longer behind the port.

using testsupport::until;

// A KR480-x1 at slave 2 and an MT560 at slave 3 on one line, an MT560 project. The user steps the
// address list to 3 with the keyboard, waits for the detection's window to close, then presses
// Up and Down within a second: the list shows 3, and the detection, the tree, the data table's
// polls and a value written all concern the MT560 at 3.
TEST_F(LiveCommands, AnAddressChangedTwiceWithinASecondIsTheOneEveryRequestGoesTo)
{
    project("MT560");
    core::settings().MultiPlcMode = true;
    main->setFrameMbVisible(true); // as the settings dialog leaves it
    startController("KR480x1", [](ctlsim::Config& cfg) {
        cfg.slave = 2;
        ctlsim::Config other = testsupport::modelConfig("MT560");
        other.slave = 3;
        cfg.neighbours.push_back(other);
    });
    ctlsim::Simulator& mt560 = (*sim)->neighbour(0);
    FormAnalisiDispositivo::timing().quitMs = 1000; // the program's second
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    FormTreeView& tree = FormTreeView::Load();
    main->showNormal();
    main->resize(1200, 800);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    main->ComboID->setCurrentIndex(1); // "2"
    main->ComboID->setFocus();
    ASSERT_TRUE(until([this] { return main->ComboID->hasFocus(); }));
    QSignalSpy chosen(main->ComboID, &QComboBox::activated); // after the main window's own handler
    testsupport::WindowInput input(*main);

    input.key(Qt::Key_Down);
    ASSERT_TRUE(until([&] { return chosen.size() == 1; }));
    ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("MT560"));
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); })) << "the window closes on its timer";
    (*sim)->clearLog();

    // Both keys wait in the queue while the first one's detection runs: the second comes at once
    // after it, within the second its window stays loaded. The program's second held longer, so
    // that a slow machine cannot let the window go before the second key.
    FormAnalisiDispositivo::timing().quitMs = 60000;
    std::vector<bool> loadedAtKey; // whether a detection's window was loaded as each key came
    const QObject watching; // disconnects when the test ends
    QObject::connect(main->ComboID, &QComboBox::currentIndexChanged, &watching,
                     [&loadedAtKey] { loadedAtKey.push_back(FormAnalisiDispositivo::IsLoaded()); });
    input.key(Qt::Key_Up);
    input.key(Qt::Key_Down);
    ASSERT_TRUE(until([&] { return chosen.size() == 3; }));
    EXPECT_EQ(loadedAtKey, std::vector<bool>({false, true})) << "the second key came after the first key's window had gone";

    EXPECT_EQ(main->ComboID->currentText(), QStringLiteral("3"));
    const auto identifierReads = [this] {
        std::vector<int> slaves;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 3 && e.first == 0)
                slaves.push_back(e.slave);
        return slaves;
    };
    const std::vector<int> asked = identifierReads();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 2);
    EXPECT_EQ(asked.back(), 3) << "the last address chosen was never asked";
    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_EQ(d.SlAdd, 3);
    EXPECT_EQ(d.DetectedModel, QStringLiteral("MT560"));
    QTreeWidgetItem* device = tree.TreeView1->topLevelItem(0)->child(0);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->text(0).contains(core::model().PlcDescription)) << device->text(0).toStdString();
    const std::optional<plclink::CatalogueEntry> kr480 = plclink::catalogueEntryOf(int16_t(ctlsim::findModel(QStringLiteral("KR480x1"))->id));
    ASSERT_TRUE(kr480.has_value());
    EXPECT_FALSE(device->text(0).contains(kr480->description)) << device->text(0).toStdString();

    // The data table goes on line and polls the controller the list shows; a value goes there.
    (*sim)->clearLog();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.mfgPrinc_DblClick(0);
    ASSERT_FALSE(tables.OfflineFlag) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(until([this] { return requests() >= 3; })) << "no poll";
    EXPECT_EQ(tables.ReadWriteDato(tables.DisplayModeNames[size_t(plclink::DisplayMode::Unsigned)], 4000, 0, QStringLiteral("7")),
              QString());
    FormLeggiDatiPLC::Load().SetOffLine();
    EXPECT_EQ(mt560.reg(4000), 7);
    EXPECT_EQ((*sim)->reg(4000), 0) << "written into the KR480-x1 at 2";
    for (const ctlsim::LogEntry& e : (*sim)->log())
        EXPECT_EQ(e.slave, 3) << "a request to slave " << e.slave << ", register " << e.first;
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

// A KR480-x1 found, another model put behind the port, Send at once, within the second the
// detection's window stays: Send asks the line again, finds a KR310 and sends nothing.
TEST_F(LiveCommands, SendRightAfterADetectionAsksTheControllerNowBehindThePort)
{
    project("KR480x1");
    startController("KR480x1");
    // The program's second held as long as the controller takes to change, however slow the
    // machine is at starting it.
    FormAnalisiDispositivo::timing().quitMs = 60000;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    FormTreeView::Load().TreeView1_DblClick();
    ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR480x1"));
    sim.reset();
    startController("KR310");
    ASSERT_TRUE(FormAnalisiDispositivo::IsLoaded()) << "the detection's window waits for its timer";

    main->MenuItem(QStringLiteral("MenuInvia"))->trigger();

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(312)});
    EXPECT_TRUE(loaders.isEmpty()) << loaders.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR310"));
    bool askedItsIdentifier = false;
    for (const ctlsim::LogEntry& e : (*sim)->log()) {
        EXPECT_EQ(e.kind, ctlsim::LogEntry::Kind::Modbus) << "a boot-mode byte reached the KR310";
        askedItsIdentifier = askedItsIdentifier || (e.function == 3 && e.first == 0);
    }
    EXPECT_TRUE(askedItsIdentifier);
    EXPECT_TRUE((*sim)->memory().isEmpty());
}

// A KR480-x1 project with an MT560 on the line: RUN refuses it, and so does the clock, whose
// registers in an MT560 are others; nothing is written.
TEST_F(LiveCommands, TheClockRefusesAControllerOfAnotherType)
{
    project("KR480x1");
    startController("MT560");
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    main->MenuRun_Click();
    ASSERT_TRUE(plclink::detection().DeviceDetected);
    ASSERT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(303)});
    (*sim)->clearLog();

    main->MenuItem(QStringLiteral("MenuOrologioPLC"))->trigger();

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({LangText(303), LangText(303)}));
    EXPECT_EQ(requests(), 0) << writes().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
}

// ---------------------------------------------------------------------------------------------
// A request reaches only the controller the address list shows, detected there: several
// controllers on one line, a KR480-x1 project.

class OneLine : public LiveCommands {
protected:
    // A KR480-x1 at 2, an MT560 at 3 and a second KR480-x1 at 4, each with RUN set.
    void startLine()
    {
        project("KR480x1");
        core::settings().MultiPlcMode = true;
        main->setFrameMbVisible(true);
        ASSERT_NO_FATAL_FAILURE(startController("KR480x1", [](ctlsim::Config& cfg) {
            cfg.slave = 2;
            ctlsim::Config mt560 = testsupport::modelConfig("MT560");
            mt560.slave = 3;
            cfg.neighbours.push_back(mt560);
            ctlsim::Config second = testsupport::modelConfig("KR480x1");
            second.slave = 4;
            cfg.neighbours.push_back(second);
        }));
        (*sim)->setReg(1000, 1);
        (*sim)->neighbour(0).setReg(1000, 1);
        (*sim)->neighbour(1).setReg(1000, 1);
        FormAnalisiDispositivo::timing().quitMs = 10;
        FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    }

    // The user chooses the address in the list (as its popup does): the list's own detection.
    void choose(const QString& text)
    {
        const int index = main->ComboID->findText(text);
        if (index >= 0)
            main->ComboID->setCurrentIndex(index);
        else
            main->ComboID->setEditText(text);
        main->ComboID_Click();
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); })) << "the detection's window closes";
    }

    // The slaves the line was asked since its log was last cleared, broadcasts (0) left out.
    std::set<int> slavesAsked()
    {
        std::set<int> slaves;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.slave != 0)
                slaves.insert(e.slave);
        return slaves;
    }
    // RUN of the controller at each slave.
    std::vector<int> runBits() { return {(*sim)->reg(1000), (*sim)->neighbour(0).reg(1000), (*sim)->neighbour(1).reg(1000)}; }

    QStringList newBoxes(int before) { return scripted->msgBoxPrompts().mid(before); }
};

// A detection at an address where nothing answers: STOP, RUN and the test-program button detect
// there again and act on no controller; the KR480-x1 found before at 2 keeps running.
TEST_F(OneLine, AfterADetectionThatFoundNothingNoCommandReachesTheControllerFoundBefore)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    testsupport::RecordingLauncher launcher;
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR480x1"));
    // Nobody answers at 25, however long it is waited for: each speed's wait kept short.
    FormAnalisiDispositivo::timing().replyTimeoutMs = 150;
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("25")));
    ASSERT_FALSE(plclink::detection().DeviceDetected);
    (*sim)->clearLog();
    const int before = int(scripted->msgBoxPrompts().size());

    for (const char* button : {"Stop", "Start", "StartPLC"})
        main->ToolbarButton(QString::fromLatin1(button))->trigger();

    EXPECT_EQ(slavesAsked(), std::set<int>{25});
    EXPECT_EQ(runBits(), (std::vector<int>{1, 1, 1})) << "a controller was started or stopped";
    EXPECT_TRUE(launcher.starts.empty()) << launcher.starts.front().program.toStdString();
    const QStringList boxes = newBoxes(before);
    EXPECT_EQ(boxes.size(), 3) << boxes.join(QLatin1Char('|')).toStdString();
    for (const QString& box : boxes)
        EXPECT_TRUE(box.startsWith(LangText(287))) << box.toStdString();
}

// The list emptied (no address: text 2210) after the MT560 at 3 was detected: the row editor
// neither reads nor writes, and says that no controller is detected.
TEST_F(OneLine, ARefusedAddressLeavesTheRowEditorNoController)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("3")));
    ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("MT560"));
    main->ComboID->setEditText(QString());
    FormTreeView::Load().TreeView1_DblClick();
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
    (*sim)->clearLog();
    const int before = int(scripted->msgBoxPrompts().size());
    ASSERT_EQ(scripted->msgBoxPrompts().mid(before - 1), QStringList{LangText(2210)});

    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    const QString mode = tables.DisplayModeNames[size_t(plclink::DisplayMode::Unsigned)];
    EXPECT_EQ(tables.ReadWriteDato(mode, 4000, -1, QString()), QString());
    EXPECT_EQ(tables.ReadWriteDato(mode, 4000, 0, QStringLiteral("7")), QString());

    EXPECT_EQ(requests(), 0) << "asked slave " << (slavesAsked().empty() ? 0 : *slavesAsked().begin());
    EXPECT_EQ((*sim)->neighbour(0).reg(4000), 0);
    EXPECT_EQ(newBoxes(before), QStringList({LangText(391), LangText(391)}));
}

// The KR480-x1 at 4 detected; the user types 2 in the list and clicks the toolbar's STOP (which
// takes no focus): the address typed is taken, the KR480-x1 at 2 is detected and stopped, the
// one at 4 keeps running. Then 3 typed and the monitor button: the MT560 is detected there and
// refused, and nothing is monitored.
TEST_F(OneLine, AnAddressTypedAndNotConfirmedIsTheOneTheToolbarsCommandsGoTo)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("4")));
    ASSERT_EQ(plclink::detection().SlAdd, 4);
    (*sim)->clearLog();
    main->ComboID->setEditText(QStringLiteral("2")); // typed, no Enter, the focus still there

    main->ToolbarButton(QStringLiteral("Stop"))->trigger();

    EXPECT_EQ(runBits(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(slavesAsked(), std::set<int>{2});
    EXPECT_EQ(main->ComboID->currentText(), QStringLiteral("2"));

    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
    (*sim)->clearLog();
    const int before = int(scripted->msgBoxPrompts().size());
    main->ComboID->setEditText(QStringLiteral("3"));
    QAction* monitor = main->ToolbarButton(QStringLiteral("Debug"));
    monitor->trigger();

    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_FALSE(monitor->isChecked());
    EXPECT_EQ(newBoxes(before), QStringList{LangText(391)});
    EXPECT_EQ(slavesAsked(), std::set<int>{3});
    for (const ctlsim::LogEntry& e : (*sim)->log())
        EXPECT_NE(e.function, 4) << "a monitor read reached slave " << e.slave;
}

// The data table on line at the KR480-x1 at 2; the user types 3 in the list: the table stops
// polling and goes off-line, with nothing sent to 3 and no box.
TEST_F(OneLine, AnAddressTypedWhileTheDataTablePollsTakesItOffLine)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.mfgPrinc_DblClick(0);
    ASSERT_FALSE(tables.OfflineFlag) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(until([this] { return requests() >= 3; })) << "no poll";

    main->ComboID->setEditText(QStringLiteral("3"));

    ASSERT_TRUE(until([&tables] { return tables.OfflineFlag; }));
    EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
    EXPECT_EQ(slavesAsked(), std::set<int>{2});
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

// The MT560 at 3 detected in a KR480-x1 project: the row editor neither reads nor writes it,
// however often the user tries, and says why (303).
TEST_F(OneLine, TheRowEditorNeverReachesAnotherModelFoundAtTheAddressShown)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("3")));
    ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("MT560"));
    (*sim)->clearLog();
    const int before = int(scripted->msgBoxPrompts().size());

    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    const QString mode = tables.DisplayModeNames[size_t(plclink::DisplayMode::Unsigned)];
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(tables.ReadWriteDato(mode, 1000, -1, QString()), QString());
        EXPECT_EQ(tables.ReadWriteDato(mode, 1000, 0, QStringLiteral("7")), QString());
    }

    EXPECT_EQ(slavesAsked(), std::set<int>{}) << "asked slave " << (slavesAsked().empty() ? 0 : *slavesAsked().begin());
    EXPECT_EQ(runBits(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(newBoxes(before), QStringList(4, LangText(303)));
}

// An address typed in the list and not confirmed is taken before a menu command as before a
// toolbar one: STOP stops the KR480-x1 at 2, the one at 4 detected before keeps running.
TEST_F(OneLine, AnAddressTypedAndNotConfirmedIsTheOneTheMenusCommandsGoTo)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("4")));
    (*sim)->clearLog();
    main->ComboID->setEditText(QStringLiteral("2"));

    main->MenuItem(QStringLiteral("MenuSTOP"))->trigger();

    EXPECT_EQ(runBits(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(slavesAsked(), std::set<int>{2});
    // The list took the address as its choice, as its own Enter would.
    EXPECT_EQ(main->ComboID->currentIndex(), main->ComboID->findText(QStringLiteral("2")));
}

// Counts the events of one type that reach an object, whoever takes them after.
class EventCounter : public QObject {
public:
    EventCounter(QObject& watched, QEvent::Type type)
        : type_(type)
    {
        watched.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

// How the user opens the PLC menu after typing an address: its key or a click on the menu bar.
struct MenuOpening {
    const char* name;
    bool byKey;
};

void PrintTo(const MenuOpening& c, std::ostream* os)
{
    *os << c.name;
}

// The main window up, the program's real boxes answered through the window system.
class TypedAddress : public OneLine {
protected:
    void SetUp() override
    {
        OneLine::SetUp();
        boxes = new testsupport::RealBoxes;
        shown = dialogs::exchange(std::unique_ptr<dialogs::Dialogs>(boxes));
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        dialogs::exchange(std::move(shown));
        OneLine::TearDown();
    }

    void showMainWindow()
    {
        main->showNormal();
        main->resize(1200, 800);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    // Text typed into the list as the user types it, the focus left there (no Enter).
    void typeIntoTheList(const QString& text)
    {
        ASSERT_NO_FATAL_FAILURE(showMainWindow());
        main->ComboID->setFocus();
        ASSERT_TRUE(until([this] { return main->ComboID->hasFocus(); }));
        main->ComboID->lineEdit()->selectAll();
        testsupport::WindowInput input(*main);
        for (const QChar c : text)
            input.key(Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        ASSERT_TRUE(until([this, text] { return main->ComboID->currentText() == text; }));
    }

    // The menu opened by its key (Alt+P: the PLC menu) or a click on the menu bar; true once up.
    bool openMenu(QMenu& menu, bool byKey)
    {
        testsupport::WindowInput input(*main);
        if (byKey) {
            input.key(Qt::Key_P, Qt::AltModifier);
        } else {
            QMenuBar* bar = main->menuBar();
            input.moveTo(*bar, bar->actionGeometry(menu.menuAction()).center());
            input.press();
            input.release();
        }
        return until([&menu] { return QApplication::activePopupWidget() == &menu && menu.isVisible(); });
    }

    // A click on an item of the open menu, through the window system.
    static void clickItem(QMenu& menu, QAction& action)
    {
        testsupport::WindowInput input(menu);
        input.moveTo(menu, menu.actionGeometry(&action).center());
        input.press();
        input.release();
    }

    // A click on a button of the main toolbar, through the window system.
    void clickToolbarButton(const char* key)
    {
        QWidget* button = main->ToolbarMDI->widgetForAction(main->ToolbarButton(QString::fromLatin1(key)));
        ASSERT_NE(button, nullptr) << key;
        testsupport::WindowInput(*main).click(*button);
    }

    // The command's one detection, at slave, found nobody: one box says so, no other address was
    // asked, and no controller of the line was started or stopped.
    void expectNobodyFoundOnceAt(int slave, const char* command)
    {
        ASSERT_TRUE(until([this] { return !boxes->prompts.isEmpty() && !FormAnalisiDispositivo::Running(); }, 30000))
            << "no box after " << command;
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        EXPECT_EQ(boxes->prompts.size(), 1) << boxes->prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes->prompts.value(0).startsWith(LangText(287))) << boxes->prompts.value(0).toStdString();
        EXPECT_EQ(slavesAsked(), std::set<int>{slave});
        EXPECT_EQ(runBits(), (std::vector<int>{1, 1, 1}));
        EXPECT_TRUE(boxes->refused.isEmpty()) << boxes->refused.join(QLatin1Char('|')).toStdString();
    }

    testsupport::RealBoxes* boxes = nullptr;
    std::unique_ptr<dialogs::Dialogs> shown;
};

class TypedAddressThenMenu : public TypedAddress, public ::testing::WithParamInterface<MenuOpening> {
protected:
    bool openPlcMenu() { return openMenu(*main->Menu(QStringLiteral("MenuPlc")), GetParam().byKey); }
};

// The KR480-x1 at 2 detected; the user types 5, where nobody answers, and opens the PLC menu
// without Enter: the menu opens, nothing is asked of the line and no box shows. Its STOP then
// detects once at 5, and the box that says nobody answered is seen and answered; the KR480-x1 at
// 2 keeps running and the window goes on repainting.
TEST_P(TypedAddressThenMenu, AnAddressNobodyAnswersFreezesNothingAndIsAskedOnlyByTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR480x1"));
    FormAnalisiDispositivo::timing().replyTimeoutMs = 150; // nobody answers at 5, however long
    ASSERT_NO_FATAL_FAILURE(typeIntoTheList(QStringLiteral("5")));
    (*sim)->clearLog();

    ASSERT_TRUE(openPlcMenu()) << "the menu did not open; boxes: " << boxes->prompts.join(QLatin1Char('|')).toStdString();
    // The list's focus-out came while the menu opened: whatever it set off has run.
    EXPECT_EQ(requests(), 0) << "opening a menu went to the line";
    EXPECT_TRUE(boxes->prompts.isEmpty()) << boxes->prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main->ComboID->currentText(), QStringLiteral("5"));

    QMenu* plc = main->Menu(QStringLiteral("MenuPlc"));
    clickItem(*plc, *main->MenuItem(QStringLiteral("MenuSTOP")));
    ASSERT_NO_FATAL_FAILURE(expectNobodyFoundOnceAt(5, "STOP"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The KR480-x1 at 2 detected; the user types 3, where the MT560 is, opens the PLC menu and chooses
// STOP: one detection, so the MT560 is told it was chosen once, one box refuses it, and no
// controller is stopped.
TEST_P(TypedAddressThenMenu, OneMenuCommandDetectsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(typeIntoTheList(QStringLiteral("3")));
    (*sim)->clearLog();
    const auto selections = [this] {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus && e.slave == 3 && e.function == 6 && e.first == 9;
        return n;
    };

    ASSERT_TRUE(openPlcMenu());
    clickItem(*main->Menu(QStringLiteral("MenuPlc")), *main->MenuItem(QStringLiteral("MenuSTOP")));
    ASSERT_TRUE(until([this] { return !boxes->prompts.isEmpty() && !FormAnalisiDispositivo::Running(); }, 30000))
        << "no box after STOP";
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));

    EXPECT_EQ(selections(), 1);
    EXPECT_EQ(boxes->prompts.size(), 1) << boxes->prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(slavesAsked(), std::set<int>{3});
    EXPECT_EQ(runBits(), (std::vector<int>{1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(OneLine, TypedAddressThenMenu,
                         ::testing::Values(MenuOpening{"AltP", true}, MenuOpening{"ClickOnTheMenuBar", false}),
                         [](const ::testing::TestParamInfo<MenuOpening>& info) { return std::string(info.param.name); });

// The KR480-x1 at 2 detected; 33 typed, where nobody answers, and not confirmed. The port settings
// and the toolbar's variable window address no controller: nothing goes on the line, no box shows
// and the text stays. RUN then detects once at 33 and says that nobody answered; no controller of
// the line is started or stopped.
TEST_F(TypedAddress, OnlyACommandThatAddressesAControllerTakesTheTypedAddress)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    FormAnalisiDispositivo::timing().replyTimeoutMs = 150; // nobody answers at 33, however long
    ASSERT_NO_FATAL_FAILURE(typeIntoTheList(QStringLiteral("33")));
    (*sim)->clearLog();
    const auto nothingSent = [this](const char* what) {
        EXPECT_EQ(requests(), 0) << what << " went to the line";
        EXPECT_TRUE(boxes->prompts.isEmpty()) << what << ": " << boxes->prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(main->ComboID->currentText(), QStringLiteral("33")) << what;
    };

    // Porta > Impostazioni porta COM...: its dialog is asked for (and shown by nobody here).
    QMenu* port = main->Menu(QStringLiteral("MenuPorta"));
    ASSERT_TRUE(openMenu(*port, false));
    QStringList dialogsShown;
    const forms::ModalHook before = forms::setModalHookForTests(
        [&dialogsShown](QWidget& form) { dialogsShown << QString::fromLatin1(form.metaObject()->className()); });
    const auto restore = qScopeGuard([&before] { forms::setModalHookForTests(before); });
    clickItem(*port, *main->MenuItem(QStringLiteral("MenuCom")));
    ASSERT_TRUE(until([&dialogsShown] { return !dialogsShown.isEmpty(); }, 30000)) << "the port settings did not show";
    EXPECT_EQ(dialogsShown, QStringList{QStringLiteral("frmProperties")});
    nothingSent("the port settings");

    ASSERT_NO_FATAL_FAILURE(clickToolbarButton("Desc"));
    ASSERT_TRUE(until([] { return core::variableWindow().FormNomiDescrizioniCaricato; })) << "no variable window";
    QTest::qWait(50); // whatever the button set off has run
    nothingSent("the variable window");

    ASSERT_NO_FATAL_FAILURE(clickToolbarButton("Start"));
    ASSERT_NO_FATAL_FAILURE(expectNobodyFoundOnceAt(33, "RUN"));
}

// The KR480-x1 at 2 detected. The wheel turned over the address list with the focus elsewhere (the
// pointer only passing over the toolbar): the list does not turn, nothing goes on the line and the
// controller stays held. Turned again in the list itself: it shows the next address as typing
// would, and detects no more than typing does.
TEST_F(TypedAddress, AWheelTurnOverTheAddressListChoosesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    ASSERT_EQ(plclink::heldSlave(), std::optional<int16_t>(2));
    ASSERT_NO_FATAL_FAILURE(showMainWindow());
    main->ToolbarMDI->setFocus();
    ASSERT_TRUE(until([this] { return !main->ComboID->hasFocus(); }));
    const EventCounter wheels(*main->ComboID, QEvent::Wheel);
    const int& turns = wheels.count;
    (*sim)->clearLog();
    testsupport::WindowInput input(*main);
    input.moveTo(*main->ComboID);

    input.wheel(-1);
    ASSERT_TRUE(until([&turns] { return turns == 1; })) << "the wheel did not reach the list";
    QTest::qWait(50); // whatever the turn set off has run
    EXPECT_FALSE(main->ComboID->hasFocus());
    EXPECT_EQ(main->ComboID->currentText(), QStringLiteral("2"));
    EXPECT_EQ(plclink::heldSlave(), std::optional<int16_t>(2));

    main->ComboID->setFocus();
    ASSERT_TRUE(until([this] { return main->ComboID->hasFocus(); }));
    input.wheel(-1);
    ASSERT_TRUE(until([&turns] { return turns == 2; })) << "the wheel did not reach the list";
    QTest::qWait(50);
    EXPECT_EQ(main->ComboID->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(FormAnalisiDispositivo::IsLoaded());

    EXPECT_EQ(requests(), 0) << "a wheel turn went to the line";
    EXPECT_TRUE(boxes->prompts.isEmpty()) << boxes->prompts.join(QLatin1Char('|')).toStdString();
}

// The data table on line at the KR480-x1 at 2, whose place an MT560 then takes (its identifier
// answers 41): within a few polls the table reads the identifier, goes off line with one box
// (303) and asks nothing more.
TEST_F(OneLine, TheDataTableStopsPollingAControllerExchangedUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(startLine());
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("2")));
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.mfgPrinc_DblClick(0);
    ASSERT_FALSE(tables.OfflineFlag) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    tables.TmrRefresh->stop(); // the ticks below are the test's own
    tables.TmrRefresh_Timer();
    const int before = int(scripted->msgBoxPrompts().size());

    (*sim)->setReg(0, plc_ids::MT560);
    for (int tick = 0; tick < 12 && !tables.OfflineFlag; ++tick)
        tables.TmrRefresh_Timer();

    ASSERT_TRUE(tables.OfflineFlag);
    EXPECT_EQ(newBoxes(before), QStringList{LangText(303)});
    EXPECT_FALSE(plclink::heldSlave().has_value());
    (*sim)->clearLog();
    tables.TmrRefresh_Timer();
    EXPECT_EQ(requests(), 0);
    // A second try on line refuses the controller with the box of a model not detected.
    tables.mfgPrinc_DblClick(0);
    EXPECT_TRUE(tables.OfflineFlag);
    EXPECT_EQ(newBoxes(before), QStringList({LangText(303), LangText(391)}));
    EXPECT_EQ(requests(), 0);
}

// A KR480-x1 detected in single-controller mode, then what the port dialog or the address list
// changes: no controller is held any more, the row editor asks nothing (391), and STOP detects
// again before it writes.
TEST_F(LiveCommands, AChangeOfPortOrSerialModeLeavesNoControllerHeld)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    std::optional<testsupport::SimulatedController> other;
    const Case cases[] = {
        {"another port", [&] {
             other.emplace(testsupport::pacedConfig("KR480x1"), kCom + 1);
             ASSERT_TRUE(other->started());
             core::settings().ComPortNumber = kCom + 1;
         }},
        // The list shows no address: only the mode tells the hold apart.
        {"multi-controller mode", [&] {
             core::settings().MultiPlcMode = true;
             main->setFrameMbVisible(true);
             main->ComboID->setEditText(QString());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::settings().ComPortNumber = kCom;
        core::settings().MultiPlcMode = false;
        ASSERT_NO_FATAL_FAILURE(detectAKR480());
        (*sim)->setReg(1000, 1);
        c.change();
        (*sim)->clearLog();
        const int before = int(scripted->msgBoxPrompts().size());

        EXPECT_FALSE(plclink::heldSlave().has_value());
        FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
        const QString mode = tables.DisplayModeNames[size_t(plclink::DisplayMode::Unsigned)];
        EXPECT_EQ(tables.ReadWriteDato(mode, 1000, 0, QStringLiteral("7")), QString());
        EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList{LangText(391)});
        EXPECT_EQ(requests(), 0);
        EXPECT_EQ((*sim)->reg(1000), 1);
        if (other) {
            (*other)->clearLog();
            main->MenuItem(QStringLiteral("MenuSTOP"))->trigger();
            // The controller on the new port is detected (its name read) before its RUN is cleared.
            QStringList written;
            for (const ctlsim::LogEntry& e : (*other)->log())
                if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && e.slave != 0)
                    written << QStringLiteral("%1=%2").arg(e.first).arg(e.values.empty() ? -1 : int(e.values[0]));
            ASSERT_FALSE(written.isEmpty());
            EXPECT_EQ(written.last(), QStringLiteral("1000=0"));
            EXPECT_TRUE(written.contains(QStringLiteral("11=1"))) << written.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ((*sim)->reg(1000), 1) << "the controller on the old port was stopped";
        }
        other.reset();
        sim.reset();
        core::settings().MultiPlcMode = false;
        main->setFrameMbVisible(false);
    }
}

// A KR480-x1 detected in single-controller mode, then an MT560 in its place: the row editor's
// write reads the identifier and refuses it (303), and so does every later try, with nothing
// written. After a fresh start with no detection the row editor asks nothing either.
TEST_F(LiveCommands, ARefusedRowWriteStaysRefusedOnEveryTry)
{
    ASSERT_NO_FATAL_FAILURE(detectAKR480ThenPutAnMT560InItsPlace());

    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    const QString mode = tables.DisplayModeNames[size_t(plclink::DisplayMode::Unsigned)];
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(tables.ReadWriteDato(mode, 4000, 0, QStringLiteral("7")), QString());

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList(3, LangText(303)));
    EXPECT_TRUE(writes().isEmpty()) << writes().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(requests(), 1) << "only the first try reads the identifier";
    EXPECT_EQ((*sim)->reg(4000), 0);

    plclink::detection() = plclink::DetectionResult{};
    (*sim)->clearLog();
    EXPECT_EQ(tables.ReadWriteDato(mode, 4000, -1, QString()), QString());
    EXPECT_EQ(tables.ReadWriteDato(mode, 4000, 0, QStringLiteral("7")), QString());
    EXPECT_EQ(scripted->msgBoxPrompts().mid(3), QStringList(2, LangText(391)));
    EXPECT_EQ(requests(), 0);
}

// A KR480-x1 detected, then an MT560 in its place with nothing polling: the row editor's read of
// "Comando RUN/STOP" (its button) and a write of one character, which reads the register's other
// byte first, read the identifier before anything else, refuse the MT560 (303) and show nothing
// of it; nothing is written.
TEST_F(LiveCommands, TheRowEditorReadsNothingOfAnotherModelPutBehindThePort)
{
    struct Case {
        const char* name;
        plclink::DisplayMode mode;
        int32_t reg;
        int16_t readFlag;
        const char* typed;
    };
    const Case cases[] = {
        {"the read of RUN/STOP", plclink::DisplayMode::Unsigned, 1000, -1, ""},
        {"a character written into one byte", plclink::DisplayMode::LowChar, 4000, 0, "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(detectAKR480ThenPutAnMT560InItsPlace());
        (*sim)->setReg(1000, 7);
        (*sim)->setReg(4000, 0x4142);
        const int before = int(scripted->msgBoxPrompts().size());

        FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
        EXPECT_EQ(tables.ReadWriteDato(tables.DisplayModeNames[size_t(c.mode)], c.reg, c.readFlag, QString::fromLatin1(c.typed)),
                  QString());

        EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList{LangText(303)});
        QStringList asked;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                asked << QStringLiteral("%1:%2").arg(e.function).arg(e.first);
        EXPECT_EQ(asked, QStringList{QStringLiteral("3:0")}) << "only the identifier is read";
        EXPECT_EQ((*sim)->reg(4000), 0x4142);
        FormLeggiDatiPLC::Unload();
        FormAnalisiDispositivo::Unload();
        sim.reset();
    }
}

// Single-controller mode, a KR480-x1 detected, an MT560 put on the line in its place: the first
// command given, whichever it is, reads its identifier, refuses it (303) and writes nothing into
// it; a second command refuses it again.
TEST_F(LiveCommands, AControllerExchangedBehindThePortIsRefusedBeforeAnyWrite)
{
    for (const char* first : {"MenuOrologioPLC", "MenuRun", "MenuSTOP"}) {
        SCOPED_TRACE(first);
        project("KR480x1");
        startController("KR480x1");
        FormAnalisiDispositivo::timing().quitMs = 10;
        FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
        FormTreeView::Load().TreeView1_DblClick();
        ASSERT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR480x1"));
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        sim.reset();
        startController("MT560");
        (*sim)->setReg(1000, 1);
        const int before = int(scripted->msgBoxPrompts().size());

        main->MenuItem(QString::fromLatin1(first))->trigger();
        EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList{LangText(303)});
        EXPECT_TRUE(writes().isEmpty()) << writes().join(QLatin1Char(' ')).toStdString();
        main->MenuItem(QStringLiteral("MenuRun"))->trigger();

        EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList({LangText(303), LangText(303)}));
        for (const QString& w : writes()) {
            const int reg = w.section(QLatin1Char('='), 0, 0).toInt();
            EXPECT_LT(reg, 1000) << "the MT560's " << w.toStdString() << " overwritten";
        }
        EXPECT_EQ((*sim)->reg(1000), 1);
        sim.reset();
    }
}

// A detection while another program (a test program) holds the port asked nothing: the tree
// keeps what it showed, but STOP, once the port is free, detects before it writes.
TEST_F(LiveCommands, APortHeldByAnotherProgramLeavesNoControllerHeld)
{
    project("KR480x1");
    startController("KR480x1");
    (*sim)->setReg(1000, 1);
    FormAnalisiDispositivo::timing().quitMs = 10;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    FormTreeView& tree = FormTreeView::Load();
    tree.TreeView1_DblClick();
    ASSERT_TRUE(plclink::detection().DeviceDetected);
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
    {
        smrx::SMRX holder;
        holder.setCommPort(kCom);
        holder.setSettings(QStringLiteral("19200,n,8,1"));
        holder.setPortOpen(true);
        ASSERT_TRUE(holder.PortOpen());
        tree.TreeView1_DblClick();
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
    }
    ASSERT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(401)});
    (*sim)->clearLog();

    main->MenuItem(QStringLiteral("MenuSTOP"))->trigger();

    int selected = -1, written = -1, i = 0;
    for (const ctlsim::LogEntry& e : (*sim)->log()) {
        if (e.function == 6 && e.first == 9 && selected < 0)
            selected = i;
        if (e.function == 6 && e.first == 1000)
            written = i;
        ++i;
    }
    EXPECT_GE(selected, 0) << "no detection before the write";
    EXPECT_GT(written, selected);
    EXPECT_EQ((*sim)->reg(1000), 0);
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 1);
}

// One double click of the user on the tree's connection: one detection (each writes register 9
// once in single-controller mode).
TEST_F(LiveCommands, OneDoubleClickOnTheConnectionRunsOneDetection)
{
    project("KR480x1");
    startController("KR480x1");
    FormAnalisiDispositivo::timing().quitMs = 10;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    main->showNormal();
    main->resize(1200, 800);
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QWidget* viewport = tree.TreeView1->viewport();
    const QPoint at = tree.TreeView1->visualItemRect(tree.NodeByKey(QStringLiteral("ConnPLC"))).center();
    const auto selections = [this] {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && e.first == 9;
        return n;
    };
    testsupport::WindowInput input(*main);
    input.moveTo(*viewport, at);
    input.press();
    input.release();
    input.press();
    input.release();

    ASSERT_TRUE(until([&] { return selections() >= 1; }));
    // Whatever else the gesture asks for comes once the events are in; the window's close ends it.
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
    QTest::qWait(testsupport::kLoadedAnswerMs);
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));

    EXPECT_EQ(selections(), 1);
    EXPECT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR480x1"));
    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

// The firmware update of a KR480-x1 whose Prg0.bin runs past the firmware area of its 64 KB
// layout: the window names the file and the area, and the controller on the paced line hears
// nothing (not even the synchronisation) and keeps its memory.
TEST_F(LiveCommands, AFirmwarePastItsAreaIsRefusedAndTheControllerKeepsItsMemory)
{
    project("KR480x1");
    dir.write(QStringLiteral("Vostek/KR480x1/Link64.xcl"), "-c\n");
    dir.write(QStringLiteral("Vostek/Comm/kernel_firm_H82134.bin"), testsupport::madeUpBytes(40, 1));
    const QByteArray image = testsupport::builtProgram(0x10001, 2);
    dir.write(QStringLiteral("Vostek/Comm/Prg0.bin"), image);
    core::project().DownloadMode = 1; // as the last firmware update left it: no build now
    startController("KR480x1");
    QString shown;
    runLoaders([&](FormLoadH8S2134A& loader) {
        shown = loader.Label1->text();
        EXPECT_FALSE(loader.succeeded());
    });

    main->MenuItem(QStringLiteral("MenuAggiornaVersioneFirmware"))->trigger();

    EXPECT_EQ(loaders, QStringList{QStringLiteral("FormLoadH8S2134A 1")});
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(310)});
    for (const QString& part : {QStringLiteral("Prg0.bin"), LangText(2276), QStringLiteral("65537"), QStringLiteral("61440")})
        EXPECT_TRUE(shown.contains(part)) << shown.toStdString() << " lacks " << part.toStdString();
    for (const ctlsim::LogEntry& e : (*sim)->log())
        EXPECT_EQ(e.kind, ctlsim::LogEntry::Kind::Modbus) << "a boot-mode byte reached the controller";
    EXPECT_TRUE((*sim)->memory().isEmpty());
    EXPECT_TRUE((*sim)->kernel().isEmpty());
    EXPECT_TRUE(dir.read(QStringLiteral("Vostek/Comm/Prg0.bin")) == image) << "no header was written on a refused copy";
}

// The firmware update into a controller that takes five frames and falls silent at the sixth:
// once the loader has sent it ten times and given up, one box says how far the update got and
// that the frame left unanswered may be written; the window then waits for its button.
TEST_F(LiveCommands, AFirmwareUpdateIntoAControllerFallenSilentSaysHowFarItGot)
{
    project("KR470A");
    dir.write(QStringLiteral("Vostek/Comm/kernel_firm_H82134.bin"), testsupport::madeUpBytes(40, 1));
    const memorymap::MemoryMap& layout = plclink::modelLinksLayout64() ? memorymap::kController64 : memorymap::kController32;
    dir.write(QStringLiteral("Vostek/Comm/Prg0.bin"), testsupport::builtFirmware(layout, 2));
    core::project().DownloadMode = 1; // as the last firmware update left it: no build now
    // The frame's sends, each with a short wait: the waits this case runs out on purpose.
    FormLoadH8S2134A::timing().boot.frameAnswerMs = 150;
    startController("KR470A", [](ctlsim::Config& cfg) { cfg.faults.silentFromFrame = 5; });
    qsizetype boxesAtTheButton = -1;
    std::string done; // what the loader did, should a box or a count differ
    runLoaders([&](FormLoadH8S2134A& loader) {
        if (const comm::BootLoaderProtocol* p = loader.protocol())
            done = "synchronisation tries " + std::to_string(p->syncTriesSent()) + ", frame sends " + std::to_string(p->frameSends())
                   + ", frames acknowledged " + std::to_string(p->framesAcknowledged());
        EXPECT_EQ(loader.lastOutcome(), comm::BootOutcome::FrameNotAcknowledged) << done;
        EXPECT_EQ(loader.Label1->text(), LangText(2232));
        boxesAtTheButton = scripted->msgBoxPrompts().size();
    });

    main->MenuItem(QStringLiteral("MenuAggiornaVersioneFirmware"))->trigger();

    EXPECT_EQ(loaders, QStringList{QStringLiteral("FormLoadH8S2134A 1")});
    const QStringList shown = scripted->msgBoxPrompts();
    EXPECT_EQ(boxesAtTheButton, 2) << "the box comes as the loader gives up; " << done;
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString() << "; " << done;
    EXPECT_EQ(shown[0], LangText(310));
    const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("640\\D+(\\d+)")).match(shown[1]);
    ASSERT_TRUE(total.hasMatch()) << shown[1].toStdString() << "; " << done;
    EXPECT_EQ(shown[1], LangText(plclink::kTextReachAfterRefusal).arg(QStringLiteral("640"), total.captured(1)) + QLatin1Char(' ')
                            + LangText(plclink::kTextFrameInFlight))
        << done;
    ASSERT_FALSE((*sim)->transfers().empty());
    EXPECT_EQ((*sim)->transfers().back().bytes, 640u) << "the controller's own count; " << done;
}

// ---------------------------------------------------------------------------------------------
// With the cross toolchain: the firmware update's build, and one send end to end

class BuiltProject : public LiveCommands {
protected:
    void SetUp() override
    {
        LiveCommands::SetUp();
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        // The installed download kernels.
        const QDir kernels(testsupport::distDir() + QStringLiteral("/Vostek/Comm"));
        for (const QString& k : kernels.entryList({QStringLiteral("*.bin")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(kernels.filePath(k), dir.file(QStringLiteral("Vostek/Comm/") + k)));
        core::project().ProjectFile = dir.file(QStringLiteral("Plant.lxp"));
        core::project().ProjectUntitled = false;
        core::project().NewProject = false;
        project("KR470A");
        core::project().BuildState = core::NotBuilt;
        core::InizializzaMemoriaCelle();
        testsupport::putSeparator(0, QStringLiteral("(Main)"));
        testsupport::putRow(2, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
        testsupport::putRow(4, QStringLiteral("VCC NA:I2 WIRE BOB:M3"));
        main->redrawPage();
    }

    QByteArray comm(const QString& name) const { return dir.read(QStringLiteral("Vostek/Comm/") + name); }
};

TEST_F(BuiltProject, AFailedBuildStopsTheFirmwareUpdateBeforeAnyLoader)
{
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(comm(QStringLiteral("Prg0.bin")).isEmpty()) << "the images of the older build are there";
    vb::writeFileAtomically(modelFile(core::model().PlcFileExtension), "void Utente(void)\r\n{\r\n  int x = ;\r\n}\r\n");
    core::project().DownloadMode = 4;
    testsupport::ScopedEnv editor("LADRIX_EDITOR", dir.file(QStringLiteral("no-editor")));

    main->MenuItem(QStringLiteral("MenuAggiornaVersioneFirmware"))->trigger();

    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_TRUE(loaders.isEmpty()) << loaders.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(scripted->msgBoxPrompts().isEmpty());
    EXPECT_EQ(scripted->msgBoxPrompts().first(), LangText(310));
}

TEST_F(BuiltProject, TheFirmwareUpdateBuildsOnceAndSendsTheFirmware)
{
    FormLeggiDatiPLC::Load().OfflineFlag = false;
    main->MenuAggiornaVersioneFirmware_Click();
    EXPECT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
    EXPECT_EQ(loaders, QStringList{QStringLiteral("FormLoadH8S2134A 1")});
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);

    // Right after it the same images go again, without a build.
    core::project().BuildState = core::NotBuilt;
    main->MenuAggiornaVersioneFirmware_Click();
    EXPECT_EQ(core::project().BuildState, core::NotBuilt) << "no build ran";
    EXPECT_EQ(loaders.size(), 2);
}

TEST_F(BuiltProject, SendsTheBuiltProgramAndDetectsAgain)
{
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    startController("KR470A", [this](ctlsim::Config& cfg) {
        // The template project's protocols.
        cfg.protocols[0] = cfg.protocols[1] = cfg.protocols[2] = 0;
        cfg.memoryFile = dir.file(QStringLiteral("memory.bin"));
    });
    FormLoadH8S2134A::timing().closeMs = 10;
    testsupport::useLoadedMachineWaits(FormLoadH8S2134A::timing());
    FormAnalisiDispositivo::timing().quitMs = 10;
    // The detections before and after the transfer, every request answered.
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kAnsweredReplyMs;
    FormAnalisiDispositivo::timing().auxTimeoutMs = testsupport::kAnsweredReplyMs;
    bool sent = false;
    runLoaders([&](FormLoadH8S2134A& loader) {
        sent = loader.succeeded();
        EXPECT_TRUE(!sent || loader.Timeresci->isActive()) << "the close timer ends it";
    });

    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));

    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(loaders, QStringList{QStringLiteral("FormLoadH8S2134A 4")});
    ASSERT_TRUE(sent);
    const std::vector<ctlsim::LogEntry> log = (*sim)->log();
    const auto transfer = std::find_if(log.begin(), log.end(), [](const ctlsim::LogEntry& e) {
        return e.kind == ctlsim::LogEntry::Kind::Transfer;
    });
    ASSERT_NE(transfer, log.end());
    const auto answeredAfter = std::find_if(transfer, log.end(), [](const ctlsim::LogEntry& e) {
        return e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer == ctlsim::LogEntry::Answer::Reply;
    });
    EXPECT_NE(answeredAfter, log.end()) << "the detection after the transfer is answered";
    EXPECT_TRUE(plclink::detection().DeviceDetected);

    sim.reset(); // writes the memory file
    QByteArray expected = comm(QStringLiteral("Prg1.bin"));
    ASSERT_GT(expected.size(), 8);
    expected.append(QByteArray((128 - expected.size() % 128) % 128, char(0xFF)));
    const QByteArray stored = dir.read(QStringLiteral("memory.bin"));
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_TRUE(stored == expected) << "the controller holds the program image sent";
}

// Send in either mode on a line whose controller tells frames apart by the silence between them,
// as every controller on an RTU line does: the detection's speed scan, its broadcasts and the
// slave selection, the transfer and the detection after it. Every request arrives whole and on
// its own (none runs into the one before), and the controller answers each.
struct ModeCase {
    const char* name;
    bool multi;
    int slave;                  // the controller's address (the list shows it in multi mode)
    std::vector<std::string> selection; // the broadcasts and the selection, in order
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendOnAnRtuLine : public BuiltProject, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SendOnAnRtuLine, EveryFrameArrivesWholeAndTheControllerAnswers)
{
    const ModeCase& c = GetParam();
    core::settings().MultiPlcMode = c.multi;
    core::settings().PlcReplyDelayMs = c.multi ? 3 : 0;
    core::settings().PcRetryDelayMs = c.multi ? 1 : 0;
    main->setFrameMbVisible(c.multi);
    main->ComboID->setCurrentIndex(c.slave - 1);
    ASSERT_EQ(main->ComboID->currentText(), QString::number(c.slave));
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    core::project().SerialSettings = QStringLiteral("38400,n,8,1"); // the controller is at 19200
    startController("KR470A", [&c](ctlsim::Config& cfg) {
        cfg.protocols[0] = cfg.protocols[1] = cfg.protocols[2] = 0; // the template project's
        cfg.slave = c.slave;
        cfg.lineSpeed = 19200;
    });
    FormLoadH8S2134A::timing().closeMs = 10;
    testsupport::useLoadedMachineWaits(FormLoadH8S2134A::timing());
    FormAnalisiDispositivo::timing().quitMs = 10;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    bool sent = false;
    runLoaders([&](FormLoadH8S2134A& loader) { sent = loader.succeeded(); });

    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));

    EXPECT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_EQ(core::project().SerialSettings, QStringLiteral("19200,n,8,1"));
    // The line as the controller heard it: the scan's requests at the speeds it does not
    // understand, every other one a frame of its own, answered or (a broadcast) carried out.
    std::vector<std::string> heard;
    std::vector<int> scanned;
    bool transferred = false;
    int identifiedAfter = 0;
    for (const ctlsim::LogEntry& e : (*sim)->log()) {
        if (e.kind == ctlsim::LogEntry::Kind::Transfer)
            transferred = true;
        if (e.kind != ctlsim::LogEntry::Kind::Modbus)
            continue;
        std::string s = "fn" + std::to_string(e.function) + " s" + std::to_string(e.slave) + " r" + std::to_string(e.first);
        for (uint16_t v : e.values)
            s += " =" + std::to_string(v);
        if (e.function == 3 && e.first == 0 && !transferred)
            scanned.push_back(e.lineSpeed);
        if (e.lineSpeed != 19200) {
            EXPECT_EQ(e.answer, ctlsim::LogEntry::Answer::WrongSpeed) << s << " at " << e.lineSpeed << " answered " << int(e.answer);
            continue;
        }
        EXPECT_EQ(e.answer, e.slave == 0 ? ctlsim::LogEntry::Answer::Broadcast : ctlsim::LogEntry::Answer::Reply)
            << s << ": " << e.frame.toHex(' ').toStdString() << " answered " << int(e.answer);
        if (!transferred && (e.slave == 0 || e.function == 6))
            heard.push_back(s);
        identifiedAfter += transferred && e.function == 3 && e.first == 0;
    }
    ASSERT_FALSE(scanned.empty()) << "register 0 never asked for";
    EXPECT_EQ(scanned.front(), 38400);
    EXPECT_EQ(scanned.back(), 19200);
    EXPECT_TRUE(transferred);
    EXPECT_GE(identifiedAfter, 1) << "the detection after the transfer";
    std::vector<std::string> selection;
    std::copy_if(heard.begin(), heard.end(), std::back_inserter(selection),
                 [](const std::string& s) { return s.find(" r9 ") != std::string::npos || s.find(" r12 ") != std::string::npos; });
    EXPECT_EQ(selection, c.selection);
    EXPECT_EQ((*sim)->reg(12), core::settings().PlcReplyDelayMs);
    EXPECT_EQ((*sim)->reg(9), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SendOnAnRtuLine,
    ::testing::Values(ModeCase{"multi", true, 7, {"fn6 s0 r12 =3", "fn6 s0 r12 =3", "fn6 s0 r9 =0", "fn6 s7 r9 =1"}},
                      ModeCase{"single", false, 1, {"fn6 s0 r12 =0", "fn6 s0 r9 =1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The C files edited in the outside editor after a build, the project saved on its close: the
// build is no longer the project's program, so Send and Export ask for a compile and nothing
// reaches the line; a compile then lets the export go.
TEST_F(BuiltProject, AnEditOfTheCFilesAfterTheBuildAsksForACompile)
{
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    startController("KR470A", [](ctlsim::Config& cfg) { cfg.protocols[0] = cfg.protocols[1] = cfg.protocols[2] = 0; });
    // An editor that waits and appends a table to each file it is given.
    dir.write(QStringLiteral("editor/edit.sh"),
              "#!/bin/sh\nfor f in \"$@\"; do case \"$f\" in -*) ;; *) printf 'int tabella[4];\\n' >> \"$f\";; esac; done\n");
    QFile::setPermissions(dir.file(QStringLiteral("editor/edit.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    testsupport::ScopedEnv editor("LADRIX_EDITOR", QStringLiteral("\"%1\" --wait").arg(dir.file(QStringLiteral("editor/edit.sh"))));
    core::settings().ShowEditorNotice = false;
    const QByteArray exportedBefore = dir.read(QStringLiteral("Plant.lxbin"));

    main->ShowEditor();
    ASSERT_TRUE(dir.read(QStringLiteral("Vostek/KR470A/Utente.c")).contains("int tabella[4];"));
    ASSERT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();

    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));
    main->MenuItem(QStringLiteral("MenuEsportaFileLXBIN"))->trigger();

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({LangText(311), LangText(311)}));
    EXPECT_TRUE(loaders.isEmpty()) << loaders.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE((*sim)->log().empty()) << "Send went to the line";
    EXPECT_TRUE(dir.read(QStringLiteral("Plant.lxbin")) == exportedBefore) << "an export was written";

    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
    main->MenuItem(QStringLiteral("MenuEsportaFileLXBIN"))->trigger();
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 2) << "the export of the new build says nothing";
    EXPECT_FALSE(dir.read(QStringLiteral("Plant.lxbin")).isEmpty());
}

// The program carries the project's name. Sent, then saved under another name, the build is no
// longer what the project makes: Send and Export ask for a compile and nothing reaches the line
// or the file; after the compile the controller and the exported file hold the new name.
TEST_F(BuiltProject, ASaveAsAfterTheBuildAsksForACompileThatCarriesTheNewName)
{
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    startController("KR470A", [this](ctlsim::Config& cfg) {
        cfg.protocols[0] = cfg.protocols[1] = cfg.protocols[2] = 0;
        cfg.memoryFile = dir.file(QStringLiteral("memory.bin"));
    });
    FormLoadH8S2134A::timing().closeMs = 10;
    testsupport::useLoadedMachineWaits(FormLoadH8S2134A::timing());
    FormAnalisiDispositivo::timing().quitMs = 10;
    int sent = 0;
    runLoaders([&](FormLoadH8S2134A& loader) { sent += loader.succeeded(); });
    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));
    ASSERT_EQ(sent, 1) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();

    scripted->answerFile(dir.file(QStringLiteral("Renamed.lxp")));
    main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
    ASSERT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("Renamed.lxp")));
    ASSERT_TRUE(scripted->msgBoxPrompts().isEmpty()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    const size_t heard = (*sim)->log().size();

    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));
    main->MenuItem(QStringLiteral("MenuEsportaFileLXBIN"))->trigger();

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({LangText(311), LangText(311)}));
    EXPECT_EQ(loaders.size(), 1) << loaders.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ((*sim)->log().size(), heard) << "Send went to the line";
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Renamed.lxbin")))) << "an export was written";

    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
    main->ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));
    main->MenuItem(QStringLiteral("MenuEsportaFileLXBIN"))->trigger();
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 2) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sent, 2);

    sim.reset(); // writes the memory file
    const QByteArray memory = dir.read(QStringLiteral("memory.bin"));
    EXPECT_TRUE(memory.contains(".lxpRenamed ")) << "the controller holds the program under the new name";
    EXPECT_FALSE(memory.contains(".lxpPlant "));
    const QByteArray exported = dir.read(QStringLiteral("Renamed.lxbin"));
    EXPECT_TRUE(exported.contains(".lxpRenamed ")) << "the exported program carries the new name";
    EXPECT_FALSE(exported.contains(".lxpPlant "));
}

// An MT560 project compiled before any detection is built for the expansion part. The memory card
// sent to a panel without one is refused in words of that cause, with nothing sent; the compile
// it asks for makes the image that goes whole.
TEST_F(BuiltProject, TheMemoryCardOfABuildForTheOtherPanelAsksForACompile)
{
    project("MT560");
    core::project().BuildState = core::NotBuilt;
    const QString folder = QStringLiteral("Vostek/MT560/");
    // The C files a new project of the model starts with.
    dir.write(folder + QStringLiteral("messaggi.s20"), dir.read(folder + QStringLiteral("DefaultGr")));
    dir.write(folder + QStringLiteral("Utente.c"), dir.read(folder + QStringLiteral("Default")));
    ASSERT_EQ(core::project().FpgaImageFlag, 1) << "the program starts assuming the expansion";
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    startController("MT560", [](ctlsim::Config& cfg) { cfg.expansion = false; });
    FormAnalisiDispositivo::timing().quitMs = 10;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;

    main->MenuItem(QStringLiteral("MenuMemoryCard"))->trigger();
    ASSERT_TRUE(FormMemoryCard::IsLoaded());
    FormMemoryCard::instance()->Command1_Click();

    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(2281)});
    EXPECT_TRUE(loaders.isEmpty()) << loaders.join(QLatin1Char(' ')).toStdString();
    for (const ctlsim::LogEntry& e : (*sim)->log())
        EXPECT_EQ(e.kind, ctlsim::LogEntry::Kind::Modbus) << "a boot-mode byte reached the panel";
    EXPECT_EQ(core::project().FpgaImageFlag, 0) << "the detection found no expansion";

    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
    // The transfer itself on a line at full speed: half a megabyte paced would take minutes.
    sim.reset();
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    cfg.memoryFile = dir.file(QStringLiteral("panel.bin"));
    sim.emplace(cfg, kCom);
    ASSERT_TRUE(sim->started());
    testsupport::useLoadedMachineWaits(FormLoadH8S2134AF_1AD::timing());
    bool sent = false;
    QString shown;
    forms::setModalHookForTests([&](QWidget& form) {
        loaders << QString::fromLatin1(form.metaObject()->className()) + QLatin1Char(' ') + QString::number(core::project().DownloadMode);
        auto* loader = qobject_cast<FormLoadH8S2134AF_1AD*>(&form);
        ASSERT_NE(loader, nullptr);
        loader->TimerStart->stop();
        loader->StartTransfer();
        sent = loader->succeeded();
        shown = loader->Label1->text();
        if (sent)
            loader->Timeresci_Timer();
        else
            loader->Command1_Click();
        loader->WaitForEndAndUnload();
    });
    main->MenuItem(QStringLiteral("MenuMemoryCard"))->trigger();
    FormMemoryCard::instance()->Command1_Click();

    EXPECT_EQ(scripted->msgBoxPrompts().size(), 1) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(loaders.size(), 1);
    ASSERT_TRUE(sent) << shown.toStdString();
    sim.reset(); // writes the memory file
    const QByteArray image = comm(QStringLiteral("Prg3.bin"));
    EXPECT_EQ(image.size(), 0x80000) << "no logic image for a panel without the expansion";
    EXPECT_TRUE(dir.read(QStringLiteral("panel.bin")).left(image.size()) == image) << "the panel holds the image built";
}

} // namespace
} // namespace mainwintest
