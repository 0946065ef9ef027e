// Every command that opens the port or talks through it, against a paced simulated controller,
// in Italian and in English, with the port held by another program, with the line lost in the
// middle of the command, and with a controller that stays silent: each says its cause (the Run
// command's message for the port, how far a transfer got for the lost line, that no controller
// answers for the silence), sends nothing more, and leaves no loader window, detection or
// monitor running and no port open.
#include "fixture.h"

#include "compiler/b_compiler.h"
#include "core/build_inputs.h"
#include "link/bootwindow.h"
#include "link/commonsmrx.h"
#include "link/datafile.h"
#include "link/detection_rules.h"
#include "link/formanalisidispositivo.h"
#include "link/formdatasave.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "link/formmemorycard.h"
#include "link/link_ui.h"
#include "link/plccommands.h"
#include "link/portfailure.h"
#include "platform/loader/loaderwindow.h"
#include "platform/smrx/smrx.h"
#include "tests/support/builtimages.h"
#include "platform/dialogs/qtdialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/pageshots.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/simcontroller.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace mainwintest {
namespace {

using Variabili_A::LangText;

constexpr int kCom = 4;

// The link's own detection on port kCom at 19200 bit/s, with the loaded machine's answer times,
// in the interface language given.
void useOwnDetection(int language)
{
    plclink::setServices(nullptr);
    core::settings().LanguageIndex = int16_t(language);
    core::settings().ComPortNumber = kCom;
    core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    FormAnalisiDispositivo::timing().auxTimeoutMs = testsupport::kLoadedAnswerMs;
    FormAnalisiDispositivo::timing().quitMs = 10;
}

// The program image the controller loader and the panel loader send, and the V registers the
// backup restores.
constexpr qsizetype kProgramBytes = 128 * 48 + 40;
constexpr int kRestoredRegisters = 200;
// The frame of a transfer the line is cut under.
constexpr int kFrameCutUnder = 2;

// The backup window reads a data file of kRestoredRegisters values from its start register on,
// to send.
void readRestoredRegisters(FormDataSave& form, const testsupport::TempDir& dir, dialogs::ScriptedDialogs& scripted)
{
    plclink::DataPairs pairs;
    const int start = form.txtAddInizio->text().toInt();
    for (int k = 0; k < kRestoredRegisters; ++k)
        pairs.push_back({int16_t(start + k), int16_t(1000 + k)});
    dir.write(QStringLiteral("v.df"), plclink::formatDataFile(pairs));
    scripted.answerFile(dir.file(QStringLiteral("v.df")));
    form.cmdReadFile_Click();
}

enum class Command { Detection, SendController, SendPanel, MemoryCard, BackupRead, BackupSend, Monitor, DataTables };
// A loader's line is lost under a frame in the middle of its transfer, or under its first or its
// last frame.
enum class Fault {
    Held, LineLost, Silent, LineLostUnderFirstFrame, LineLostUnderLastFrame,
    // The controller takes the frames before one (its first, one in the middle, its last) and
    // falls silent as that one reaches it.
    SilentFromFirstFrame, SilentFromMiddleFrame, SilentFromLastFrame
};

const char* nameOf(Command c)
{
    switch (c) {
    case Command::Detection: return "Detection";
    case Command::SendController: return "SendToAController";
    case Command::SendPanel: return "SendToAPanel";
    case Command::MemoryCard: return "MemoryCard";
    case Command::BackupRead: return "BackupRead";
    case Command::BackupSend: return "BackupSend";
    case Command::Monitor: return "Monitor";
    case Command::DataTables: return "DataTablesOnLine";
    }
    return "";
}

const char* nameOf(Fault f)
{
    switch (f) {
    case Fault::Held: return "PortHeldByAnotherProgram";
    case Fault::LineLost: return "LineLostInTheMiddle";
    case Fault::Silent: return "ControllerSilent";
    case Fault::LineLostUnderFirstFrame: return "LineLostUnderTheFirstFrame";
    case Fault::LineLostUnderLastFrame: return "LineLostUnderTheLastFrame";
    case Fault::SilentFromFirstFrame: return "SilentFromTheFirstFrame";
    case Fault::SilentFromMiddleFrame: return "SilentFromAMiddleFrame";
    case Fault::SilentFromLastFrame: return "SilentFromTheLastFrame";
    }
    return "";
}

void PrintTo(Command c, std::ostream* os)
{
    *os << nameOf(c);
}

void PrintTo(Fault f, std::ostream* os)
{
    *os << nameOf(f);
}

// Lets the event loop run until done() holds, at most ms.
bool until(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

using Param = std::tuple<Command, Fault, int>;

constexpr int kFastLine = 921600;

class PortFailures : public ProgramFolder, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        std::tie(command, fault, language) = GetParam();
        // Which frame a loader's line is lost under; a lost line otherwise.
        if (fault == Fault::LineLostUnderFirstFrame || fault == Fault::LineLostUnderLastFrame) {
            frameCut = fault;
            fault = Fault::LineLost;
        }
        main = &loadMainWindow();
        main->showNormal();
        main->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        useOwnDetection(language);
        testsupport::useLoadedMachineWaits(FormLoadH8S2134A::timing());
        testsupport::useLoadedMachineWaits(FormLoadH8S2134AF_1AD::timing());
        FormLoadH8S2134A::timing().closeMs = 10;
        FormLoadH8S2134A::timing().closeLongMs = 10;
        FormLoadH8S2134AF_1AD::timing().closeMs = 10;
        // Every loader a command shows runs its transfer as its start timer does; after a failure
        // the user reads the window and presses its button.
        forms::setModalHookForTests([this](QWidget& form) {
            auto* loader = qobject_cast<loader::LoaderDialog*>(&form);
            ASSERT_NE(loader, nullptr) << form.metaObject()->className();
            ++loadersShown;
            loader->TimerStart->stop();
            if (fault == Fault::LineLost) {
                const int frame = frameCutUnder();
                (*sim)->changeFaults([frame](ctlsim::Faults& f) { f.hangUpAfterFrame = frame; });
                // The clock of the loss runs from the last acknowledgement before the frame the
                // controller hangs up under (from the start for the first frame): a little before
                // the cut itself.
                lost.start();
                QObject::connect(loader->ProgressBar1, &QProgressBar::valueChanged, loader, [this] { lost.start(); });
            }
            loader->StartTransfer();
            loaderLabel = loader->Label1->text();
            if (fault == Fault::LineLost) {
                // The window as the user reads it before pressing its button.
                loader->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(loader));
                EXPECT_EQ(testsupport::clipped(*loader), "");
                const std::string file = std::string("port_failure_") + nameOf(command) + (language == 0 ? "_it.png" : "_en.png");
                EXPECT_TRUE(testsupport::saveScreenshot(loader->grab().toImage(), file.c_str()));
            }
            if (loader->succeeded())
                loader->Timeresci_Timer();
            else
                loader->Command1_Click();
            loader->WaitForEndAndUnload();
        });
    }

    void TearDown() override
    {
        lossWatch.reset();
        holder.reset();
        sim.reset();
        ProgramFolder::TearDown();
    }

    // The project of the model, chosen and built, its controller on the line (paced, silent for
    // that fault) answering the protocols and the firmware version the project expects.
    void projectOn(const char* model)
    {
        core::settings().PlcType = QString::fromLatin1(model);
        C_File::SelectPlcModel();
        core::project().PlcChosen = true;
        B_Compiler::state().NoLink64 = false;
        ctlsim::Config cfg = testsupport::pacedConfig(model);
        // A cut under the last frame waits for every frame before it (the memory card's is a
        // whole memory image): a fast line, whose speed is not what the case is about.
        if (frameCut == Fault::LineLostUnderLastFrame)
            cfg.paceBaud = kFastLine;
        int16_t version = 0;
        QString why;
        ASSERT_TRUE(plclink::readFirmwareVersion(
            dir.file(QStringLiteral("Vostek/") + core::settings().PlcType + QStringLiteral("/VerFirm.txt")), version, why))
            << why.toStdString();
        cfg.firmwareVersion = version;
        const std::optional<plclink::CatalogueEntry> entry = plclink::catalogueEntryOf(int16_t(core::project().IdPlc));
        ASSERT_TRUE(entry.has_value());
        const std::array<QString, 3> names = plclink::portProtocolsOf(*entry, {int16_t(cfg.protocols[0]),
                                                                              int16_t(cfg.protocols[1]),
                                                                              int16_t(cfg.protocols[2])});
        for (size_t i = 0; i < 3; ++i)
            core::model().ProtocolSer[i] = names[i];
        // As a compile that succeeded leaves the project (the ports' protocols are part of it).
        core::project().BuildState = core::Built;
        core::recordBuild(core::currentBuildInputs());
        if (fault == Fault::Silent)
            cfg.faults.silence = -1;
        sim.emplace(cfg, kCom);
        ASSERT_TRUE(sim->started());
        idleDescriptors = sim->terminalDescriptors();
        if (fault == Fault::Held) {
            holder = std::make_unique<smrx::SMRX>(); // the other program
            holder->setCommPort(kCom);
            holder->setSettings(QStringLiteral("19200,n,8,1"));
            holder->setPortOpen(true);
            ASSERT_TRUE(holder->PortOpen());
        }
        if (fault == Fault::Silent) {
            // Only the waits this case runs out on purpose are short.
            FormAnalisiDispositivo::timing().replyTimeoutMs = 100;
            FormAnalisiDispositivo::timing().auxTimeoutMs = 100;
        }
    }

    void writeComm(const QString& name, const QByteArray& bytes) { dir.write(QStringLiteral("Vostek/Comm/") + name, bytes); }

    // A controller of the project's model running the sheet's program, found before.
    static void detected()
    {
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = core::settings().PlcType;
        d.DeviceDetected = true;
        d.DeviceRunsMainProgram = true;
        d.DeviceInBootSoftware = false;
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        d.SlAdd = 1;
        d.DetectedProgramName = QStringLiteral("PUMPS") + B_Compiler::ProgramChecksum();
        plclink::holdDetectedController();
    }

    int modbusRequests()
    {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus;
        return n;
    }

    // The line goes: the controller's side hangs up, as a cable pulled out of an adapter.
    void loseTheLine()
    {
        if (lost.isValid())
            return;
        lost.start();
        (*sim)->stop();
    }
    // Loses the line once the controller has answered `answered` Modbus requests.
    void loseTheLineAfter(int answered)
    {
        lossWatch = std::make_unique<QTimer>();
        QObject::connect(lossWatch.get(), &QTimer::timeout, [this, answered] {
            if (lost.isValid())
                return;
            int replies = 0;
            for (const ctlsim::LogEntry& e : (*sim)->log())
                replies += e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer == ctlsim::LogEntry::Answer::Reply;
            if (replies >= answered)
                loseTheLine();
        });
        lossWatch->start(1);
    }

    // The command as the user gives it; returns once it has ended (or, for the monitor and the
    // data tables, once its failure has shown).
    void run()
    {
        switch (command) {
        case Command::Detection:
            projectOn("KR470A");
            // Cut under its second read of the identifier, before it wrote anything; the clock of
            // the loss runs from the start, a little before the cut.
            if (fault == Fault::LineLost) {
                (*sim)->changeFaults([](ctlsim::Faults& f) { f.hangUpAtRequest = 1; });
                lost.start();
            }
            plclink::services().detectDevice();
            break;
        case Command::SendController:
            projectOn("KR470A");
            writeComm(QStringLiteral("kernel_ladd64K_H82134.bin"), testsupport::madeUpBytes(300, 1));
            writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(kProgramBytes, 2));
            main->MenuInvia_Click();
            break;
        case Command::SendPanel:
            projectOn("MT640");
            writeComm(QStringLiteral("kernel_ladd_MT640.bin"), testsupport::madeUpBytes(300, 3));
            writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(kProgramBytes, 4));
            main->MenuInvia_Click();
            break;
        case Command::MemoryCard: {
            projectOn("KR470A");
            const memorymap::MemoryMap& layout = plclink::modelLinksLayout64() ? memorymap::kController64 : memorymap::kController32;
            memoryImage = testsupport::builtMemoryImage(layout, 0x200, 5);
            writeComm(QStringLiteral("Kernel_MMC_H82134.bin"), testsupport::madeUpBytes(300, 6));
            writeComm(QStringLiteral("Prg3.bin"), memoryImage);
            FormMemoryCard::Show();
            ASSERT_TRUE(FormMemoryCard::IsLoaded());
            FormMemoryCard::instance()->Command1_Click();
            break;
        }
        case Command::BackupRead:
        case Command::BackupSend: {
            projectOn("KR470A");
            FormLeggiDatiPLC::instance()->SetOffLine(); // the data tables of the project's model, off-line
            main->DataSave_Click();
            ASSERT_TRUE(FormDataSave::IsLoaded()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
            FormDataSave& form = *FormDataSave::instance();
            if (command == Command::BackupRead) {
                if (fault == Fault::LineLost)
                    loseTheLineAfter(4);
                form.cmdLeggiPLC_Click();
                break;
            }
            ASSERT_GE(form.txtNumeroWord->text().toInt(), kRestoredRegisters);
            readRestoredRegisters(form, dir, *scripted);
            ASSERT_EQ(form.BlockData.size(), size_t(kRestoredRegisters));
            if (fault == Fault::LineLost)
                loseTheLineAfter(6); // the identifier, the reply delay and four runs
            form.cmdSendPLC_Click();
            break;
        }
        case Command::Monitor:
            core::InizializzaFoglioVariabili();
            testsupport::putRow(1, QStringLiteral("VCC NA:I1 NC:I2 WIRE WIRE BOB:Q1"));
            projectOn("KR470A");
            detected();
            main->ToolbarButton(QStringLiteral("Debug"))->trigger();
            if (fault == Fault::Held)
                break;
            ASSERT_TRUE(FormDebug::IsLoaded());
            if (fault == Fault::LineLost) {
                loseTheLineAfter(modbusRequests() + 3);
                ASSERT_TRUE(until([] { return !FormDebug::IsLoaded(); }));
            } else {
                ASSERT_TRUE(until([] { return FormDebug::IsLoaded() && FormDebug::instance()->LinkLost(); }));
                banner = main->PanelText(1);
                // The user ends it.
                main->TimerPressButton_Timer();
                main->ToolbarButton(QStringLiteral("Debug"))->trigger();
            }
            break;
        case Command::DataTables: {
            projectOn("KR470A");
            detected();
            FormLeggiDatiPLC& tables = *FormLeggiDatiPLC::instance();
            tables.mfgPrinc_DblClick(0);
            if (fault == Fault::Held)
                break;
            ASSERT_FALSE(tables.OfflineFlag);
            if (fault == Fault::Silent)
                plclink::CommonSMRX().setReplyTimeout(100);
            else
                loseTheLineAfter(2);
            ASSERT_TRUE(until([&tables] { return tables.OfflineFlag; }));
            break;
        }
        }
    }

    // The message the case expects, in the case's language.
    QString expected(const QString& shown) const
    {
        switch (fault) {
        case Fault::Held: return LangText(401);
        case Fault::Silent:
            switch (command) {
            case Command::DataTables: return LangText(400);
            case Command::BackupSend: return LangText(287) + QStringLiteral("\r\n") + LangText(2268);
            // Its reply delay went out unanswered first: the controller may hold it. No controller
            // ever answered: none stopped answering.
            case Command::BackupRead:
                return QStringList{LangText(plclink::kTextNoAnswer) + QLatin1Char('.'),
                                   LangText(plclink::kTextAcknowledgedAndUnconfirmed).arg(0).arg(1),
                                   LangText(plclink::kTextCheckThePlc)}
                    .join(QLatin1Char(' '));
            case Command::Monitor: return QString(); // the page's banner, no box
            default: return LangText(287);
            }
        case Fault::LineLost:
        case Fault::LineLostUnderFirstFrame:
        case Fault::LineLostUnderLastFrame:
        case Fault::SilentFromFirstFrame:
        case Fault::SilentFromMiddleFrame:
        case Fault::SilentFromLastFrame: break;
        }
        switch (command) {
        case Command::SendController:
        case Command::SendPanel:
        case Command::MemoryCard: {
            // The frame the line was cut under was stored and never answered: the box says that it
            // may have been written, after the frames acknowledged before it; the last one, that
            // the controller may hold the whole program. The memory card's image went to the card.
            const bool card = command == Command::MemoryCard;
            if (frameCut == Fault::LineLostUnderLastFrame)
                return LangText(card ? plclink::kTextCardEndedAtLastFrame : plclink::kTextBrokenOffAtLastFrame)
                    .arg(QString::number(frameCutUnder() * 128), QString::number(transferBytes()));
            return LangText(card ? plclink::kTextCardBrokenOff : plclink::kTextProgramBrokenOff)
                       .arg(QString::number(frameCutUnder() * 128), QString::number(transferBytes()))
                   + QLatin1Char(' ') + LangText(plclink::kTextFrameInFlight);
        }
        // The run the line was lost under had gone out.
        case Command::BackupSend:
            return LangText(2236).arg(doneIn(shown), QString::number(kRestoredRegisters + 1)) + QLatin1Char(' ')
                   + LangText(plclink::kTextRunInFlight);
        // Its reply delay was acknowledged before the line went.
        case Command::BackupRead:
            return QStringList{LangText(plclink::kTextLostAfterWrites),
                               LangText(plclink::kTextAcknowledgedAndUnconfirmed).arg(1).arg(0),
                               LangText(plclink::kTextCheckThePlc)}
                .join(QLatin1Char(' '));
        // The tables only read: they tell the lost line and that they went off line, and claim
        // nothing of what the controller holds.
        case Command::DataTables: return LangText(plclink::kTextReaderLineLost);
        default: return LangText(2234);
        }
    }

    // The frame of the transfer (from 0) the line is cut under, the controller storing it.
    int frameCutUnder() const
    {
        switch (frameCut) {
        case Fault::LineLostUnderFirstFrame: return 0;
        case Fault::LineLostUnderLastFrame: return int((transferBytes() + 127) / 128) - 1;
        default: return kFrameCutUnder;
        }
    }

    qint64 transferBytes() const
    {
        if (command != Command::MemoryCard)
            return kProgramBytes;
        const memorymap::MemoryMap& layout = plclink::modelLinksLayout64() ? memorymap::kController64 : memorymap::kController32;
        return memorymap::check(memorymap::Role::MemoryImage, memoryImage, {layout}).sendLength;
    }

    // How far the message says the transfer got: its first number.
    static QString doneIn(const QString& shown)
    {
        return QRegularExpression(QStringLiteral("(\\d+)")).match(shown).captured(1);
    }

    Command command = Command::Detection;
    Fault fault = Fault::Held;
    Fault frameCut = Fault::LineLost;
    int language = 0;
    MDIFormMain* main = nullptr;
    std::optional<testsupport::SimulatedController> sim;
    std::unique_ptr<smrx::SMRX> holder;
    std::unique_ptr<QTimer> lossWatch;
    QElapsedTimer lost;
    QByteArray memoryImage;
    int loadersShown = 0;
    int idleDescriptors = 0;
    QString loaderLabel;
    QString banner;
};

