#include "link/formanalisidispositivo.h"

#include "core/state.h"
#include "core/texts.h"
#include "link/commonsmrx.h"
#include "link/detection_rules.h"
#include "link/link_services.h"
#include "link/link_ui.h"
#include "link/portfailure.h"
#include "link/transmitdelay.h"
#include "platform/comm/inputhold.h"
#include "platform/dialogs/dialogs.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/programstate.h"

#include <QScopeGuard>
#include <QTimer>

using Variabili_A::LangText;
using namespace plclink::ControllerRegisterMap;

namespace {

// The address list holds no whole number: the detection talks to no controller.
constexpr int16_t kTextAddressRefused = 2210;

struct DetectionStatics {
    int32_t RITARDOTRASMISSIONE = 0;
    bool running = false;
};

// The main window's hourglass from the start of the detection to its end, however it ends.
class HourglassScope {
public:
    HourglassScope() { plclink::linkUi().showHourglass(true); }
    ~HourglassScope() { plclink::linkUi().showHourglass(false); }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;
};

// The detection leaves the shared port closed, also when an error ends it.
class ClosePortScope {
public:
    ClosePortScope() = default;
    ~ClosePortScope()
    {
        if (plclink::CommonSMRXLoaded())
            plclink::CommonSMRX().setPortOpen(false);
    }
    ClosePortScope(const ClosePortScope&) = delete;
    ClosePortScope& operator=(const ClosePortScope&) = delete;
};

bool readsCable(const QString& model)
{
    return model == QLatin1String("MT560") || model == QLatin1String("MT640") || model == QLatin1String("KR310");
}

// The catalogue's folder name and description of the identifier, or the texts of an
// identifier it does not know.
void takeModel(int16_t id)
{
    plclink::DetectionResult& d = plclink::detection();
    if (const std::optional<plclink::CatalogueEntry> entry = plclink::catalogueEntryOf(id)) {
        d.DetectedModel = entry->folder;
        d.DetectedDescription = entry->description;
    } else {
        d.DetectedModel = plclink::unknownModelName(id);
        d.DetectedDescription = plclink::unknownModelDescription(id);
    }
}

} // namespace

FormAnalisiDispositivo::Timing& FormAnalisiDispositivo::timing()
{
    return vb::programWide<Timing>();
}

int32_t& FormAnalisiDispositivo::RITARDOTRASMISSIONE()
{
    return vb::programWide<DetectionStatics>().RITARDOTRASMISSIONE;
}

