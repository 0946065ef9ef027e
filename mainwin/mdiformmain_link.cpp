// The main window's controller commands: the send command and its loader windows, the firmware
// and boot-loader updates, RUN, STOP, the clock and the memory card window.
#include "mainwin/mdiformmain.h"

#include "compiler/b_compiler.h"
#include "core/build_inputs.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/bootwindow.h"
#include "link/commonsmrx.h"
#include "link/formleggidatiplc.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "link/formmemorycard.h"
#include "link/link_services.h"
#include "link/plccommands.h"
#include "link/portfailure.h"
#include "platform/smrx/smrx.h"
#include "platform/shell/paths.h"

#include <QDir>
#include <QStringList>

using Variabili_A::LangText;

namespace {

// No controller detected: the clock was not set.
constexpr int16_t kTextClockWithoutDetection = 2211;

// The build was made for an MT560 with its expansion part, and the panel found has none; and
// the other way round.
constexpr int16_t kTextBuiltWithExpansion = 2281;
constexpr int16_t kTextBuiltWithoutExpansion = 2282;

QString joinedTexts(const std::vector<int16_t>& numbers)
{
    QStringList lines;
    for (const int16_t n : numbers)
        lines << LangText(n);
    return lines.join(QStringLiteral("\r\n"));
}

// A file of the installation that the command cannot do without.
void reportInstallationFile(const QString& path, const QString& why)
{
    dialogs::current().MsgBox(LangText(2221) + QStringLiteral("\r\n") + QDir::toNativeSeparators(path) + QStringLiteral(" (")
                                  + why + QLatin1Char(')'),
                              dialogs::vbOKOnly | dialogs::vbCritical);
}

QString modelFile(const QString& name)
{
    return shell::joinPath(B_Compiler::ModelFolder(), name);
}

} // namespace

bool MDIFormMain::ensureModelChosen()
{
    if (core::project().PlcChosen)
        return true;
    C_File::EnsureProject();
    // A cancelled model choice leaves no model chosen (the silent model set-up that ends a New
    // command empties ChosenPlcType again, so that cannot tell).
    return core::project().PlcChosen;
}

bool MDIFormMain::detectWhenNoneHeld()
{
    if (plclink::heldSlave())
        return true;
    if (addressTakenUnanswered_)
        return false;
    setDataTableOffLine();
    plclink::services().detectDevice();
    // The tree works out whether the controller found is the project's model.
    rebuildProjectTree();
    return plclink::heldSlave().has_value();
}

void MDIFormMain::reportCommandNotCarriedOut(int portReportsBefore, int total)
{
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    // A port that could not be opened was reported already (text 401).
    if (tables.PortReports != portReportsBefore)
        return;
    // The master's own words are English whatever the interface's language: the log has them.
    const QString why = plclink::lastFailureMessage(
        QStringLiteral("PLC command"), plclink::CommonSMRXLoaded() ? plclink::CommonSMRX().ErrorText() : QString(),
        tables.LastRequestResult);
    // A silent controller that was sent no write did not carry the command out.
    plclink::reportCommandFailure(total, comm::exchange::failedBy(comm::LinkFailure::NoAnswer) ? LangText(2222) : why);
    // The box said the line was lost and what the command left: the data tables go off line with
    // it, rather than find the line gone on their next refresh and say it again as nothing changed.
    if (comm::exchange::failedBy(comm::LinkFailure::LineLost) && !tables.OfflineFlag)
        tables.SetOffLine();
}

// ---------------------------------------------------------------------------------------------
// Send command and loader windows