TEST_P(PortFailures, SaysItsCauseSendsNothingMoreAndLeavesNothingRunning)
{
    ASSERT_NO_FATAL_FAILURE(run());
    // Whatever a detection left closes on its timer.
    ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
    const qint64 sinceLoss = lost.isValid() ? lost.elapsed() : -1;

    // Its cause, once, in the interface's language.
    const QStringList shown = scripted->msgBoxPrompts();
    const QString want = expected(shown.value(0));
    if (want.isEmpty()) {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(banner, LangText(771));
    } else {
        EXPECT_EQ(shown, QStringList{want});
    }
    if (fault == Fault::LineLost) {
        ASSERT_TRUE(lost.isValid()) << "the line was never lost: the command ended first";
        if (loadersShown > 0 || command == Command::Detection) {
            const QLatin1String hangUp(loadersShown > 0 ? "hang-up-after-frame" : "hangUp");
            const std::vector<ctlsim::LogEntry> log = (*sim)->log();
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&hangUp](const ctlsim::LogEntry& e) { return e.faults.contains(hangUp); }))
                << "the controller never hung up";
        }
        if (command == Command::SendController || command == Command::SendPanel || command == Command::MemoryCard
            || command == Command::BackupSend) {
            // Whole frames or runs the controller acknowledged, some but not all; of a program,
            // every frame before the one it was cut under, by the controller's own count.
            const qint64 done = doneIn(shown.value(0)).toLongLong();
            if (command == Command::BackupSend) {
                EXPECT_GT(done, 0);
                EXPECT_LT(done, kRestoredRegisters);
            } else {
                EXPECT_EQ(done, frameCutUnder() * 128);
                ASSERT_FALSE((*sim)->transfers().empty());
                EXPECT_EQ((*sim)->transfers().back().bytes, (frameCutUnder() + 1) * 128) << "the frame cut under was stored";
            }
        }
    }
    if (!loaderLabel.isEmpty() && fault == Fault::LineLost) {
        EXPECT_EQ(loaderLabel, want) << "the loader's window shows what the box said until its button";
    }

    // Nothing more goes out: nothing at all past a port another program holds; past a silent
    // controller nothing once the command has said so; a lost line is given up at once, not
    // waited out or reopened.
    if (fault == Fault::Held) {
        EXPECT_TRUE((*sim)->log().empty()) << (*sim)->log().size() << " requests reached the controller";
    }
    if (fault == Fault::Silent) {
        // What was on its way when the message came has landed first (a loaded machine's
        // controller logs a request late); the timers that run meanwhile send nothing.
        QTest::qWait(300);
        const size_t seen = (*sim)->log().size();
        QTest::qWait(400);
        EXPECT_EQ((*sim)->log().size(), seen);
    }
    if (fault == Fault::LineLost) {
        EXPECT_LT(sinceLoss, 3 * testsupport::kLoadedAnswerMs);
    }
    EXPECT_EQ(loadersShown, fault == Fault::LineLost && (command == Command::SendController || command == Command::SendPanel
                                                          || command == Command::MemoryCard)
                                ? 1
                                : 0);

    // Nothing left running, no port left open.
    EXPECT_FALSE(FormLoadH8S2134A::IsLoaded());
    EXPECT_FALSE(FormLoadH8S2134AF_1AD::IsLoaded());
    EXPECT_FALSE(plclink::services().loaderWindowOpen());
    EXPECT_FALSE(FormMemoryCard::IsLoaded());
    EXPECT_FALSE(FormDebug::IsLoaded());
    EXPECT_EQ(main->DebugButtonValue(), 0);
    EXPECT_TRUE(FormLeggiDatiPLC::instance()->OfflineFlag);
    EXPECT_FALSE(FormLeggiDatiPLC::instance()->TmrRefresh->isActive());
    EXPECT_FALSE(plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen());
    if (FormDataSave* backup = FormDataSave::instance()) {
        EXPECT_FALSE(backup->SMRX1.PortOpen());
        EXPECT_TRUE(backup->cmdLeggiPLC->isEnabled());
        EXPECT_TRUE(backup->cmdSendPLC->isEnabled());
    }
    holder.reset();
    if (fault != Fault::LineLost) {
        EXPECT_EQ(sim->terminalDescriptors(), idleDescriptors) << "a port was left open";
    }
}

