// Register access of the data-table window through the shared Modbus master: the block read of
// the refresh, the single reads and writes of the RUN, STOP and clock commands and of the value
// editor, and the report of a port that cannot be used.
#include "link/formleggidatiplc.h"

#include "core/state.h"
#include "core/texts.h"
#include "link/commonsmrx.h"
#include "link/detection_rules.h"
#include "link/link_services.h"
#include "link/plccommands.h"
#include "platform/dialogs/dialogs.h"
#include "platform/smrx/rtu.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/runtime.h"

#include <QTimer>
#include <optional>

namespace {

// A register number travels as the 16-bit word with its low 16 bits (0x8010 as -32752). One
// outside 0..65535 would reach another register than the one its row names: none.
std::optional<int16_t> registerWord(int32_t reg)
{
    if (reg < 0 || reg > 0xFFFF)
        return std::nullopt;
    return int16_t(uint16_t(reg));
}

// A value travels as its 16-bit pattern: 40000 as 0x9C40, -1 and 65535 both as 0xFFFF.
std::optional<int16_t> valueWord(int32_t value)
{
    if (value < -32768 || value > 0xFFFF)
        return std::nullopt;
    return int16_t(uint16_t(value & 0xFFFF));
}

// Opens the shared port for one request when it is closed; true when it was opened here.
bool openForOneRequest(smrx::SMRX& port)
{
    if (port.PortOpen())
        return false;
    port.setCommPort(core::settings().ComPortNumber);
    port.setSettings(core::project().SerialSettings);
    port.setReplyTimeout(600);
    port.setPortOpen(true);
    return true;
}

} // namespace

bool FormLeggiDatiPLC::MbRead(int32_t WordAdd, int16_t Num, std::vector<int16_t>& RegData)
{
    RegData.assign(size_t(qMax<int16_t>(Num, 0)) + 1, 0);
    const std::optional<int16_t> first = registerWord(WordAdd);
    if (!first)
        return false;
    smrx::SMRX& port = plclink::CommonSMRX();
    for (int attempt = 1; attempt <= 6; ++attempt) {
        // The list may show another address by now: nothing goes to a controller not detected.
        const std::optional<int16_t> slave = plclink::heldSlave();
        if (!slave)
            return false;
        const int16_t result = port.ReadRegisters(*slave, *first, Num, RegData.data());
        if (result == smrx::ResultOk)
            return true;
        // Gone under the request, or not back when reopened: asking again sends nothing.
        if (smrx::linkFailureOf(result) == comm::LinkFailure::LineLost)
            return false;
        // Refused while another exchange is in flight on the port, or aborted (also when a
        // table report dropped the master meanwhile): the controller was not asked, and
        // cycling the port would cut the exchange in flight or reopen a dropped master.
        if (result == smrx::ErrPortBusy || result == smrx::ErrAborted || port.abortFlag().isSet())
            return false;
        // Taken off-line while the request waited: the port was closed on purpose and is
        // open only while on-line.
        if (OfflineFlag)
            return false;
        if (attempt < 6) {
            port.setPortOpen(false);
            port.setPortOpen(true);
        }
    }
    return false;
}

bool FormLeggiDatiPLC::ReadWordmbs(int32_t AddWord, int32_t AddSlave, int16_t& RetWord)
{
    LastRequestResult = smrx::ErrBadArgument;
    const std::optional<int16_t> reg = registerWord(AddWord);
    if (!reg)
        return false;
    const RefreshHold hold(*this);
    smrx::SMRX& port = plclink::CommonSMRX();
    bool openedHere = false;
    if (!portForOneRequest(port, openedHere))
        return false;
    int16_t value = 0;
    LastRequestResult = port.ReadRegisters(int16_t(AddSlave), *reg, 1, &value);
    const bool read = LastRequestResult == smrx::ResultOk;
    if (read)
        RetWord = value;
    if (openedHere)
        port.setPortOpen(false);
    return read;
}

FormLeggiDatiPLC::ModelThere FormLeggiDatiPLC::ReadModelThere(int32_t slave)
{
    // Without serial settings a write sends nothing, and so does its check.
    if (core::project().SerialSettings.isEmpty()) {
        LastRequestResult = smrx::ErrBadArgument;
        return ModelThere::NotRead;
    }
    int16_t id = 0;
    if (!ReadWordmbs(plclink::ControllerRegisterMap::DeviceIdRegister, slave, id))
        return ModelThere::NotRead;
    return plclink::recordIdentifierRead(id) ? ModelThere::Project : ModelThere::Other;
}

bool FormLeggiDatiPLC::WriteWordModBus(int32_t DatoTx, int32_t AddWord, int32_t AddSlave)
{
    LastRequestResult = smrx::ErrBadArgument;
    const std::optional<int16_t> value = valueWord(DatoTx);
    const std::optional<int16_t> reg = registerWord(AddWord);
    if (!value || !reg || core::project().SerialSettings.isEmpty())
        return false;
    const RefreshHold hold(*this);
    smrx::SMRX& port = plclink::CommonSMRX();
    bool openedHere = false;
    if (!portForOneRequest(port, openedHere))
        return false;
    LastRequestResult = port.WriteRegister(int16_t(AddSlave), *reg, *value);
    const bool written = LastRequestResult == smrx::ResultOk;
    if (openedHere)
        port.setPortOpen(false);
    return written;
}

bool FormLeggiDatiPLC::portForOneRequest(smrx::SMRX& port, bool& openedHere)
{
    openedHere = openForOneRequest(port);
    if (port.LastError() == 0) {
        if (commandDepth_ > 0)
            commandHadPort_ = true;
        return true;
    }
    if (commandDepth_ > 0 && commandHadPort_) {
        comm::exchange::failed(comm::LinkFailure::LineLost);
        port.setPortOpen(false);
        return false;
    }
    ReportPortError();
    plclink::CommonSMRX().setPortOpen(false);
    return false;
}

void FormLeggiDatiPLC::ReportPortError()
{
    // The box's own event loop must not run a refresh tick on the port that failed.
    TmrRefresh->stop();
    const RefreshHold hold(*this);
    ++PortReports;
    comm::exchange::markTold();
    dialogs::current().MsgBox(Variabili_A::LangText(401), dialogs::vbOKOnly | dialogs::vbCritical, Variabili_A::LangText(390));
    SetOffLine();
}

bool FormLeggiDatiPLC::SinkOrologioPLC(int32_t ID_Plc, int* written)
{
    if (written)
        *written = 0;
    const int32_t base = plclink::controllerRegistersOf(core::settings().PlcType).clockBase;
    if (!plclink::heldSlave() || base < 0)
        return true;
    const OneCommand command(*this);
    // One reading: a command given across a minute or midnight sets one consistent time.
    const std::array<int16_t, clockRegisters> values = plclink::clockValues(vb::Now());
    for (size_t i = 0; i < values.size(); ++i) {
        if (!WriteWordModBus(values[i], base + int32_t(i), ID_Plc))
            return false;
        if (written)
            ++*written;
    }
    return true;
}
