/*
 * Builds the model dialog and drives it from the catalogue of supported models in the variables
 * database. Form_Load reads the catalogue into Entries and into the shared lists of manual and
 * extension names. It then selects the project's model with Loading set, so ComboTipoPlc_Click
 * fills each enabled port's protocol list and SettaDatiProtocolliPlc copies the selection into the
 * shared model state. Later model changes rerun ComboTipoPlc_Click without copying; only OK
 * copies, after carrying or emptying the user table. In silent mode the timer unloads the hidden
 * dialog after its one-second interval.
 */
#include "mainwin/formnuovoplc.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/model_rules.h"
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/modulo_fs.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/formleggidatiplc.h"
#include "mainwin/dlgenableinternal.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/windowfunctions.h"
#include "platform/vb/err.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// The protocol every port's list preselects once the user picks a model, in place of the project's
// own.
const QString kModbusSlave = QStringLiteral("MODBUS-SLAVE");
// The user's own table, carried between the models' user-data databases or emptied by OK.
const QString kUserTable = QStringLiteral("TabUTENTE");
} // namespace

FormNuovoPlc::FormNuovoPlc()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A fixed window: moved and closed, never minimised, maximised or resized.
    forms::setWindowFunctions(*this, forms::WindowFunction::Close | forms::WindowFunction::Move);
    Label1 = new QLabel(this);
    ComboTipoPlc = new QComboBox(this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    CmdInternalUse = new QPushButton(QStringLiteral("i"), this);
    CmdInternalUse->setFixedWidth(24);
    // Set to repeat, but its handler stops it at the first timeout before unloading; only a silent
    // load starts it.
    TimerExit = new QTimer(this);
    TimerExit->setInterval(1000);
    TimerExit->setSingleShot(false);

    auto* grid = new QGridLayout(this);
    // The window takes the size of the rows shown, for whichever ports the model has.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboTipoPlc, 0, 1);
    grid->addWidget(CmdInternalUse, 0, 2, Qt::AlignRight | Qt::AlignTop);
    // Rows 1 to 3 hold the three serial ports, hidden until a model enables them; OK sits on row 4
    // below them.
    for (int n = 0; n < 3; ++n) {
        LabelSER[n] = new QLabel(this);
        LabelSER[n]->setStyleSheet(QStringLiteral("color: blue"));
        LabelSER[n]->hide();
        ComboProtocolloSER[n] = new QComboBox(this);
        ComboProtocolloSER[n]->hide();
        grid->addWidget(LabelSER[n], n + 1, 0);
        grid->addWidget(ComboProtocolloSER[n], n + 1, 1);
    }
    grid->addWidget(Command1, 4, 1, Qt::AlignRight);

    // Also fires on the selection made at the end of Form_Load, which is how the load applies the
    // project's model.
    connect(ComboTipoPlc, &QComboBox::currentIndexChanged, this, &FormNuovoPlc::onComboTipoPlcChanged);
    connect(Command1, &QPushButton::clicked, this, &FormNuovoPlc::onCommand1Clicked);
    connect(CmdInternalUse, &QPushButton::clicked, this, &FormNuovoPlc::CmdInternalUse_Click);
    connect(TimerExit, &QTimer::timeout, this, &FormNuovoPlc::TimerExit_Timer);
}

void FormNuovoPlc::Form_Unload(int&)
{
    // Stops the silent-mode timer so no timeout arrives once the dialog is unloading.
    TimerExit->stop();
}

QString FormNuovoPlc::GetPlcDatabaseNameOf(const QString& model)
{
    return core::userDatabaseNameOf(model);
}