// Send with the port taken by another program once its detection has found the controller: the
// loader says so, and Send's closing detection does not say it a second time.
class PortTakenAfterSendsDetection : public PortFailures {};

TEST_P(PortTakenAfterSendsDetection, IsToldOnce)
{
    const bool panel = command == Command::SendPanel;
    projectOn(panel ? "MT640" : "KR470A");
    writeComm(QString::fromLatin1(panel ? "kernel_ladd_MT640.bin" : "kernel_ladd64K_H82134.bin"), testsupport::madeUpBytes(300, 1));
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(kProgramBytes, 2));
    forms::setModalHookForTests([this](QWidget& form) {
        auto* loader = qobject_cast<loader::LoaderDialog*>(&form);
        ASSERT_NE(loader, nullptr);
        ++loadersShown;
        // The transfer waits for the port to be taken: left to its own timer, it would start,
        // fail and unload the window during the wait below.
        loader->TimerStart->stop();
        // The detection's window has closed by the time a user has read the loader's box.
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        holder = std::make_unique<smrx::SMRX>();
        holder->setCommPort(kCom);
        holder->setSettings(QStringLiteral("19200,n,8,1"));
        holder->setPortOpen(true);
        ASSERT_TRUE(holder->PortOpen());
        loader->StartTransfer();
        loader->Command1_Click();
        loader->WaitForEndAndUnload();
    });
    main->MenuInvia_Click();
    EXPECT_EQ(loadersShown, 1);
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(401)});
    EXPECT_FALSE(plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen());
}

std::string sendCaseName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + (std::get<2>(info.param) == 0 ? "_Italian" : "_English");
}

INSTANTIATE_TEST_SUITE_P(Send, PortTakenAfterSendsDetection,
                         ::testing::Combine(::testing::Values(Command::SendController, Command::SendPanel),
                                            ::testing::Values(Fault::LineLost), ::testing::Values(0, 1)),
                         sendCaseName);

// Send, or the memory card's write, into a controller that falls silent as a frame reaches it,
// stopped by the user while the loader sends that frame again or once the loader gave up: one box
// says how far the transfer got and that the frame left unanswered may be written (at the last
// frame, that the controller may hold the whole program); the memory card's speaks of the card.
// Send's detection afterwards does not speak over it.
class SendIntoAControllerFallenSilent : public PortFailures {};

