#pragma once
// The monitor window loaded over a program folder with the installed databases, a sheet, its
// timer kept from firing, and recording doubles of the page view, the main window and the link.
#include "compiler/b_compiler.h"
#include "core/modulo_db.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "core/vartable.h"
#include "link/link_services.h"
#include "monitor/formdebug.h"
#include "monitor/monitor_ui.h"
#include "monitor/page_view.h"
#include "render/sheetgrid.h"
#include "platform/smrx/rtu.h"
#include "platform/vb/err.h"
#include "tests/link/fixture.h"
#include "tests/support/sheetgrid.h"

#include <QCoreApplication>
#include <QSet>
#include <deque>
#include <functional>
#include <map>

namespace monitortest {

// The labels of the page, and the link state, as the monitor left them.
class RecordingView : public monitor::PageView {
public:
    QString labelCaption(int index) const override { return captions.count(index) ? captions.at(index) : QString(); }
    void setLabelCaption(int index, const QString& caption) override
    {
        captions[index] = caption;
        ++captionWrites;
    }
    // Eight twips per character: enough to see where a label was moved.
    int32_t labelWidth(int index) const override { return static_cast<int32_t>(labelCaption(index).size()) * 8; }
    void setLabelLeft(int index, int32_t twips) override { lefts[index] = twips; }
    void linkLost(const QString& text) override { lostText = text; }
    void linkRestored() override { lostText.clear(); }
    void showMark(int index, bool shown) override
    {
        marks[index] = shown;
        changes.push_back(QStringLiteral("mark %1 %2").arg(index).arg(shown ? QStringLiteral("on") : QStringLiteral("off")));
    }
    void setCellPicture(int index, const QString& background, const QString& element) override
    {
        pictures[index] = background + QLatin1Char('+') + element;
        changes.push_back(QStringLiteral("picture %1 %2").arg(index).arg(pictures[index]));
    }

    std::map<int, bool> marks;
    std::map<int, QString> pictures;
    // Every mark and picture change, in order.
    QStringList changes;
    std::map<int, QString> captions;
    std::map<int, int32_t> lefts;
    int captionWrites = 0;
    QString lostText;
};

// The main window's parts as the monitor finds and leaves them: every button and menu enabled
// unless a test says otherwise, the variable window closed.
class RecordingUi : public monitor::MonitorUi {
public:
    void releaseDebugButton() override { ++releases; }
    bool mainButtonEnabled(const QString& key) const override { return !disabled.contains(key); }
    void setMainToolbarButtonEnabled(const QString& key, bool enabled) override { enabled ? (void)disabled.remove(key) : (void)disabled.insert(key); }
    bool menuEnabled(const QString& name) const override { return !disabled.contains(name); }
    void setMenuEnabled(const QString& name, bool enabled) override { setMainToolbarButtonEnabled(name, enabled); }
    bool addressListEnabled() const override { return !disabled.contains(QStringLiteral("ComboID")); }
    void setAddressListEnabled(bool enabled) override { setMainToolbarButtonEnabled(QStringLiteral("ComboID"), enabled); }
    // No data-table window is loaded beside these monitors.
    bool dataTablesEnabled() const override { return false; }
    void setDataTablesEnabled(bool) override {}
    bool variableWindowLoaded() const override { return variablesLoaded; }
    void updateVariables() override
    {
        variablesLoaded = true;
        ++variableUpdates;
    }
    void setVariableWindowEnabled(bool enabled) override { variablesEnabled = enabled; }
    void hideVariableWindow() override { variablesHidden = true; }
    void unloadVariableWindow() override { variablesLoaded = false; }

    int releases = 0;
    QSet<QString> disabled;
    bool variablesLoaded = false;
    bool variablesEnabled = true;
    bool variablesHidden = false;
    int variableUpdates = 0;
};

// A link answering from a register map, with scripted failures and a hook that runs inside the
// next read, as an event handler runs while a real read waits.
class ScriptedReader : public monitor::RegisterReader {
public:
    struct Request {
        int16_t slave;
        int16_t first;
        int16_t count;
        bool operator==(const Request&) const = default;
    };
    int16_t ReadInputRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) override
    {
        // The monitor's own look at the identifier (register 0) is kept apart from the plan's
        // reads, which the tests count; it answers identifier, as the controller detected does.
        if (first == 0 && count == 1 && !abort.isSet()) {
            identifierReads.push_back({slave, first, count});
            data[0] = identifier;
            return 0;
        }
        requests.push_back({slave, first, count});
        if (duringRead) {
            const std::function<void()> hook = std::move(duringRead);
            duringRead = nullptr;
            hook();
        }
        if (abort.isSet())
            return smrx::ErrAborted;
        int16_t status = 0;
        if (!statuses.empty()) {
            status = statuses.front();
            statuses.pop_front();
        } else if (!open) {
            status = smrx::ErrPortNotOpen;
        }
        if (status != 0)
            return status;
        for (int i = 0; i < count; ++i)
            data[i] = static_cast<int16_t>(regs[static_cast<uint16_t>(first + i)]);
        return 0;
    }
    bool PortOpen() const override { return open; }
    void setPortOpen(bool on) override
    {
        if (!on) {
            ++closes;
            open = false;
            return;
        }
        ++opens;
        open = !reopenFails;
    }
    comm::AbortFlag abortFlag() const override { return abort; }

