// The refresh of the data-table window: every tick reads the registers of the visible rows of
// the selected grid through the shared master and shows them as their rows ask (lookup table,
// scale, pattern, display mode).
#include "link/formleggidatiplc.h"

#include "core/state.h"
#include "core/texts.h"
#include "link/commonsmrx.h"
#include "link/detection_rules.h"
#include "link/link_services.h"
#include "link/portfailure.h"
#include "link/refreshcycle.h"
#include "platform/comm/portwait.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "platform/vb/err.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

// A field the row lacks counts as empty: the tick shows what it can of the row.
QVariant fieldOf(const dao::Recordset& rs, const QString& name)
{
    try {
        return rs.Field(name);
    } catch (const vb::Error&) {
        return QVariant(); // the slot keeps its empty value for this field
    }
}

bool equalsKey(const QVariant& field, qlonglong key)
{
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok);
    return !field.isNull() && ok && value == key;
}

// A register number as the slot holds it; one beyond 32 bits is no register at all.
int32_t registerOf(const QVariant& field)
{
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok);
    if (field.isNull() || !ok)
        return 0;
    return value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max() ? -1 : int32_t(value);
}

} // namespace

void FormLeggiDatiPLC::TmrRefresh_Timer()
{
    if (RefreshHeld())
        return;
    // Another exchange on the port: asking now would only be refused and look like a failure.
    if (comm::PortClaim::holder(core::settings().ComPortNumber) != nullptr
        || (plclink::CommonSMRXLoaded() && comm::PortClaim::holder(plclink::CommonSMRX().CommPort()) != nullptr))
        return;
    const RefreshHold hold(*this);

    if (OfflineFlag || TabChanged) {
        ClearGridValues(CurrentTab);
        TabChanged = false;
    }
    // Off-line the port is closed: reading would open it behind the window's back.
    if (OfflineFlag)
        return;
    CalcolaEstremi(CurrentTab);
    AggNumcmdEditDatabase();
    if (!hasTables() || size_t(CurrentTab) >= mfgPrinc.size() || LastVisibleRow < FirstVisibleRow)
        return;

    std::unique_ptr<dao::Recordset> data;
    const QString table = TableNames.value(SSTabPrinc->Tab());
    if (dbsOrig && dao::IsPlainTableName(table)) {
        try {
            data = dbsOrig->OpenTable(table);
        } catch (const vb::Error&) {
            data.reset(); // every row is then read at register 0 with its decimal text
        }
    }

    // The slots are filled apart: a grid event run while a request waits measures the visible
    // range again and empties RowCache.
    std::vector<RowCacheSlot> fresh(RowCache.size());
    const int16_t first = FirstVisibleRow;
    const int16_t last = LastVisibleRow;
    std::vector<int32_t> registers;
    for (size_t k = 0; k < fresh.size(); ++k) {
        RowCacheSlot& slot = fresh[k];
        const int row = first + int(k);
        if (data) {
            try {
                data->MoveFirst();
                while (!data->EOF() && !equalsKey(fieldOf(*data, QStringLiteral("IndiceOrdinamento")), row))
                    data->MoveNext();
                if (!data->EOF()) {
                    slot.IDWord = registerOf(fieldOf(*data, QStringLiteral("IDWord")));
                    slot.TabellaAll = fieldOf(*data, QStringLiteral("TabellaAll")).toString();
                    slot.Formattazione = fieldOf(*data, QStringLiteral("Formattazione")).toString();
                    slot.FattoreConversione = fieldOf(*data, QStringLiteral("FattoreConversione")).toFloat();
                    slot.MascheraBit = int16_t(fieldOf(*data, QStringLiteral("MascheraBit")).toInt());
                    slot.Visualizzazione = fieldOf(*data, QStringLiteral("Visualizzazione")).toString();
                    slot.Bit_Cifra = fieldOf(*data, QStringLiteral("Bit_Cifra")).toString();
                }
            } catch (const vb::Error&) {
                slot = RowCacheSlot{}; // a table that cannot be walked: the row as if it had no record
            }
        }
        registers.push_back(slot.IDWord);
    }

    const int16_t tab = CurrentTab;
    std::vector<plclink::RefreshRequest> requests = plclink::RefreshRequests(registers);
    const auto holdsIdentifier = [](const plclink::RefreshRequest& r) {
        return r.first <= plclink::ControllerRegisterMap::DeviceIdRegister
               && r.first + r.count > plclink::ControllerRegisterMap::DeviceIdRegister;
    };
    // A controller exchanged under the window must not pass for the one detected: a tick whose
    // rows do not read the identifier reads it first, as often as the watch asks.
    if (identifierWatch.due() && std::none_of(requests.begin(), requests.end(), holdsIdentifier))
        requests.insert(requests.begin(), plclink::RefreshRequest{plclink::ControllerRegisterMap::DeviceIdRegister, 1});
    for (const plclink::RefreshRequest& request : requests) {
        if (refreshReadHook)
            refreshReadHook();
        // Another address in the list (typed, not confirmed yet): the controller polled is no
        // longer the one shown, and the table goes off-line as the list's choice would take it.
        if (!plclink::heldSlave()) {
            SetOffLine();
            return;
        }
        std::vector<int16_t> words;
        if (!MbRead(request.first, request.count, words)) {
            // Taken off-line while the request waited: that path has reported already.
            if (OfflineFlag)
                return;
            StopRefreshOnError();
            return;
        }
        if (holdsIdentifier(request)
            && !plclink::recordIdentifierRead(words[size_t(plclink::ControllerRegisterMap::DeviceIdRegister - request.first)])) {
            StopRefreshOnOtherModel();
            return;
        }
        for (RowCacheSlot& slot : fresh) {
            if (plclink::IsRefreshRegister(slot.IDWord) && slot.IDWord >= request.first && slot.IDWord < request.first + request.count)
                slot.Value = words[size_t(slot.IDWord - request.first)];
        }
    }
    // A tab click or a switch while the requests waited: these values belong to rows no longer shown.
    if (OfflineFlag || TabChanged || CurrentTab != tab || FirstVisibleRow != first || LastVisibleRow != last)
        return;

    RowCache = std::move(fresh);
    buildRefreshTexts();
    grid::FlexGrid* g = mfgPrinc[size_t(CurrentTab)];
    for (int r = FirstVisibleRow; r <= LastVisibleRow && r < g->Rows(); ++r) {
        g->setRow(r);
        g->setCol(1);
        g->setCellForeColor(0);
        g->setText(RowCache[size_t(r - FirstVisibleRow)].Text);
    }
}