TEST_P(SendIntoAControllerFallenSilent, TellsHowFarItGotWhateverEndedIt)
{
    const bool card = command == Command::MemoryCard;
    // The frame's sends, each with a short wait: the waits this case runs out on purpose. The
    // detection before the transfer is answered throughout.
    FormLoadH8S2134A::timing().boot.frameAnswerMs = 150;
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kAnsweredReplyMs;
    FormAnalisiDispositivo::timing().auxTimeoutMs = testsupport::kAnsweredReplyMs;
    for (const bool whileResending : {true, false}) {
        SCOPED_TRACE(whileResending ? "stopped while the frame is sent again" : "stopped once the loader gave up");
        const qsizetype before = scripted->msgBoxPrompts().size();
        qsizetype boxesAtTheButton = -1;
        comm::BootOutcome outcome = comm::BootOutcome::Ok;
        int sends = 0;
        int requestsAtTheEnd = -1;
        int frame = -1;
        bool last = false;
        forms::setModalHookForTests([&](QWidget& form) {
            auto* loader = qobject_cast<loader::LoaderDialog*>(&form);
            ASSERT_NE(loader, nullptr);
            ++loadersShown;
            loader->TimerStart->stop();
            const int frames = int((transferBytes() + 127) / 128);
            frame = fault == Fault::SilentFromFirstFrame ? 0 : fault == Fault::SilentFromMiddleFrame ? frames / 2 : frames - 1;
            last = frame == frames - 1;
            (*sim)->changeFaults([silentAt = frame](ctlsim::Faults& f) { f.silentFromFrame = silentAt; });
            // A loaded machine may answer a frame before it later than the short wait: the
            // loader sends that frame again, and its sends count in the transfer's.
            const int repeatsBefore = (*sim)->stats().framesRepeated;
            const auto resent = [&] { return (*sim)->stats().framesRepeated - repeatsBefore; };
            // The user presses the button once the frame has gone out a second time.
            QTimer press;
            QObject::connect(&press, &QTimer::timeout, loader, [&press, loader, &resent, silentAt = frame] {
                const comm::BootLoaderProtocol* p = loader->protocol();
                if (p && p->framesAcknowledged() >= silentAt && p->frameSends() - resent() >= silentAt + 2) {
                    press.stop();
                    loader->Command1_Click();
                }
            });
            if (whileResending)
                press.start(5);
            loader->StartTransfer();
            press.stop();
            outcome = loader->lastOutcome();
            // The silent frame's own sends.
            sends = loader->protocol() ? loader->protocol()->frameSends() - frame - resent() : 0;
            boxesAtTheButton = scripted->msgBoxPrompts().size() - before;
            if (!whileResending) {
                EXPECT_EQ(loader->Label1->text(), LangText(2232)) << "the window says the controller stopped confirming";
                loader->Command1_Click();
            }
            loader->WaitForEndAndUnload();
            // The controller stays in its loader, deaf to Modbus, as one left with half a program.
            (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
            requestsAtTheEnd = modbusRequests();
        });
        ASSERT_NO_FATAL_FAILURE(run());
        forms::setModalHookForTests({});
        ASSERT_GE(frame, 0) << "no loader was shown";
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        EXPECT_EQ(modbusRequests(), requestsAtTheEnd) << "Send detected again after a transfer that ended part-way";

        EXPECT_EQ(outcome, whileResending ? comm::BootOutcome::Aborted : comm::BootOutcome::FrameNotAcknowledged);
        if (whileResending) {
            EXPECT_GE(sends, 2);
            EXPECT_LT(sends, 10) << "the stop came after the loader gave up";
        } else {
            EXPECT_EQ(sends, 10);
            EXPECT_EQ(boxesAtTheButton, 1) << "the box comes as the loader gives up";
        }
        // The controller's own count: every frame before the one it fell silent at.
        const std::vector<ctlsim::TransferRecord> transfers = (*sim)->transfers();
        EXPECT_EQ(transfers.empty() ? 0 : qint64(transfers.back().bytes), qint64(frame) * 128);
        const QString done = QString::number(qint64(frame) * 128);
        const QString total = QString::number(transferBytes());
        int16_t text = 0;
        if (card)
            text = last ? plclink::kTextCardEndedAtLastFrame : whileResending ? plclink::kTextCardStoppedByUser : plclink::kTextCardEndedAfter;
        else if (last)
            text = whileResending ? plclink::kTextStoppedAtLastFrame : plclink::kTextEndedAtLastFrame;
        else
            text = whileResending ? plclink::kTextStoppedByUser : plclink::kTextReachAfterRefusal;
        const QString want = LangText(text).arg(done, total) + (last ? QString() : QLatin1Char(' ') + LangText(plclink::kTextFrameInFlight));
        EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList{want});
        EXPECT_FALSE(FormLoadH8S2134A::IsLoaded());
        EXPECT_FALSE(FormMemoryCard::IsLoaded());
    }
    EXPECT_EQ(loadersShown, 2);
}

std::string silentCaseName(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(nameOf(std::get<1>(info.param))) + (std::get<2>(info.param) == 0 ? "_Italian" : "_English");
}

INSTANTIATE_TEST_SUITE_P(Send, SendIntoAControllerFallenSilent,
                         ::testing::Combine(::testing::Values(Command::SendController),
                                            ::testing::Values(Fault::SilentFromFirstFrame, Fault::SilentFromMiddleFrame,
                                                              Fault::SilentFromLastFrame),
                                            ::testing::Values(0, 1)),
                         silentCaseName);
// The card's image is a whole memory image: its first frame, whose stop and give-up have texts of
// their own, is what the case is about.
INSTANTIATE_TEST_SUITE_P(MemoryCard, SendIntoAControllerFallenSilent,
                         ::testing::Combine(::testing::Values(Command::MemoryCard), ::testing::Values(Fault::SilentFromFirstFrame),
                                            ::testing::Values(0, 1)),
                         silentCaseName);

// The boxes of the causes as the program shows them, in both languages: every text whole, saved
// to be looked at.
class PortFailureBoxes : public ProgramFolder {};

TEST_F(PortFailureBoxes, ShowTheirWholeTextInBothLanguages)
{
    MDIFormMain& main = loadMainWindow();
    main.show();
    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    for (const int language : {0, 1, 2, 3}) {
        core::settings().LanguageIndex = int16_t(language);
        const struct {
            const char* file;
            std::function<void()> show;
        } boxes[] = {
            {"port_unavailable", [] { plclink::reportLinkFailure(comm::LinkFailure::PortUnavailable); }},
            {"line_lost", [] { plclink::reportLinkFailure(comm::LinkFailure::LineLost); }},
            {"program_broken_off",
             [] { plclink::reportLinkFailure(comm::LinkFailure::LineLost, comm::TransferReach{105344, 126975}); }},
            {"registers_broken_off",
             [] {
                 plclink::reportLinkFailure(comm::LinkFailure::LineLost, comm::TransferReach{40, 200},
                                            plclink::kTextRegistersBrokenOff);
             }},
            {"registers_run_in_flight",
             [] {
                 plclink::reportLinkFailure(comm::LinkFailure::LineLost, comm::TransferReach{40, 200, true},
                                            plclink::kTextRegistersBrokenOff);
             }},
            {"program_frame_in_flight",
             [] { plclink::reportLinkFailure(comm::LinkFailure::LineLost, comm::TransferReach{105344, 126975, true}); }},
            {"registers_unanswered",
             [] { plclink::reportLinkFailureText(LangText(plclink::kTextRegistersUnanswered).arg(1).arg(7)); }},
            {"write_unanswered",
             [] { plclink::reportLinkFailureText(LangText(plclink::kTextWriteUnanswered)); }},
            {"detection_cut_after_its_writes",
             [] {
                 plclink::reportLinkFailureText(LangText(plclink::kTextLostAfterWrites) + QLatin1Char(' ')
                                                + LangText(plclink::kTextAcknowledgedAndUnconfirmed).arg(1).arg(3)
                                                + QLatin1Char(' ') + LangText(plclink::kTextCheckThePlc));
             }},
            {"clock_silent_after_its_last_register",
             [] {
                 plclink::reportLinkFailureText(
                     QStringList{LangText(plclink::kTextSilentAfterWrites), LangText(plclink::kTextAcknowledgedOfTotal).arg(6).arg(7),
                                 LangText(plclink::kTextUnansweredMayBeWritten), LangText(plclink::kTextInPartPerhapsWholly)}
                         .join(QLatin1Char(' ')));
             }},
            {"clock_refused_at_its_fourth_register",
             [] {
                 plclink::reportLinkFailureText(
                     QStringList{LangText(plclink::kTextAnswerRefused), LangText(plclink::kTextAcknowledgedOfTotal).arg(3).arg(7),
                                 LangText(plclink::kTextCarriedOutInPart)}
                         .join(QLatin1Char(' ')));
             }},
            {"value_not_read",
             [] { plclink::reportLinkFailureText(LangText(plclink::kTextValueNotRead) + QLatin1Char(' ') + LangText(plclink::kTextNoAnswer)); }},
            {"character_read_failed",
             [] {
                 plclink::reportLinkFailureText(LangText(plclink::kTextReadBeforeWriteFailed) + QLatin1Char(' ')
                                                + LangText(plclink::kTextAnswerRefused));
             }},
            // The loaders' stop boxes: a controller fallen silent, the user's stop at the last
            // frame, the memory card's.
            {"transfer_ended_frame_in_flight",
             [] { plclink::loaderProgram().brokenOff(comm::TransferReach{3072, 6184, true}); }},
            {"transfer_ended_at_last_frame",
             [] { plclink::loaderProgram().brokenOff(comm::TransferReach{6144, 6184, true, true}); }},
            {"transfer_stopped_at_last_frame",
             [] { plclink::loaderProgram().stoppedByUser(comm::TransferReach{6144, 6184, true, true}); }},
            {"memory_card_stopped_frame_in_flight",
             [] {
                 core::project().MemoryCardFlag = true;
                 plclink::loaderProgram().stoppedByUser(comm::TransferReach{256, 131072, true});
                 core::project().MemoryCardFlag = false;
             }},
            {"memory_card_ended_at_last_frame",
             [] {
                 core::project().MemoryCardFlag = true;
                 plclink::loaderProgram().brokenOff(comm::TransferReach{130944, 131072, true, true});
                 core::project().MemoryCardFlag = false;
             }},
        };
        for (const auto& b : boxes) {
            const char* const suffixes[] = {"_it", "_en", "_fr", "_de"};
            SCOPED_TRACE(std::string(b.file) + suffixes[language]);
            const std::string file = std::string("port_failure_box_") + b.file + suffixes[language] + ".png";
            const testsupport::ShownBox shown =
                testsupport::answerMessageBoxOf(b.show, testsupport::screenshotPath(file.c_str()));
            EXPECT_FALSE(shown.text.isEmpty());
            EXPECT_EQ(shown.clipped, "");
        }
    }
    dialogs::exchange(std::move(kept));
}