void FormNuovoPlc::Form_Load()
{
    core::ModelState& m = core::model();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    // Reading happens offline, with the original database handle dropped; a dialog already offline
    // is left as it is.
    if (!tables.OfflineFlag) {
        tables.dbsOrig.reset();
        tables.SetOffLine();
    }

    // Stays empty until OK, so a closed dialog reports no choice.
    m.ChosenPlcType.clear();
    Label1->setText(Variabili_A::LangText(343));
    for (int n = 0; n < 3; ++n) {
        // Port n takes text 344+n for its label and 348+n for its placeholder, so port 2 takes 346
        // and 350.
        LabelSER[n]->setText(Variabili_A::LangText(int16_t(344 + n)));
        ComboProtocolloSER[n]->setPlaceholderText(Variabili_A::LangText(int16_t(348 + n)));
    }
    ComboTipoPlc->setPlaceholderText(Variabili_A::LangText(347));
    setWindowTitle(Variabili_A::LangText(351));

    // The project's protocols are what the lists preselect at load.
    PreselectProtocol = m.ProtocolSer;

    // ManualPdfNames and PlcFileExtensions grow in step with Entries, so index i of each list
    // belongs to the same listed model.
    Entries.clear();
    m.ManualPdfNames.clear();
    m.PlcFileExtensions.clear();
    const bool internalUse = core::settings().InternalUseFlag;
    const QString& plcType = core::settings().PlcType;
    // Stays -1, with no model chosen, when the catalogue lists none.
    int select = -1;
    {
        std::unique_ptr<dao::Database> db = dao::Database::Open(C_File::VarDatabasePath());
        std::unique_ptr<dao::Recordset> rs =
            db->OpenQuery(QStringLiteral("SELECT * FROM PLC_Supportati ORDER BY DescrizionePLC ASC"));
        // Filling the list must not run the model choice for each added item; the choice runs
        // once, below, after this blocker's scope ends.
        const QSignalBlocker block(ComboTipoPlc);
        ComboTipoPlc->clear();
        for (; !rs->EOF(); rs->MoveNext()) {
            // (Not UsoInterno) Or InternalUseFlag, an empty UsoInterno counting as unknown.
            const std::optional<bool> usoInterno = core::yesNoField(rs->Field(QStringLiteral("UsoInterno")));
            // The silent load applies the project's own model even when it is for internal use
            // and the flag is off, so the project keeps its description and protocols.
            const bool projectModel = m.SilentPlcSetup && rs->Field(QStringLiteral("NomeDIRPlc")).toString() == plcType;
            // With the flag off, UsoInterno "no" is listed, while "yes" or empty is skipped unless
            // it is the project's model in a silent load.
            if (!(internalUse || (usoInterno && !*usoInterno) || projectModel))
                continue;
            Entry e;
            e.folder = rs->Field(QStringLiteral("NomeDIRPlc")).toString();
            e.description = rs->Field(QStringLiteral("DescrizionePLC")).toString();
            for (int n = 0; n < 3; ++n) {
                const QString suffix = QString::number(n + 1);
                // Only ports whose Ser<n>Abilitata reads yes get a table and caption; an empty or
                // no value leaves the port disabled.
                const std::optional<bool> on = core::yesNoField(rs->Field(QStringLiteral("Ser%1Abilitata").arg(suffix)));
                if (on && *on) {
                    e.ports[n].enabled = true;
                    e.ports[n].table = rs->Field(QStringLiteral("Nome Tabella Protocolli SER%1").arg(suffix)).toString();
                    e.ports[n].caption = rs->Field(QStringLiteral("DescrizioneComboSER%1").arg(suffix)).toString();
                }
            }
            ComboTipoPlc->addItem(e.description);
            m.ManualPdfNames << rs->Field(QStringLiteral("NomeFilePDFManuale")).toString();
            m.PlcFileExtensions << rs->Field(QStringLiteral("NomeFileEstensione")).toString();
            // The index push_back is about to give, e.g. 0 for the first listed model.
            if (e.folder == plcType)
                select = int(Entries.size());
            Entries.push_back(e);
        }
        // Reset inside the blocker, so the selection below is a real change that emits even when
        // select is 0.
        ComboTipoPlc->setCurrentIndex(-1);
    }
    // A project model that is not listed (internal use while the flag is off) starts the
    // interactive dialog on the first listed model.
    if (select < 0 && !Entries.empty())
        select = 0;

    // Set before the selection so ComboTipoPlc_Click applies the project's protocols; that call
    // also clears the flag.
    Loading = true;
    ComboTipoPlc->setCurrentIndex(select); // runs the model choice in loading mode
    // With no model listed the index does not change, no signal runs, and the flag is cleared here
    // instead.
    if (select < 0)
        Loading = false;

    // Silent mode keeps the dialog hidden and marks the model chosen without waiting for OK.
    if (m.SilentPlcSetup) {
        TimerExit->start();
        setVisible(false);
        core::project().PlcChosen = true;
    }
}