void FormLeggiDatiPLC::buildRefreshTexts()
{
    const QString bitWord = Variabili_A::LangText(397);
    const QString digitWord = Variabili_A::LangText(398);
    for (size_t k = 0; k + 1 < RowCache.size(); ++k) {
        RowCacheSlot& slot = RowCache[k];
        if (!plclink::IsRefreshRegister(slot.IDWord)) {
            slot.Text.clear();
            continue;
        }
        if (slot.TabellaAll.isEmpty()) {
            slot.Text = plclink::RefreshNumberText(slot.Value, slot.FattoreConversione, slot.Formattazione,
                                                   plclink::GridDisplayMode(slot.Visualizzazione, DisplayModeNames),
                                                   RowCache[k + 1].Value);
            continue;
        }
        const std::optional<int32_t> key = plclink::LookupKey(slot.Value, slot.Bit_Cifra, slot.MascheraBit, bitWord, digitWord);
        if (!key) {
            slot.Text.clear();
            continue;
        }
        slot.Text = Variabili_A::LangText(405);
        // Names come from the database: only a plain table name reaches a query.
        if (!dbsOrig || !dao::IsPlainTableName(slot.TabellaAll))
            continue;
        try {
            std::unique_ptr<dao::Recordset> lookup = dbsOrig->OpenTable(slot.TabellaAll);
            for (; !lookup->EOF(); lookup->MoveNext()) {
                if (equalsKey(fieldOf(*lookup, QStringLiteral("Indice")), *key)) {
                    slot.Text = fieldOf(*lookup, QStringLiteral("Stringa")).toString();
                    break;
                }
            }
        } catch (const vb::Error&) {
            slot.Text = Variabili_A::LangText(405); // a lookup table that cannot be read
        }
    }
}

void FormLeggiDatiPLC::StopRefreshOnOtherModel()
{
    ClearGridValues(CurrentTab);
    TmrRefresh->stop();
    SetOffLine();
    dialogs::current().MsgBox(Variabili_A::LangText(303), dialogs::vbOKOnly | dialogs::vbExclamation, Variabili_A::LangText(390));
}

void FormLeggiDatiPLC::StopRefreshOnError()
{
    ClearGridValues(CurrentTab);
    TmrRefresh->stop();
    const bool lost = comm::exchange::failedBy(comm::LinkFailure::LineLost);
    ReportTableError(QString(), lost ? Variabili_A::LangText(plclink::kTextReaderLineLost) : QString());
}