// A failure the controller never saw is not its refusal: every result of the master that is no
// cause of comm::exchange, in the interface's language, the master's words in the log.
TEST_F(PortFailureBoxes, OnlyAnAnswerTheControllerGaveIsItsRefusal)
{
    loadMainWindow();
    const struct {
        int16_t result;
        int16_t text;
    } rows[] = {
        {smrx::ErrPortNotOpen, plclink::kTextRequestNotSent},   {smrx::ErrBadArgument, plclink::kTextRequestNotSent},
        {smrx::ErrPortBusy, plclink::kTextRequestNotSent},      {smrx::ErrAborted, plclink::kTextRequestAborted},
        {smrx::ExSlaveDeviceFailure, plclink::kTextAnswerRefused}, {smrx::ErrCrc, plclink::kTextAnswerRefused},
        {smrx::ErrWrongSlave, plclink::kTextAnswerRefused},     {smrx::ErrBadReply, plclink::kTextAnswerRefused},
    };
    for (const int language : {0, 1}) {
        core::settings().LanguageIndex = int16_t(language);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "result " << row.result << " language " << language);
            comm::exchange::clear();
            const QString detail = QStringLiteral("master words %1").arg(row.result);
            EXPECT_EQ(plclink::lastFailureMessage(QStringLiteral("Test"), detail, row.result), LangText(row.text));
            EXPECT_TRUE(logText().contains(detail.toUtf8()));
        }
    }
}

// The clock without serial settings sends nothing: its box does not blame the controller.
TEST_F(PortFailureBoxes, AClockThatSentNothingSaysSo)
{
    MDIFormMain& main = loadMainWindow();
    core::settings().PlcType = QStringLiteral("KR470A");
    C_File::SelectPlcModel();
    core::project().PlcChosen = true;
    plclink::DetectionResult& d = plclink::detection();
    d.DetectedModel = core::settings().PlcType;
    d.DeviceDetected = true;
    d.SlAdd = 1;
    d.DeviceIdPlc = int16_t(core::project().IdPlc);
    plclink::holdDetectedController();
    core::project().SerialSettings.clear();
    main.MenuOrologioPLC_Click();
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(plclink::kTextRequestNotSent)});
}

// Commands that write, their line cut part-way: by the controller's side hanging up when a given
// request reaches it (what the program sends after that never arrives, so the master's own count
// of requests against the controller's shows a request sent after the cut), or by the port going
// away between two requests of a command that opens it for each; or the controller silent or
// refusing from a given request on. Each says what it knows in the interface's language only:
// nothing changed only where nothing was written, a count no higher than the controller's log
// acknowledges, "in part" as a fact only where a write is known not carried out.
enum class Writer {
    Run, Stop, Clock, ValueWrite, ValueWrite32, ValueWriteHex32, ValueWriteLowChar, ValueWriteHighChar, ValueRead32,
    BackupRead, BackupSend, Detection
};
// CarriedOut*: the controller stores the request's write and never answers it, then stays silent or
// hangs up. RegisterRefused: the controller refuses every request touching the register the
// command's request writes.
enum class Cut { HangUpAt, VanishAfter, Silent, Refused, CarriedOutSilent, CarriedOutHangUp, RegisterRefused };

// The detection's requests the cut falls on, found in a whole detection's log.
enum DetectionRequest {
    NameReadOn = -1,
    NameReadOff = -2,
    ReplyDelayBroadcast = -3,
    SlaveSelectBroadcast = -4,
    AfterFirmwareRead = -5,
};

// One sentence of a box: its text number and its numbers.
struct Said {
    int16_t text;
    int first = -1;
    int second = -1;
};

// What stands around the command: the data tables on line, reading the controller on the same
// port; the detection set for several controllers on one line (its broadcasts first).
// TablesOnLine: the tables' refresh comes back once the command has ended; TablesTickInTheBox:
// the refresh's timer fires inside the command's box, as its event loop runs it.
enum class Around { Nothing, TablesOnLine, TablesTickInTheBox, SeveralControllers };

struct WriteCutCase {
    const char* name;
    Writer writer;
    Cut cut;
    int request; // the command's request, from 0, the cut acts on (or a DetectionRequest)
    // The box's sentences, one after the other.
    std::vector<Said> box;
    // Registers the controller's log shows acknowledged (-1: not looked at).
    int done = -1;
    Around around = Around::Nothing;
};

void PrintTo(const WriteCutCase& c, std::ostream* os)
{
    *os << c.name;
}

QString boxOf(const std::vector<Said>& box)
{
    QStringList sentences;
    for (const Said& s : box) {
        QString t = LangText(s.text);
        if (s.second >= 0)
            t = t.arg(QString::number(s.first), QString::number(s.second));
        else if (s.first >= 0)
            t = t.arg(QString::number(s.first));
        // A sentence that others follow ends with its stop (the texts of a cause have none).
        if (!sentences.isEmpty() && !QStringLiteral(".!?").contains(sentences.back().back()))
            sentences.back() += QLatin1Char('.');
        sentences << t;
    }
    return sentences.join(QLatin1Char(' '));
}

class WriteCuts : public ProgramFolder, public ::testing::WithParamInterface<std::tuple<WriteCutCase, int>> {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        language = std::get<1>(GetParam());
        main = &loadMainWindow();
        useOwnDetection(language);
        core::settings().PlcType = QStringLiteral("KR470A");
        C_File::SelectPlcModel();
        core::project().PlcChosen = true;
    }
    void TearDown() override
    {
        sim.reset();
        ProgramFolder::TearDown();
    }

    // Modbus requests the controller took (the one it hung up on included).
    int received()
    {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            n += e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer != ctlsim::LogEntry::Answer::BadFrame;
        return n;
    }

    // The cut at the command's request cutAt, the controller having taken before requests;
    // refusedRegister for RegisterRefused.
    void cutAt(Cut cut, int before, int cutAt, int refusedRegister)
    {
        if (!sim) {
            sim.emplace(testsupport::pacedConfig("KR470A"), kCom);
            ASSERT_TRUE(sim->started());
        }
        (*sim)->changeFaults([=](ctlsim::Faults& f) {
            switch (cut) {
            case Cut::HangUpAt: f.hangUpAtRequest = before + cutAt; break;
            case Cut::VanishAfter: f.vanishAfterRequest = before + cutAt; break;
            case Cut::Silent: f.silence = -1; break;
            case Cut::Refused: f.exceptionCount = -1; break;
            case Cut::RegisterRefused:
                if (refusedRegister >= 0)
                    f.registerExceptions[refusedRegister] = 4;
                break;
            case Cut::CarriedOutSilent:
            case Cut::CarriedOutHangUp:
                f.silentAfterRequest = before + cutAt;
                f.hangUpAfterCarryOut = cut == Cut::CarriedOutHangUp;
                break;
            }
        });
    }

    // Registers the controller acknowledged writing, by its own log (of a backup, those of its
    // runs: not the reply delay it sets first).
    int registersAcknowledged(Writer writer)
    {
        int n = 0;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer == ctlsim::LogEntry::Answer::Reply
                && (e.function == 16 || e.function == 6))
                n += e.function == 6 ? 1 : e.count;
        return n;
    }

    // Where a request of the detection falls in a whole detection.
    void findDetectionRequest(int which, int& at)
    {
        sim.emplace(testsupport::pacedConfig("KR470A"), kCom);
        ASSERT_TRUE(sim->started());
        plclink::services().detectDevice();
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        ASSERT_TRUE(plclink::detection().DeviceDetected) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        using namespace plclink::ControllerRegisterMap;
        const auto is = [which](const ctlsim::LogEntry& e) {
            switch (which) {
            case NameReadOn: return e.function == 6 && e.first == NameReadRegister && e.values == std::vector<uint16_t>{1};
            case NameReadOff: return e.function == 6 && e.first == NameReadRegister && e.values == std::vector<uint16_t>{0};
            case ReplyDelayBroadcast: return e.function == 6 && e.slave == 0 && e.first == ResponseDelayRegister;
            case SlaveSelectBroadcast: return e.function == 6 && e.slave == 0 && e.first == SlaveSelectRegister;
            case AfterFirmwareRead: return e.function == 3 && e.first == FirmwareVersionRegister;
            }
            return false;
        };
        const std::vector<ctlsim::LogEntry> log = (*sim)->log();
        for (size_t i = 0; i < log.size() && at < 0; ++i)
            if (is(log[i]))
                at = int(i) + (which == AfterFirmwareRead ? 1 : 0);
        ASSERT_GE(at, 0);
    }

    int language = 0;
    MDIFormMain* main = nullptr;
    std::optional<testsupport::SimulatedController> sim;
};