    std::map<uint16_t, uint16_t> regs;
    std::deque<int16_t> statuses; // of the next requests; afterwards 0 (or 22 while closed)
    std::vector<Request> requests;
    std::vector<Request> identifierReads;
    int16_t identifier = 0;
    std::function<void()> duringRead;
    int closes = 0;
    int opens = 0;
    bool open = true;
    bool reopenFails = false;
    comm::AbortFlag abort;
};

class MonitorTest : public linktest::ProgramFolder {
protected:
    void SetUp() override
    {
        linktest::ProgramFolder::SetUp();
        selectModel(QStringLiteral("KR480x1"));
        core::settings().LanguageIndex = 1;
        core::app().CellSize = 480;
        core::InizializzaMemoriaCelle();
        monitor::PollTimer::setFiresForTests(false);
        monitor::setPageView(&view);
        monitor::setMonitorUi(&ui);
        // A controller detected, the one every read goes to.
        plclink::DetectionResult& d = plclink::detection();
        d.SlAdd = 255;
        d.DetectedModel = core::settings().PlcType;
        d.DeviceDetected = true;
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        plclink::holdDetectedController();
        reader.identifier = int16_t(core::project().IdPlc);
        form = &FormDebug::Load();
        form->setRegisterReader(&reader);
    }

    // Loads the maps of the model as the start does.
    void startFor(const QString& model)
    {
        selectModel(model);
        ASSERT_TRUE(form->SetPLC());
    }

    // What the monitor's page writers hand over for sheet rows first to first + rows - 1, then
    // the plan: the collecting side of a page draw.
    void drawPage(int first = 0, int rows = 28)
    {
        FormDebug::values().ValoreScroll = first;
        form->TimerDebug.setEnabled(false);
        form->EmptyWatchLists();
        const core::Sheet& s = core::sheet();
        for (int r = first; r < first + rows; ++r)
            for (int c = 0; c < core::SheetColumns; ++c) {
                switch (s.IndiceBitMapCella_RC(r, c)) {
                case core::VCC:
                case core::CURVA2:
                    if (!form->SequentialMode)
                        form->InsertNode(r, c, 0);
                    break;
                case core::BOB:
                    if (!form->SequentialMode)
                        form->InsertNode(r, c, 1);
                    form->InsertCoil(r, c);
                    break;
                case core::NA:
                case core::NC:
                    if (s.NumeroFunzioneLogicaCella_RC(r, c) >= 0)
                        form->FlagNames.append(s.TestoFunzioneLogicaEnumero_RC(r, c).trimmed());
                    else if (s.IndiceTipoFunzioneLogicaCella_RC(r, c) == 12 || s.IndiceTipoFunzioneLogicaCella_RC(r, c) == 13)
                        form->InsertBIT(r, c);
                    break;
                case core::IFF:
                    form->InsertIF(r, c);
                    break;
                default:
                    break;
                }
            }
        form->FlagNames.removeDuplicates();
        form->FlagNames.removeAll(QString());
        form->ModbusReg();
        form->ActiveCells.clear();
        form->PreviousActiveCells.clear();
    }

    // The variable table as the rebuild makes it, taken as the start takes it.
    void rebuildVarTable()
    {
        Modulo_SchedaVar::RebuildVarTable();
        form->VarTableLast = static_cast<int32_t>(Modulo_SchedaVar::VarTable().size()) - 1;
    }

    // Runs what the monitor queued for after the tick.
    static void afterTick() { QCoreApplication::processEvents(); }

    RecordingView view;
    RecordingUi ui;
    ScriptedReader reader;
    FormDebug* form = nullptr;
};

// Cells of the sheet: a bit-of-word contact on slot 0 (area, number) and bit; a comparison; a
// move or format coil.
inline void putBitContact(int r, int c, int16_t area, int32_t number, int16_t bit)
{
    testsupport::putCell(r, c, QStringLiteral("NA:BIT"));
    core::sheet().NumeroFunzioneLogicaCella_RC(r, c) = -1;
    core::sheet().IndiceTipoFunzioneLogicaCella_RC(r, c) = 12;
    testsupport::putParam(r, c, 0, 1, area, number);
    testsupport::putParam(r, c, 1, 2, bit, 0);
}

inline void putCompare(int r, int c, int16_t area1, int32_t value1, int16_t type, int16_t area2, int32_t value2)
{
    testsupport::putCell(r, c, QStringLiteral("IFF:IF"));
    core::sheet().NumeroFunzioneLogicaCella_RC(r, c) = -1;
    core::sheet().IndiceTipoFunzioneLogicaCella_RC(r, c) = 14;
    testsupport::putParam(r, c, 0, 1, area1, value1);
    testsupport::putParam(r, c, 1, 3, type, 0);
    testsupport::putParam(r, c, 2, 1, area2, value2);
}

inline void putBlock(int r, int c, const QString& code, int16_t area, int32_t number, const QString& params)
{
    testsupport::putCell(r, c, QStringLiteral("BOB:") + code);
    core::sheet().NumeroFunzioneLogicaCella_RC(r, c) = -1;
    testsupport::putParam(r, c, 0, 1, area, number);
    testsupport::putParameterText(r, c, params);
}

} // namespace monitortest