FormAnalisiDispositivo::FormAnalisiDispositivo()
{
    setObjectName(QStringLiteral("FormAnalisiDispositivo"));
    setWindowTitle(QStringLiteral("Determinazione BaudRate"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    TimerQuit = new QTimer(this);
    TimerQuit->setInterval(timing().quitMs);
    connect(TimerQuit, &QTimer::timeout, this, &FormAnalisiDispositivo::TimerQuit_Timer);
}

FormAnalisiDispositivo::~FormAnalisiDispositivo() = default;

bool FormAnalisiDispositivo::Running()
{
    return vb::programWide<DetectionStatics>().running;
}

FormAnalisiDispositivo& FormAnalisiDispositivo::LoadAfresh()
{
    // The earlier result was made for another request: the address list may show another slave
    // now, or another controller may be behind the port.
    if (FormAnalisiDispositivo* running = instance(); running && Running())
        return *running;
    Unload();
    return Load();
}

void FormAnalisiDispositivo::Form_Load()
{
    const HourglassScope busy;
    // A click between two requests (the tree's double click after its single click) would
    // otherwise close or reconfigure the port under the detection.
    const comm::InputHold hold;
    bool& running = vb::programWide<DetectionStatics>().running;
    running = true;
    const auto done = qScopeGuard([&running] { running = false; });
    AnalisiDispositivo();
}

void FormAnalisiDispositivo::Form_Unload(int&)
{
    TimerQuit->stop();
}

void FormAnalisiDispositivo::TimerQuit_Timer()
{
    TimerQuit->stop();
    Unload();
}

smrx::SMRX& FormAnalisiDispositivo::port()
{
    return plclink::CommonSMRX();
}

// ---------------------------------------------------------------------------------------------
// Requests

bool FormAnalisiDispositivo::answered(int16_t result)
{
    return result == 0;
}

bool FormAnalisiDispositivo::lineLost()
{
    return comm::exchange::failedBy(comm::LinkFailure::LineLost);
}

bool FormAnalisiDispositivo::LeggiWord(int16_t slave, int16_t reg, int16_t& value)
{
    if (lineLost())
        return false;
    int16_t read = 0;
    if (!answered(port().ReadRegisters(slave, reg, 1, &read)))
        return false;
    value = read;
    return true;
}

bool FormAnalisiDispositivo::ScriviWord(int16_t slave, int16_t reg, int16_t value)
{
    if (lineLost())
        return false;
    return answered(port().WriteRegister(slave, reg, value));
}

bool FormAnalisiDispositivo::LeggiMultiWord(int16_t slave, int16_t first, int16_t count, int16_t* values, int32_t elements)
{
    if (lineLost())
        return false;
    if (count > 100 || elements < count || values == nullptr)
        return false;
    return answered(port().ReadRegisters(slave, first, count, values));
}

// ---------------------------------------------------------------------------------------------
// The run

bool FormAnalisiDispositivo::answersAtCurrentSpeed()
{
    const core::Settings& settings = core::settings();
    if (settings.MultiPlcMode)
        ScriviWord(0, ResponseDelayRegister, settings.PlcReplyDelayMs);
    int16_t id = 0;
    return LeggiWord(plclink::detection().SlAdd, DeviceIdRegister, id);
}

void FormAnalisiDispositivo::AnalisiDispositivo()
{
    TimerQuit->stop();
    TimerQuit->setInterval(timing().quitMs);

    const core::Settings& settings = core::settings();
    core::ProjectState& project = core::project();
    plclink::DetectionResult& d = plclink::detection();

    // Whatever this run finds, the controller held before is no longer the one addressed: only
    // an answer at the address asked below holds one again.
    plclink::releaseHeldController();
    const plclink::DetectionAddress address = plclink::detectionAddress(plclink::linkUi().addressListText(), settings.MultiPlcMode);
    if (address.refused) {
        // No controller answers for an address the list does not show: nothing is sent, and
        // the device found before is no longer the one addressed.
        ClearDetection();
        d.DeviceDetected = false;
        d.DeviceInBootSoftware = false;
        d.DeviceRunsMainProgram = false;
        d.PortUnavailable = false;
        dialogs::current().MsgBox(LangText(kTextAddressRefused), dialogs::vbOKOnly | dialogs::vbExclamation);
        TimerQuit->start();
        return;
    }
    if (address.shown)
        plclink::linkUi().setAddressListText(*address.shown);
    d.SlAdd = address.slave;
    RITARDOTRASMISSIONE() = plclink::transmissionDelayCounts(settings.PcRetryDelayMs, settings.MultiPlcMode);

    const QString fallback = plclink::detectionFallbackSettings(settings.PlcType);
    {
        // The run is a command of its own: what it writes is recorded for its failure's text.
        const comm::CommandScope command;
        const ClosePortScope closeAtEnd;
        smrx::SMRX& master = port();
        master.setPortOpen(false);
        master.setCommPort(settings.ComPortNumber);
        if (project.SerialSettings.isEmpty() || project.SerialSettings == QLatin1String("error"))
            project.SerialSettings = fallback;
        master.setSettings(project.SerialSettings);
        master.setReplyTimeout(timing().replyTimeoutMs);
        master.setAuxTimeout(timing().auxTimeoutMs);
        // The transmission delay before each request, on top of the line's silence.
        master.setBeforeTransmission([] { plclink::DelayLoop(RITARDOTRASMISSIONE()); });
        const auto noDelay = qScopeGuard([&master] { master.setBeforeTransmission({}); });
        master.setPortOpen(true);
        // A port another program holds says nothing about the controller: the device found
        // before stays, and the caller learns that no detection took place.
        d.PortUnavailable = !master.PortOpen();
        if (d.PortUnavailable) {
            plclink::reportLinkFailure(comm::LinkFailure::PortUnavailable);
        } else if (answersAtCurrentSpeed()) {
            if (!IdentifyDevice())
                DispNonPresente();
        } else {
            bool answered = false;
            for (const QString& speed : plclink::kDetectionSpeeds) {
                if (lineLost())
                    break;
                port().setSettings(speed);
                if (answersAtCurrentSpeed()) {
                    answered = true;
                    project.SerialSettings = speed;
                    if (!IdentifyDevice())
                        DispNonPresente();
                    break;
                }
            }
            if (!answered) {
                project.SerialSettings = fallback;
                d.DeviceDetected = false;
                DispNonPresente();
            }
        }
        // Whatever was read before the line went: a controller read half-way is no controller
        // found, and nothing says it stopped answering.
        if (lineLost()) {
            ClearDetection();
            d.DeviceDetected = false;
            DispNonPresente();
        }
        // A port another program (or the monitor) holds asked nothing: what was found before
        // stays shown, but no request may go by it.
        if (!d.PortUnavailable && d.DeviceDetected)
            plclink::holdDetectedController();
    }
    TimerQuit->start();
}

bool FormAnalisiDispositivo::IdentifyDevice()
{
    const core::Settings& settings = core::settings();
    plclink::DetectionResult& d = plclink::detection();
    const int16_t slave = d.SlAdd;
    int16_t id = 0;
    if (!LeggiWord(slave, DeviceIdRegister, id)) {
        ClearDetection();
        d.DeviceDetected = false;
        return false;
    }
    idRegister_ = id;
    d.DeviceIdPlc = id;

    // The controllers on the line learn their reply delay and which one of them is addressed.
    if (settings.MultiPlcMode) {
        ScriviWord(0, ResponseDelayRegister, settings.PlcReplyDelayMs);
        ScriviWord(0, SlaveSelectRegister, 0);
        ScriviWord(slave, SlaveSelectRegister, 1);
    } else {
        ScriviWord(0, ResponseDelayRegister, 0);
        ScriviWord(0, SlaveSelectRegister, 1);
    }

    if (plclink::runsBootSoftware(id))
        H8S2134A_bootSW();
    else
        H8S2134x_PrgPrinc();
    return d.DeviceDetected;
}

void FormAnalisiDispositivo::H8S2134A_bootSW()
{
    plclink::DetectionResult& d = plclink::detection();
    d.DeviceInBootSoftware = true;
    d.DeviceRunsMainProgram = false;
    d.DeviceIdPlc = plclink::bootSoftwareId(idRegister_);
    if (!LeggiWord(d.SlAdd, BootVersionRegister, d.DeviceBootVersion)) {
        ClearDetection();
        d.DeviceDetected = false;
        return;
    }
    takeModel(d.DeviceIdPlc);
    if (readsCable(d.DetectedModel))
        LeggiCavoCollegamento();
    d.DeviceFirmwareVersion = 0;
    protocolIndexes_ = {};
    d.DeviceRegister5 = 0;
    d.DeviceDetected = true;
}

void FormAnalisiDispositivo::H8S2134x_PrgPrinc()
{
    plclink::DetectionResult& d = plclink::detection();
    d.DeviceInBootSoftware = false;
    d.DeviceRunsMainProgram = true;
    const int16_t slave = d.SlAdd;
    const bool read = LeggiWord(slave, FirmwareVersionRegister, d.DeviceFirmwareVersion)
                      && LeggiWord(slave, SerialProtocolRegisters, protocolIndexes_[0])
                      && LeggiWord(slave, SerialProtocolRegisters + 1, protocolIndexes_[1])
                      && LeggiWord(slave, SerialProtocolRegisters + 2, protocolIndexes_[2])
                      && LeggiWord(slave, DeviceInfoRegister, d.DeviceRegister5)
                      && LeggiWord(slave, BootVersionRegister, d.DeviceBootVersion);
    if (!read) {
        ClearDetection();
        d.DeviceDetected = false;
        return;
    }
    LeggiProgrammaCaricato();
    takeModel(d.DeviceIdPlc);
    if (readsCable(d.DetectedModel))
        LeggiCavoCollegamento();
    ReadPortProtocols(d.DeviceIdPlc, protocolIndexes_);
    d.DeviceDetected = true;
}

void FormAnalisiDispositivo::LeggiCavoCollegamento()
{
    plclink::DetectionResult& d = plclink::detection();
    core::ProjectState& project = core::project();
    int16_t cable = 0;
    LeggiWord(d.SlAdd, CableTypeRegister, cable); // a failed read counts as 0
    if (cable == 0)
        project.FastCableFlag = false;
    else if (cable == 1)
        project.FastCableFlag = true;

    if (d.DetectedModel == QLatin1String("MT640") && d.DeviceBootVersion < 4)
        dialogs::current().MsgBox(LangText(848), dialogs::vbOKOnly, LangText(114));

    if (d.DetectedModel == QLatin1String("MT560")) {
        project.FpgaImageFlag = 1;
        LeggiWord(d.SlAdd, ExpansionRegister, project.FpgaImageFlag);
        if (project.FpgaImageFlag == 1)
            d.DetectedDescription = QStringLiteral(" (EXP) ") + d.DetectedDescription;
    }
}

void FormAnalisiDispositivo::LeggiProgrammaCaricato()
{
    plclink::DetectionResult& d = plclink::detection();
    const int16_t slave = d.SlAdd;
    std::array<int16_t, plclink::kProgramNameWords> words{};
    // The controller shows its name registers only while register 11 holds 1. The request for 1
    // may have been carried out though its answer was lost, so 0 follows it in every case: a
    // controller left at 1 would answer the name area instead of its own registers.
    bool read = ScriviWord(slave, NameReadRegister, 1);
    for (int k = 0; read && k < plclink::kProgramNameWords / 10; ++k)
        read = LeggiMultiWord(slave, int16_t(ProgramNameRegisters + 10 * k), 10, words.data() + 10 * k, 10);
    // A name not read is no name: the previous controller's would pass for this one's.
    d.DetectedProgramName = read ? plclink::programNameFromWords(words) : QString();
    ScriviWord(slave, NameReadRegister, 0);
}

void FormAnalisiDispositivo::ReadPortProtocols(int16_t identifier, const std::array<int16_t, 3>& indexes)
{
    plclink::DetectionResult& d = plclink::detection();
    const std::optional<plclink::CatalogueEntry> entry = plclink::catalogueEntryOf(identifier);
    if (!entry) {
        d.DeviceProtocolSer = {};
        d.DevicePortLabelSer = {};
        d.DetectedProgramName = QStringLiteral("'c' ???");
        return;
    }
    d.DevicePortLabelSer = entry->portLabels;
    d.DeviceProtocolSer = plclink::portProtocolsOf(*entry, indexes);
}

void FormAnalisiDispositivo::ClearDetection()
{
    plclink::detection().DetectedModel.clear();
}

void FormAnalisiDispositivo::DispNonPresente()
{
    plclink::DetectionResult& d = plclink::detection();
    d.DeviceInBootSoftware = false;
    d.DeviceRunsMainProgram = false;
    core::project().FastCableFlag = false;
    // A lost line is told once, at the end of the run, by its own cause, with what the run wrote
    // (never that nothing changed): a broadcast that went out reached every controller on the
    // line, whether one had answered yet or not.
    const auto told = [](const QString& nothingWritten) { return plclink::commandFailureText(0, nothingWritten); };
    if (lineLost()) {
        if (!comm::exchange::lastFailure()->told)
            plclink::reportLinkFailureText(told(plclink::linkFailureMessage(comm::LinkFailure::LineLost)));
        return;
    }
    // The title says what the text says: nobody answered, or a controller answered and stopped.
    const int16_t title = plclink::commandFailureTellsAStop() ? plclink::kTextStoppedAnsweringTitle : int16_t(288);
    dialogs::current().MsgBox(told(LangText(287)), dialogs::vbOKOnly | dialogs::vbCritical, LangText(title));
}