TEST_P(WriteCuts, SayWhatTheyKnowAndSendNothingAfterTheCut)
{
    const WriteCutCase& c = std::get<0>(GetParam());
    FormLeggiDatiPLC& tables = *FormLeggiDatiPLC::instance();
    tables.SetOffLine();
    int at = c.request;
    if (c.writer == Writer::Detection && c.request < 0) {
        at = -1;
        ASSERT_NO_FATAL_FAILURE(findDetectionRequest(c.request, at));
    } else if (c.writer != Writer::Detection) {
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = core::settings().PlcType;
        d.DeviceDetected = true;
        d.DeviceRunsMainProgram = true;
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        d.SlAdd = 1;
        plclink::holdDetectedController();
    }
    if (c.around == Around::SeveralControllers) {
        core::settings().MultiPlcMode = true;
        plclink::linkUi().setAddressListText(QStringLiteral("1"));
    }
    if (c.around == Around::TablesOnLine || c.around == Around::TablesTickInTheBox) {
        if (!sim) {
            sim.emplace(testsupport::pacedConfig("KR470A"), kCom);
            ASSERT_TRUE(sim->started());
        }
        tables.SetOnLine();
        ASSERT_FALSE(tables.OfflineFlag);
        // Its refresh comes back once the command has ended (not between the command's requests,
        // where the cut is counted).
        tables.TmrRefresh->stop();
        if (c.around == Around::TablesTickInTheBox)
            scripted->whileMsgBoxShown = [&tables] { tables.TmrRefresh_Timer(); };
    }
    const int clockBase = plclink::controllerRegistersOf(core::settings().PlcType).clockBase;
    int refusedRegister = c.writer == Writer::Clock ? clockBase + at : 4000;
    // A command that writes asks the controller's identifier before its first write: one
    // request more before the write a case names (a character mode's own read comes first).
    const bool charMode = c.writer == Writer::ValueWriteLowChar || c.writer == Writer::ValueWriteHighChar;
    const bool checksModel = c.writer == Writer::Run || c.writer == Writer::Stop || c.writer == Writer::Clock
        || c.writer == Writer::ValueWrite || c.writer == Writer::ValueWrite32 || c.writer == Writer::ValueWriteHex32;
    if (checksModel || (charMode && at >= 1))
        ++at;
    const int receivedBefore = sim ? received() : 0;
    // The backup's first run is refused by the register it starts at, once the window shows it.
    if (c.writer == Writer::BackupSend)
        refusedRegister = -1;
    ASSERT_NO_FATAL_FAILURE(cutAt(c.cut, receivedBefore, at, refusedRegister));
    const int32_t commandWord = plclink::controllerRegistersOf(core::settings().PlcType).commandWord;
    (*sim)->setReg(commandWord, 1); // running: Stop has a bit to clear
    // 70000 in a 32-bit value: its low word alone would read 4464.
    (*sim)->setReg(4000, 1);
    (*sim)->setReg(4001, 4464);
    const int acknowledgedBefore = registersAcknowledged(c.writer);

    smrx::SMRX* master = &plclink::CommonSMRX();
    int32_t begunBefore = master->RequestsBegun();
    const qsizetype boxesBefore = scripted->msgBoxPrompts().size();
    const auto mode = [&tables](plclink::DisplayMode m) { return tables.DisplayModeNames[size_t(m)]; };
    switch (c.writer) {
    case Writer::Run: main->MenuRun_Click(); break;
    case Writer::Stop: main->MenuSTOP_Click(); break;
    case Writer::Clock: main->MenuOrologioPLC_Click(); break;
    case Writer::ValueWrite:
        EXPECT_EQ(tables.ReadWriteDato(mode(plclink::DisplayMode::Unsigned), 4000, 0, QStringLiteral("1234")), QString());
        break;
    case Writer::ValueWrite32:
        EXPECT_EQ(tables.ReadWriteDato(mode(plclink::DisplayMode::Signed32), 4000, 0, QStringLiteral("700000")), QString());
        break;
    case Writer::ValueWriteHex32:
        EXPECT_EQ(tables.ReadWriteDato(mode(plclink::DisplayMode::Hex32), 4000, 0, QStringLiteral("0x12345678")), QString());
        break;
    case Writer::ValueWriteLowChar:
        EXPECT_EQ(tables.ReadWriteDato(mode(plclink::DisplayMode::LowCharHex), 4000, 0, QStringLiteral("Z")), QString());
        break;
    case Writer::ValueWriteHighChar:
        EXPECT_EQ(tables.ReadWriteDato(mode(plclink::DisplayMode::HighChar), 4000, 0, QStringLiteral("Z")), QString());
        break;
    case Writer::ValueRead32:
        // No number at all: neither the word that was read nor a 0 for the one that was not.
        EXPECT_EQ(tables.ReadWriteDato(mode(plclink::DisplayMode::Signed32), 4000, -1, QString()), QString());
        break;
    case Writer::BackupRead:
    case Writer::BackupSend: {
        main->DataSave_Click();
        ASSERT_TRUE(FormDataSave::IsLoaded()) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        FormDataSave& form = *FormDataSave::instance();
        master = &form.SMRX1;
        if (c.writer == Writer::BackupRead) {
            ASSERT_TRUE(form.cmdLeggiPLC->isEnabled());
            begunBefore = master->RequestsBegun();
            form.cmdLeggiPLC_Click();
            break;
        }
        readRestoredRegisters(form, dir, *scripted);
        ASSERT_EQ(form.BlockData.size(), size_t(kRestoredRegisters));
        if (c.cut == Cut::RegisterRefused) {
            const int first = form.txtAddInizio->text().toInt();
            (*sim)->changeFaults([first](ctlsim::Faults& f) { f.registerExceptions[first] = 4; });
        }
        begunBefore = master->RequestsBegun();
        form.cmdSendPLC_Click();
        break;
    }
    case Writer::Detection:
        plclink::services().detectDevice();
        ASSERT_TRUE(until([] { return !FormAnalisiDispositivo::IsLoaded(); }));
        break;
    }
    if (c.around == Around::TablesOnLine || c.around == Around::TablesTickInTheBox) {
        scripted->whileMsgBoxShown = nullptr;
        // The user goes on reading the tables: their refresh meets the line the command lost.
        tables.TmrRefresh->start();
        EXPECT_TRUE(until([&tables] { return tables.OfflineFlag; }));
    }

    const QStringList shown = scripted->msgBoxPrompts().mid(boxesBefore);
    // Told once, in the interface's language only: never "nothing changed" once a write went
    // out, never the port's text for a port that opened earlier in the same command.
    EXPECT_EQ(shown, QStringList{boxOf(c.box)});
    if (c.cut == Cut::Refused || c.cut == Cut::RegisterRefused) {
        EXPECT_TRUE(logText().contains("Slave exception")) << "the master's own words are kept in the log";
    }
    if ((c.cut == Cut::Silent || c.cut == Cut::CarriedOutSilent) && c.writer != Writer::Detection) {
        EXPECT_TRUE(logText().contains("No reply from the slave")) << "the master's own words are kept in the log";
    }
    if (c.cut == Cut::HangUpAt || c.cut == Cut::CarriedOutHangUp) {
        EXPECT_EQ(received() - receivedBefore, at + 1);
        EXPECT_EQ(master->RequestsBegun() - begunBefore, at + 1) << "requests sent after the line was cut";
    }
    // The count the box gives is what the controller's log shows it acknowledged.
    if (c.done >= 0) {
        EXPECT_EQ(registersAcknowledged(c.writer) - acknowledgedBefore, c.done);
    }
    const std::vector<ctlsim::LogEntry> log = (*sim)->log();
    // A character mode whose read failed writes nothing.
    if (c.writer == Writer::ValueWriteLowChar || c.writer == Writer::ValueWriteHighChar) {
        if (c.cut == Cut::Silent) {
            EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const ctlsim::LogEntry& e) { return e.function == 6; }));
            EXPECT_EQ((*sim)->reg(4000), 1);
        }
    }
    // A write the controller carried out is never told as a command not carried out.
    if (c.cut == Cut::CarriedOutSilent || c.cut == Cut::CarriedOutHangUp) {
        if (c.writer != Writer::ValueRead32) {
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const ctlsim::LogEntry& e) {
                return e.function == 6 || e.function == 16 ? e.faults.join(QLatin1Char(',')).contains(QLatin1String("silent-after")) : false;
            })) << "the cut fell on a write";
        }
        if (c.writer == Writer::Stop) {
            EXPECT_EQ((*sim)->reg(commandWord), 0) << "the controller stopped";
        }
    }
    EXPECT_FALSE(plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen());
}