void FormNuovoPlc::onComboTipoPlcChanged()
{
    ComboTipoPlc_Click();
}

void FormNuovoPlc::ComboTipoPlc_Click()
{
    const int i = ComboTipoPlc->currentIndex();
    // Returns on -1 (no selection) or an index past the listed models.
    if (i < 0 || i >= int(Entries.size()))
        return;
    // A model the user picks preselects MODBUS-SLAVE on every port; during the load the project's
    // protocols stay.
    if (!Loading)
        PreselectProtocol.fill(kModbusSlave);

    // Each failing step is skipped: an unreachable protocol table leaves its port's list empty.
    std::unique_ptr<dao::Database> db;
    try {
        // A failed open leaves db null, and every shown port then keeps an empty list.
        db = dao::Database::Open(C_File::VarDatabasePath(), true);
    } catch (const vb::Error&) {
    }
    const Entry& entry = Entries[size_t(i)];
    for (int n = 0; n < 3; ++n) {
        // Each port is reset first, so a port the new model lacks ends hidden with no protocols.
        LabelSER[n]->hide();
        ComboProtocolloSER[n]->hide();
        PortShown[n] = false;
        Protocols[n].clear();
        if (!entry.ports[n].enabled)
            continue;
        QComboBox* list = ComboProtocolloSER[n];
        const QSignalBlocker block(list);
        list->clear();
        list->show();
        LabelSER[n]->setText(entry.ports[n].caption);
        list->setPlaceholderText(entry.ports[n].caption);
        LabelSER[n]->show();
        PortShown[n] = true;
        // The first row is taken when no type matches the preselected one; rows A, B with B
        // preselected give 1.
        int selection = 0;
        try {
            // This continue skips the selection below, leaving the cleared list at -1.
            if (!db)
                continue;
            std::unique_ptr<dao::Recordset> rs = db->OpenTable(entry.ports[n].table);
            for (int k = 0; !rs->EOF(); rs->MoveNext(), ++k) {
                Protocol p;
                p.type = rs->Field(QStringLiteral("TipoProtocollo")).toString();
                p.library = rs->Field(QStringLiteral("PathNomeFileLibreriaProtocollo")).toString();
                p.destination = rs->Field(QStringLiteral("PathNomeFileDestinazione")).toString();
                p.coil = rs->Field(QStringLiteral("ID_Bobina_Da_Abilitare")).toString();
                list->addItem(p.type);
                Protocols[n].push_back(p);
                if (p.type == PreselectProtocol[n])
                    selection = k;
            }
        } catch (const vb::Error&) {
        }
        // An empty list keeps -1, and OK then refuses the choice for this shown port.
        list->setCurrentIndex(Protocols[n].empty() ? -1 : selection);
    }

    // Only the load's own choice reaches the shared state here; later choices wait for OK.
    if (Loading) {
        SettaDatiProtocolliPlc();
        Loading = false;
    }
}

void FormNuovoPlc::SettaDatiProtocolliPlc()
{
    const int i = ComboTipoPlc->currentIndex();
    if (i < 0 || i >= int(Entries.size()))
        return;
    core::ModelState& m = core::model();
    // value() gives "" for an index past the lists' end.
    m.ManualPdfName = m.ManualPdfNames.value(i);
    m.PlcFileExtension = m.PlcFileExtensions.value(i);
    m.PlcDescription = Entries[size_t(i)].description;
    for (int n = 0; n < 3; ++n) {
        // A hidden port loses its protocol; its label, library, destination and coil keep their
        // earlier values.
        if (!PortShown[n]) {
            m.ProtocolSer[n].clear();
            continue;
        }
        m.PortLabelSer[n] = LabelSER[n]->text();
        const int k = ComboProtocolloSER[n]->currentIndex();
        if (k < 0 || k >= int(Protocols[n].size())) {
            m.ProtocolSer[n].clear();
            continue;
        }
        const Protocol& p = Protocols[n][size_t(k)];
        m.ProtocolSer[n] = p.type;
        m.ProtocolLibSer[n] = p.library;
        m.ProtocolDestSer[n] = p.destination;
        m.EnabledCoilSer[n] = core::coilPositionOf(p.coil);
    }
}