void MDIFormMain::MenuInvia_Click()
{
    core::ProjectState& project = core::project();
    project.DownloadMode = 2;
    setDataTableOffLine();
    if (!ensureModelChosen())
        return;
    const QString compiler = core::model().CompilerType;
    const bool h8 = compiler == QLatin1String("H8-2134") || compiler == QLatin1String("H8-2148");
    // A model of another compiler type is never built. The expansion is judged once the
    // detection has found the panel.
    if (!h8 || core::buildCurrency() == core::BuildCurrency::Stale) {
        dialogs::current().MsgBox(LangText(311), dialogs::vbOKOnly);
        return;
    }
    const int16_t fullMode = compiler == QLatin1String("H8-2134") ? 3 : 7;

    plclink::DetectionResult& found = plclink::detection();
    plclink::services().detectDevice();
    // A port that could not be opened was reported; the device shown before is no answer.
    if (found.PortUnavailable || !found.DeviceDetected)
        return;
    rebuildProjectTree();
    if (project.IdPlc != found.DeviceIdPlc) {
        dialogs::current().MsgBox(LangText(312), dialogs::vbOKOnly | dialogs::vbCritical);
        return;
    }
    if (!buildFitsDevice())
        return;

    plclink::SendFacts facts;
    facts.memoryCard = project.MemoryCardFlag;
    facts.bootSoftware = found.DeviceInBootSoftware;
    if (plclink::chooseSend(facts, fullMode).readsFirmwareVersion) {
        if (!LeggiVersioneFirmware())
            return;
        facts.firmwareDiffers = found.DeviceFirmwareVersion != project.ModelFirmwareVersion;
        facts.protocolsDiffer = !ProtocolliSuPLCoK();
    }
    const plclink::SendChoice choice = plclink::chooseSend(facts, fullMode);
    for (const int16_t text : choice.messages)
        dialogs::current().MsgBox(LangText(text), dialogs::vbOKOnly | dialogs::vbCritical);
    project.DownloadMode = choice.downloadMode;
    comm::exchange::clear();
    TrasferisciBinSuPlc();

    // A failure of the transfer was told with what the controller was left holding; asking it
    // again would only tell it a second time. A transfer that ended part-way, by whatever cause,
    // left a controller that may still be in its loader: "no controller found" would only speak
    // over the box that said what it holds.
    const std::optional<comm::ExchangeFailure> failure = comm::exchange::lastFailure();
    if (project.MemoryCardFlag || (failure && failure->told) || loader::lastTransferLeftIncomplete())
        return;
    plclink::services().detectDevice();
    if (found.DeviceDetected)
        rebuildProjectTree();
}

bool MDIFormMain::buildFitsDevice()
{
    switch (core::buildCurrency()) {
    case core::BuildCurrency::Current: return true;
    case core::BuildCurrency::Stale: dialogs::current().MsgBox(LangText(311), dialogs::vbOKOnly); return false;
    case core::BuildCurrency::ExpansionChanged: break;
    }
    // The images were made for the other kind of panel: the program is right, the memory image
    // and the logic transfer are not.
    const int16_t text = core::project().BuiltFrom.logicImage ? kTextBuiltWithExpansion : kTextBuiltWithoutExpansion;
    dialogs::current().MsgBox(LangText(text), dialogs::vbOKOnly | dialogs::vbExclamation);
    return false;
}

void MDIFormMain::TrasferisciBinSuPlc()
{
    core::ProjectState& project = core::project();
    const plclink::LoaderChoice loader = plclink::loaderFor(core::settings().PlcType, project.DownloadMode,
                                                            B_Compiler::state().NoLink64, project.FpgaImageFlag);
    project.DownloadMode = loader.downloadMode;
    switch (loader.window) {
    case plclink::LoaderWindow::Controller: FormLoadH8S2134A::ShowModal(this); break;
    case plclink::LoaderWindow::Panel: FormLoadH8S2134AF_1AD::ShowModal(this); break;
    case plclink::LoaderWindow::None: break;
    }
}

bool MDIFormMain::LeggiVersioneFirmware()
{
    const QString path = modelFile(QStringLiteral("VerFirm.txt"));
    QString why;
    if (plclink::readFirmwareVersion(path, core::project().ModelFirmwareVersion, why))
        return true;
    reportInstallationFile(path, why);
    return false;
}

bool MDIFormMain::ProtocolliSuPLCoK()
{
    return plclink::protocolsMatch(core::model().ProtocolSer, plclink::detection().DeviceProtocolSer);
}

void MDIFormMain::MenuAggiornaVersioneFirmware_Click()
{
    dialogs::current().MsgBox(LangText(310), dialogs::vbOKOnly);
    if (!ensureModelChosen())
        return;
    core::ProjectState& project = core::project();
    // A failed build leaves the images of an older one: they are not sent.
    if (project.DownloadMode != 1 && (B_Compiler::RefuseWhileBuilding() || !B_Compiler::CompileCommand()))
        return;
    // The loader needs the port the data-table window may hold.
    setDataTableOffLine();
    project.DownloadMode = 1;
    TrasferisciBinSuPlc();
}