using plclink::kTextAcknowledgedAndUnconfirmed;
using plclink::kTextAcknowledgedOfTotal;
using plclink::kTextCarriedOutInPart;
using plclink::kTextBroadcastsAmongThem;
using plclink::kTextOneBroadcastAmongThem;
using plclink::kTextCheckThePlc;
using plclink::kTextInPartPerhapsWholly;
using plclink::kTextLostAfterWrites;
using plclink::kTextMayBeInPart;
using plclink::kTextSilentAfterWrites;
using plclink::kTextUnansweredMayBeWritten;

const WriteCutCase kWriteCuts[] = {
    // Run and Stop write once: the read answered, the write reached the controller and its answer
    // never came back.
    {"RunCutUnderItsWrite", Writer::Run, Cut::HangUpAt, 1, {{plclink::kTextWriteCut}}},
    {"StopCutUnderItsWrite", Writer::Stop, Cut::HangUpAt, 1, {{plclink::kTextWriteCut}}},
    {"RunSilentAfterCarryingItOut", Writer::Run, Cut::CarriedOutSilent, 1, {{plclink::kTextWriteUnanswered}}},
    {"StopSilentAfterCarryingItOut", Writer::Stop, Cut::CarriedOutSilent, 1, {{plclink::kTextWriteUnanswered}}},
    // The port gone between the read and the write: nothing was written.
    {"RunPortGoneBeforeItsWrite", Writer::Run, Cut::VanishAfter, 0, {{plclink::kTextLineLost}}},
    {"StopPortGoneBeforeItsWrite", Writer::Stop, Cut::VanishAfter, 0, {{plclink::kTextLineLost}}},
    // The clock's seven registers: cut at its first, after a middle one, at its last.
    {"ClockCutUnderItsFirstRegister", Writer::Clock, Cut::HangUpAt, 0, {{kTextLostAfterWrites}, {kTextMayBeInPart}}, 0},
    {"ClockHungUpAfterCarryingOutItsFirstRegister", Writer::Clock, Cut::CarriedOutHangUp, 0,
     {{kTextLostAfterWrites}, {kTextMayBeInPart}}, 0},
    {"ClockCutAfterOneRegister", Writer::Clock, Cut::HangUpAt, 1, {{plclink::kTextRegistersCut, 1, 7}}, 1},
    {"ClockCutAfterThreeRegisters", Writer::Clock, Cut::HangUpAt, 3, {{plclink::kTextRegistersCut, 3, 7}}, 3},
    {"ClockSilentAfterThreeRegisters", Writer::Clock, Cut::CarriedOutSilent, 3, {{plclink::kTextRegistersUnanswered, 3, 7}}, 3},
    // Gone between two writes: nothing was on its way.
    {"ClockPortGoneAfterThreeRegisters", Writer::Clock, Cut::VanishAfter, 2,
     {{kTextLostAfterWrites}, {kTextAcknowledgedOfTotal, 3, 7}, {kTextCarriedOutInPart}}, 3},
    // The last register on its way: the controller may hold the whole command.
    {"ClockHungUpAfterCarryingOutItsLastRegister", Writer::Clock, Cut::CarriedOutHangUp, 6,
     {{kTextLostAfterWrites}, {kTextAcknowledgedOfTotal, 6, 7}, {kTextUnansweredMayBeWritten}, {kTextInPartPerhapsWholly}}, 6},
    {"ClockSilentAfterItsLastRegister", Writer::Clock, Cut::CarriedOutSilent, 6,
     {{kTextSilentAfterWrites}, {kTextAcknowledgedOfTotal, 6, 7}, {kTextUnansweredMayBeWritten}, {kTextInPartPerhapsWholly}}, 6},
    // Refused at its fourth register: the three written are named.
    {"ClockRefusedAtItsFourthRegister", Writer::Clock, Cut::RegisterRefused, 3,
     {{plclink::kTextAnswerRefused}, {kTextAcknowledgedOfTotal, 3, 7}, {kTextCarriedOutInPart}}, 3},
    // The value write in its modes.
    {"ValueCutUnderItsWrite", Writer::ValueWrite, Cut::HangUpAt, 0, {{plclink::kTextWriteCut}}},
    {"ValueSilentAfterCarryingItOut", Writer::ValueWrite, Cut::CarriedOutSilent, 0, {{plclink::kTextWriteUnanswered}}},
    {"LongValueCutUnderItsFirstWord", Writer::ValueWrite32, Cut::HangUpAt, 0, {{kTextLostAfterWrites}, {kTextMayBeInPart}}, 0},
    {"LongValueHungUpAfterCarryingOutItsFirstWord", Writer::ValueWrite32, Cut::CarriedOutHangUp, 0,
     {{kTextLostAfterWrites}, {kTextMayBeInPart}}, 0},
    {"LongValuePortGoneAfterItsFirstWord", Writer::ValueWrite32, Cut::VanishAfter, 0,
     {{kTextLostAfterWrites}, {kTextAcknowledgedOfTotal, 1, 2}, {kTextCarriedOutInPart}}, 1},
    {"LongValueCutUnderItsSecondWord", Writer::ValueWrite32, Cut::HangUpAt, 1,
     {{kTextLostAfterWrites}, {kTextAcknowledgedOfTotal, 1, 2}, {kTextUnansweredMayBeWritten}, {kTextInPartPerhapsWholly}}, 1},
    {"LongValueSilentAfterItsSecondWord", Writer::ValueWrite32, Cut::CarriedOutSilent, 1,
     {{kTextSilentAfterWrites}, {kTextAcknowledgedOfTotal, 1, 2}, {kTextUnansweredMayBeWritten}, {kTextInPartPerhapsWholly}}, 1},
    {"HexValueSilentAfterItsFirstWord", Writer::ValueWriteHex32, Cut::CarriedOutSilent, 0,
     {{kTextSilentAfterWrites}, {kTextMayBeInPart}}, 0},
    {"HexValueSilentAfterItsSecondWord", Writer::ValueWriteHex32, Cut::CarriedOutSilent, 1,
     {{kTextSilentAfterWrites}, {kTextAcknowledgedOfTotal, 1, 2}, {kTextUnansweredMayBeWritten}, {kTextInPartPerhapsWholly}}, 1},
    // A character mode reads the register first: its write, and its read unanswered (nothing written).
    {"CharValueSilentAfterItsWrite", Writer::ValueWriteLowChar, Cut::CarriedOutSilent, 1, {{plclink::kTextWriteUnanswered}}},
    {"CharValueReadUnanswered", Writer::ValueWriteLowChar, Cut::Silent, 0,
     {{plclink::kTextReadBeforeWriteFailed}, {plclink::kTextNoAnswer}}, 0},
    {"HighCharValueReadUnanswered", Writer::ValueWriteHighChar, Cut::Silent, 0,
     {{plclink::kTextReadBeforeWriteFailed}, {plclink::kTextNoAnswer}}, 0},
    {"CharValueReadPortGone", Writer::ValueWriteLowChar, Cut::HangUpAt, 0,
     {{plclink::kTextReadBeforeWriteFailed}, {plclink::kTextLineLost}}, 0},
    // The row editor's 32-bit read: no number from half of it.
    {"LongValueReadSecondReadSilent", Writer::ValueRead32, Cut::CarriedOutSilent, 1,
     {{plclink::kTextValueNotRead}, {plclink::kTextNoAnswer}}},
    {"LongValueReadSecondReadRefused", Writer::ValueRead32, Cut::RegisterRefused, 1,
     {{plclink::kTextValueNotRead}, {plclink::kTextAnswerRefused}}},
    {"LongValueReadBothReadsSilent", Writer::ValueRead32, Cut::Silent, 0, {{plclink::kTextValueNotRead}, {plclink::kTextNoAnswer}}},
    {"LongValueReadPortGoneBetweenItsReads", Writer::ValueRead32, Cut::VanishAfter, 0,
     {{plclink::kTextValueNotRead}, {plclink::kTextLineLost}}},
    // The backup's read sets the reply delay first.
    {"BackupReadHungUpAfterItsReplyDelay", Writer::BackupRead, Cut::CarriedOutHangUp, 0,
     {{kTextLostAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 0, 1}, {kTextCheckThePlc}}, 0},
    {"BackupReadSilentAfterItsReplyDelay", Writer::BackupRead, Cut::CarriedOutSilent, 0,
     {{plclink::kTextNoAnswer}, {kTextAcknowledgedAndUnconfirmed, 0, 1}, {kTextCheckThePlc}}, 0},
    {"BackupReadCutUnderItsFirstRead", Writer::BackupRead, Cut::HangUpAt, 1,
     {{kTextLostAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 1, 0}, {kTextCheckThePlc}}, 1},
    // The backup's send: the identifier read, the reply delay written, then twenty runs of ten.
    // The reply delay acknowledged before the runs counts among the registers written.
    {"BackupSendCutUnderItsFirstRun", Writer::BackupSend, Cut::HangUpAt, 2,
     {{plclink::kTextRegistersBrokenOff, 1, kRestoredRegisters + 1}, {plclink::kTextRunInFlight}}, 1},
    {"BackupSendCutBetweenARunAndItsReply", Writer::BackupSend, Cut::CarriedOutHangUp, 3,
     {{plclink::kTextRegistersBrokenOff, 11, kRestoredRegisters + 1}, {plclink::kTextRunInFlight}}, 11},
    {"BackupSendSilentAfterARun", Writer::BackupSend, Cut::CarriedOutSilent, 3,
     {{plclink::kTextRegistersSendUnanswered, 11, kRestoredRegisters + 1}, {plclink::kTextRunInFlight}}, 11},
    {"BackupSendCutBetweenItsLastRunAndItsReply", Writer::BackupSend, Cut::CarriedOutHangUp, 21,
     {{plclink::kTextRegistersBrokenOff, 191, kRestoredRegisters + 1}, {plclink::kTextRunInFlight}}, 191},
    // The detection: its broadcasts of the reply delay and the slave select, its name read.
    {"DetectionSilentAfterItsReplyDelay", Writer::Detection, Cut::CarriedOutSilent, ReplyDelayBroadcast,
     {{kTextSilentAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 0, 2}, {kTextBroadcastsAmongThem, 2}, {kTextCheckThePlc}}, 0},
    {"DetectionSilentAfterItsSlaveSelect", Writer::Detection, Cut::CarriedOutSilent, SlaveSelectBroadcast,
     {{kTextSilentAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 0, 2}, {kTextBroadcastsAmongThem, 2}, {kTextCheckThePlc}}, 0},
    {"DetectionCutAfterItsFirmwareRead", Writer::Detection, Cut::HangUpAt, AfterFirmwareRead,
     {{kTextLostAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 0, 2}, {kTextBroadcastsAmongThem, 2}, {kTextCheckThePlc}}, 0},
    {"DetectionCutAfterTheNameReadWrite", Writer::Detection, Cut::HangUpAt, NameReadOn,
     {{kTextLostAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 0, 3}, {kTextBroadcastsAmongThem, 2}, {kTextCheckThePlc}}, 0},
    {"DetectionHungUpAfterItsLastWrite", Writer::Detection, Cut::CarriedOutHangUp, NameReadOff,
     {{kTextLostAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 1, 3}, {kTextBroadcastsAmongThem, 2}, {kTextCheckThePlc}}, 1},
    // Cut before anything was written, at the first request: no other speed is tried.
    {"DetectionCutAtItsFirstRequest", Writer::Detection, Cut::HangUpAt, 0, {{plclink::kTextLineLost}}},
    // For several controllers the reply delay is broadcast first: every controller on the line
    // takes it, though none answers a broadcast.
    {"SeveralControllersDetectionCutAfterItsFirstBroadcast", Writer::Detection, Cut::HangUpAt, 1,
     {{kTextLostAfterWrites}, {kTextAcknowledgedAndUnconfirmed, 0, 1}, {kTextOneBroadcastAmongThem, 1}, {kTextCheckThePlc}}, 0,
     Around::SeveralControllers},
    // The backup's first run refused after its reply delay was acknowledged: that write is named.
    {"BackupSendRefusedAtItsFirstRun", Writer::BackupSend, Cut::RegisterRefused, 0,
     {{plclink::kTextAnswerRefused}, {kTextAcknowledgedAndUnconfirmed, 1, 0}, {kTextCheckThePlc}}, 1},
    // With the data tables on line the command's own box tells the lost line, once.
    {"RunCutUnderItsWriteWithTheTablesOnLine", Writer::Run, Cut::HangUpAt, 1, {{plclink::kTextWriteCut}}, -1,
     Around::TablesOnLine},
    {"ClockCutAfterThreeRegistersWithTheTablesOnLine", Writer::Clock, Cut::HangUpAt, 3,
     {{plclink::kTextRegistersCut, 3, 7}}, 3, Around::TablesOnLine},
    {"ValueCutUnderItsWriteWithTheTablesOnLine", Writer::ValueWrite, Cut::HangUpAt, 0, {{plclink::kTextWriteCut}}, -1,
     Around::TablesOnLine},
    // The same with the refresh's tick inside the command's box.
    {"RunCutUnderItsWriteWithATableTickInItsBox", Writer::Run, Cut::HangUpAt, 1, {{plclink::kTextWriteCut}}, -1,
     Around::TablesTickInTheBox},
    {"StopCutUnderItsWriteWithATableTickInItsBox", Writer::Stop, Cut::HangUpAt, 1, {{plclink::kTextWriteCut}}, -1,
     Around::TablesTickInTheBox},
    {"ClockCutAfterThreeRegistersWithATableTickInItsBox", Writer::Clock, Cut::HangUpAt, 3,
     {{plclink::kTextRegistersCut, 3, 7}}, 3, Around::TablesTickInTheBox},
    {"ValueCutUnderItsWriteWithATableTickInItsBox", Writer::ValueWrite, Cut::HangUpAt, 0, {{plclink::kTextWriteCut}}, -1,
     Around::TablesTickInTheBox},
    // A silent controller, and one that refuses: the interface's language only.
    {"RunControllerSilent", Writer::Run, Cut::Silent, 0, {{2222}}},
    // The value write asks the controller's identifier first: unanswered or refused, nothing is
    // written.
    {"ValueControllerSilent", Writer::ValueWrite, Cut::Silent, 0, {{plclink::kTextReadBeforeWriteFailed}, {plclink::kTextNoAnswer}}},
    {"RunRefused", Writer::Run, Cut::Refused, 0, {{plclink::kTextAnswerRefused}}},
    {"ValueRefused", Writer::ValueWrite, Cut::Refused, 0, {{plclink::kTextReadBeforeWriteFailed}, {plclink::kTextAnswerRefused}}},
};