void FormNuovoPlc::onCommand1Clicked()
{
    // An error from OK is logged and cleared here, and the dialog stays open because Unload is
    // never reached.
    try {
        Command1_Click();
    } catch (const vb::Error& e) {
        vb::Err().Set(e);
        C_File::LogError(QStringLiteral("FormNuovoPlc.Command1_Click"));
        vb::Err().Clear();
    }
}

void FormNuovoPlc::Command1_Click()
{
    const int i = ComboTipoPlc->currentIndex();
    // OK needs a model and a protocol on every shown port; otherwise it only beeps.
    bool complete = i >= 0 && i < int(Entries.size());
    for (int n = 0; n < 3 && complete; ++n)
        if (PortShown[n] && ComboProtocolloSER[n]->currentIndex() < 0)
            complete = false;
    if (!complete) {
        dialogs::current().Beep();
        return;
    }

    core::ModelState& m = core::model();
    const QString chosen = Entries[size_t(i)].folder;

    // The user table first: when carrying it fails, the choice is not made.
    C_File::LogLine(QStringLiteral("FormNuovoPlc: esporta tabella utente in DBswap"));
    const QString swap = core::fileIncPath(QStringLiteral("DBswap.mdb"));
    const QString current = FormLeggiDatiPLC::Load().NomeDatabase;
    // Each database is reported to ChangedFiles before any copy or emptying touches it.
    auto changing = [this](const QString& path) {
        if (ChangedFiles)
            ChangedFiles->keep(path);
    };
    // The current table is saved to DBswap only when it is kept and the current database name is a
    // plain file name.
    if (!m.DeleteUserTable && core::isPlainFileName(current)) {
        changing(swap);
        Modulo_DB::CopyUserTable(core::fileIncPath(current), swap, kUserTable);
    }
    const QString name = GetPlcDatabaseNameOf(chosen);
    if (!name.isEmpty())
        changing(core::fileIncPath(name));
    // A new project empties the new model's user table, otherwise DBswap's copy is written into
    // it; a model with no database name skips both.
    if (m.DeleteUserTable) {
        C_File::LogLine(QStringLiteral("FormNuovoPlc: file nuovo, cancella tab utente"));
        if (!name.isEmpty())
            Modulo_DB::EmptyTable(core::fileIncPath(name), kUserTable);
    } else {
        C_File::LogLine(QStringLiteral("FormNuovoPlc: associa al nuovo plc - ") + name + QStringLiteral(" - la tab utente salvata in DBswap"));
        if (!name.isEmpty())
            Modulo_DB::CopyUserTable(swap, core::fileIncPath(name), kUserTable);
    }

    // Reached only when the table work succeeded, since any error above leaves this function
    // first.
    SettaDatiProtocolliPlc();
    m.ChosenPlcType = chosen;
    core::project().PlcChosen = true;
    core::project().DownloadMode = core::DownloadIdle;
    core::project().SerialSettings = core::serialSettingsOf(chosen);
    // Reset so the next choice carries the table again unless a caller sets the flag once more.
    m.DeleteUserTable = false;
    if (!core::project().NewProject)
        core::markProjectEdited();
    Unload();
}

FormNuovoPlc& FormNuovoPlc::LoadAfresh()
{
    // A silent load has done its work when it returns and only waits for its timer to unload
    // it. Taken for this load it would skip this load's model and protocols, and, shown for a
    // choice, unload itself in the user's face when its second is up.
    Unload();
    return Load();
}

void FormNuovoPlc::ShowChoice(ModuloFS::ReplacedFiles* changedFiles)
{
    // QPointer becomes null if the dialog is deleted while modal, and the reset below is then
    // skipped.
    QPointer<FormNuovoPlc> form(&LoadAfresh());
    form->ChangedFiles = changedFiles;
    ShowModal();
    if (form) // not left pointing at the caller's record once the choice is made
        form->ChangedFiles = nullptr;
}

void FormNuovoPlc::CmdInternalUse_Click()
{
    DlgEnableInternal::ShowModal(this);
}

void FormNuovoPlc::TimerExit_Timer()
{
    // Stopped first because the timer repeats.
    TimerExit->stop();
    Unload();
}