void MDIFormMain::MenuAggiornaVersioneBOOT_Click()
{
    AggiornaVersioneBOOT();
}

void MDIFormMain::AggiornaVersioneBOOT()
{
    if (!ensureModelChosen())
        return;
    dialogs::current().MsgBox(LangText(304), dialogs::vbOKOnly);
    const plclink::BootUpdateTexts texts = plclink::bootUpdateTextsOf(core::settings().PlcType);
    dialogs::current().MsgBox(joinedTexts(texts.instructions), dialogs::vbOKOnly);

    const QString boot = modelFile(QStringLiteral("Boot.bin"));
    QString why;
    if (!plclink::copyBootImage(boot, plclink::commFilePath(QStringLiteral("Prg.bin")), why)) {
        reportInstallationFile(boot, why);
        return;
    }
    setDataTableOffLine();
    core::project().DownloadMode = 0;
    TrasferisciBinSuPlc();
    // What the user does next; the loader window showed how the transfer ended.
    dialogs::current().MsgBox(joinedTexts(texts.afterTransfer), dialogs::vbOKOnly);
}

// ---------------------------------------------------------------------------------------------
// RUN, STOP, clock, memory card

void MDIFormMain::MenuRun_Click()
{
    runStopCommand(true);
}

void MDIFormMain::MenuSTOP_Click()
{
    runStopCommand(false);
}

void MDIFormMain::runStopCommand(bool run)
{
    if (!detectWhenNoneHeld()) {
        if (plclink::otherModelAddressed())
            dialogs::current().MsgBox(LangText(303), dialogs::vbOKOnly);
        return;
    }
    const int32_t reg = plclink::controllerRegistersOf(core::settings().PlcType).commandWord;
    const std::optional<int16_t> slave = plclink::heldSlave();
    if (reg >= 0 && slave) {
        FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
        const int reports = tables.PortReports;
        int16_t word = 0;
        const FormLeggiDatiPLC::OneCommand command(tables);
        const FormLeggiDatiPLC::ModelThere model = tables.ReadModelThere(*slave);
        if (model == FormLeggiDatiPLC::ModelThere::Other) {
            dialogs::current().MsgBox(LangText(303), dialogs::vbOKOnly);
        } else {
            // A failed read never leads to a write.
            const bool done = model == FormLeggiDatiPLC::ModelThere::Project && tables.ReadWordmbs(reg, *slave, word)
                && FormLeggiDatiPLC::Load().WriteWordModBus(plclink::commandWordAfter(word, run), reg, *slave);
            if (!done)
                reportCommandNotCarriedOut(reports, 1);
        }
    }
    if (FormLeggiDatiPLC::Load().OfflineFlag)
        FormLeggiDatiPLC::Load().SetOffLine();
}

void MDIFormMain::MenuOrologioPLC_Click()
{
    // A model without a clock has nothing to set.
    if (plclink::controllerRegistersOf(core::settings().PlcType).clockBase < 0)
        return;
    const std::optional<int16_t> slave = plclink::heldSlave();
    // The clock registers are the project's model's: in another type they are other registers.
    if (!slave && plclink::otherModelAddressed()) {
        dialogs::current().MsgBox(LangText(303), dialogs::vbOKOnly);
        return;
    }
    if (!slave) {
        dialogs::current().MsgBox(LangText(kTextClockWithoutDetection), dialogs::vbOKOnly | dialogs::vbExclamation);
        return;
    }
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    const int reports = tables.PortReports;
    const FormLeggiDatiPLC::OneCommand command(tables);
    switch (tables.ReadModelThere(*slave)) {
    case FormLeggiDatiPLC::ModelThere::Project:
        if (!tables.SinkOrologioPLC(*slave))
            reportCommandNotCarriedOut(reports, FormLeggiDatiPLC::clockRegisters);
        break;
    case FormLeggiDatiPLC::ModelThere::Other: dialogs::current().MsgBox(LangText(303), dialogs::vbOKOnly); break;
    case FormLeggiDatiPLC::ModelThere::NotRead: reportCommandNotCarriedOut(reports, FormLeggiDatiPLC::clockRegisters); break;
    }
    if (FormLeggiDatiPLC::Load().OfflineFlag)
        FormLeggiDatiPLC::Load().SetOffLine();
}

void MDIFormMain::MenuMemoryCard_Click()
{
    if (core::project().PlcChosen)
        FormMemoryCard::Show();
}