INSTANTIATE_TEST_SUITE_P(Commands, WriteCuts, ::testing::Combine(::testing::ValuesIn(kWriteCuts), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<WriteCutCase, int>>& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == 0 ? "_Italian" : "_English");
                         });

std::string caseName(const ::testing::TestParamInfo<Param>& info)
{
    const auto [command, fault, language] = info.param;
    return std::string(nameOf(command)) + "_" + nameOf(fault) + (language == 0 ? "_Italian" : "_English");
}

INSTANTIATE_TEST_SUITE_P(Commands, PortFailures,
                         ::testing::Combine(::testing::Values(Command::Detection, Command::SendController, Command::SendPanel,
                                                              Command::MemoryCard, Command::BackupRead, Command::BackupSend,
                                                              Command::Monitor, Command::DataTables),
                                            ::testing::Values(Fault::Held, Fault::LineLost, Fault::Silent),
                                            ::testing::Values(0, 1)),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Loaders, PortFailures,
                         ::testing::Combine(::testing::Values(Command::SendController, Command::SendPanel, Command::MemoryCard),
                                            ::testing::Values(Fault::LineLostUnderFirstFrame, Fault::LineLostUnderLastFrame),
                                            ::testing::Values(0, 1)),
                         caseName);

} // namespace
} // namespace mainwintest
