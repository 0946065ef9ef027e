// The row editor of the data tables: a frame over the grids that edits a row's description,
// display mode and register, shows and writes its value, copies the row into the user's own
// table or deletes it. What may change is decided by the row's permission bits.
#include "link/formleggidatiplc.h"

#include "core/c_file.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/commonsmrx.h"
#include "link/displayformats.h"
#include "link/valueeditor.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "platform/vb/err.h"

#include <QComboBox>
#include <algorithm>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kSource = QStringLiteral("FormLeggiDatiPLC");
const QString kUserTable = QStringLiteral("TabUtente");

void showText(int16_t n)
{
    dialogs::current().MsgBox(Variabili_A::LangText(n), dialogs::vbOKOnly);
}

// Places a control in twips inside its parent.
void place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    w->setGeometry(forms::pixelRect(left, top, qMax(0, width), qMax(0, height)));
}
int32_t widthOf(const QWidget* w) { return forms::screenTwips(w->width()); }
int32_t heightOf(const QWidget* w) { return forms::screenTwips(w->height()); }
int32_t bottomOf(const QWidget* w) { return forms::screenTwips(w->y() + w->height()); }

// The permission bits of a row; empty or not a number allows nothing.
int permissionBits(const QVariant& field)
{
    bool ok = false;
    const qlonglong value = field.isNull() ? 0 : field.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return value < 0 ? int((value + 65536) & 0xFFFF) : int(value & 0xFFFF);
}

bool rowNumbered(const dao::Recordset& rs, int32_t row)
{
    bool ok = false;
    const QVariant v = rs.Field(QStringLiteral("IndiceOrdinamento"));
    return !v.isNull() && v.toLongLong(&ok) == row && ok;
}

// Moves to the first record numbered `row`; false at the end.
bool seekRow(dao::Recordset& rs, int32_t row)
{
    if (rs.EOF() && rs.BOF())
        return false;
    rs.MoveFirst();
    while (!rs.EOF() && !rowNumbered(rs, row))
        rs.MoveNext();
    return !rs.EOF();
}

QString textField(const dao::Recordset& rs, const QString& name)
{
    try {
        return rs.Field(name).toString();
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("frmUserData"), e);
        return QString();
    }
}

// One database transaction: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(dao::Database& db)
        : db_(db)
    {
        db_.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~Transaction()
    {
        if (!done_) {
            try {
                db_.Execute(QStringLiteral("ROLLBACK"));
            } catch (const vb::Error& e) {
                C_File::LogFailure(QStringLiteral("Transaction"), e);
            }
        }
    }
    void commit()
    {
        db_.Execute(QStringLiteral("COMMIT"));
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    dao::Database& db_;
    bool done_ = false;
};

// Swallows typed characters; arrows and the list still choose.
class TypedKeysDiscarded : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (!typed.isEmpty() && typed[0].isPrint())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void markProjectChanged()
{
    core::markProjectEdited();
    core::project().BuildState = 1;
}

} // namespace

void FormLeggiDatiPLC::createRowEditor()
{
    // The frame covers the grids: nothing of them may show through.
    frmUserData->setAutoFillBackground(true);
    lblTitolo = new QLabel(frmUserData);
    lblDescr = new QLabel(frmUserData);
    txtDescr = new QLineEdit(frmUserData);
    txtDescr->setMaxLength(40);
    lblVisual = new QLabel(frmUserData);
    lblIndirizzo = new QLabel(frmUserData);
    txtIdWord = new QLineEdit(frmUserData);
    cmdCopia = new QPushButton(frmUserData);
    cmdEliminaRecord = new QPushButton(frmUserData);
    frmWriteDato = new QGroupBox(frmUserData);
    txtbox1 = new QLineEdit(frmWriteDato);
    cmdWriteDato = new QPushButton(QStringLiteral("Write dato"), frmWriteDato);
    cmdWriteDato->setDefault(true);
    lblDescr->setBuddy(txtDescr);
    lblVisual->setBuddy(cmbVisual);
    lblIndirizzo->setBuddy(txtIdWord);
    // A mode is chosen from the list only; typing never picks one.
    cmbVisual->installEventFilter(new TypedKeysDiscarded(cmbVisual));
    connect(cmdCopia, &QPushButton::clicked, this, &FormLeggiDatiPLC::cmdCopia_Click);
    connect(cmdEliminaRecord, &QPushButton::clicked, this, &FormLeggiDatiPLC::cmdEliminaRecord_Click);
    connect(cmdWriteDato, &QPushButton::clicked, this, &FormLeggiDatiPLC::cmdWriteDato_Click);
    connect(txtbox1, &QLineEdit::returnPressed, this, &FormLeggiDatiPLC::cmdWriteDato_Click);
    connect(txtDescr, &QLineEdit::textEdited, this, &FormLeggiDatiPLC::txtDescr_Change);
    connect(cmbVisual, &QComboBox::activated, this, &FormLeggiDatiPLC::cmbVisual_Validate);
}

void FormLeggiDatiPLC::placeRowEditor()
{
    for (QLabel* l : {lblTitolo, lblDescr, lblVisual, lblIndirizzo})
        l->adjustSize();
    for (QPushButton* b : {cmdCopia, cmdEliminaRecord, cmdQuitUserDataForm})
        b->adjustSize();
    const int32_t windowWidth = forms::screenTwips(width());
    const int32_t windowHeight = forms::screenTwips(height());
    place(frmUserData, 0, 0, windowWidth - 100, windowHeight - 320);
    const int32_t frameWidth = widthOf(frmUserData);
    // The frame's own title takes more than 80 twips in our fonts: in a window too narrow for
    // both side by side, the editor's title stands below it.
    int32_t titleTop = 80;
    const int32_t titleLeft = (windowWidth - widthOf(lblTitolo)) / 2;
    const int32_t frameTitleRight = forms::screenTwips(frmUserData->fontMetrics().horizontalAdvance(frmUserData->title()) + 16);
    if (titleLeft < frameTitleRight)
        titleTop = std::max<int32_t>(titleTop, forms::screenTwips(frmUserData->fontMetrics().height()) + 40);
    place(lblTitolo, titleLeft, titleTop, widthOf(lblTitolo), heightOf(lblTitolo));
    place(lblDescr, 50, bottomOf(lblTitolo) + 80, widthOf(lblDescr), heightOf(lblDescr));
    const int32_t boxWidth = frameWidth - 200;
    const int32_t boxLeft = frameWidth - boxWidth - 100;
    place(txtDescr, boxLeft, bottomOf(lblDescr) + 80, boxWidth, heightOf(txtDescr));
    place(lblVisual, 50, bottomOf(txtDescr) + 80, widthOf(lblVisual), heightOf(lblVisual));
    place(cmbVisual, boxLeft, bottomOf(lblVisual) + 80, boxWidth, heightOf(cmbVisual));
    place(lblIndirizzo, 50, bottomOf(cmbVisual) + 80, widthOf(lblIndirizzo), heightOf(lblIndirizzo));
    place(txtIdWord, boxLeft, bottomOf(lblIndirizzo) + 80, widthOf(lblIndirizzo), heightOf(txtIdWord));
    // The commands stand where the close command is centred in the right half, moved left as
    // far as the widest of them needs to end inside the frame.
    const int32_t widestCommand = std::max({widthOf(cmdCopia), widthOf(cmdEliminaRecord), widthOf(cmdQuitUserDataForm)});
    const int32_t commandLeft =
        std::min(frameWidth / 2 + (frameWidth / 2 - widthOf(cmdQuitUserDataForm)) / 2, frameWidth - widestCommand - 100);
    place(cmdCopia, commandLeft, forms::screenTwips(txtIdWord->y()), widthOf(cmdCopia), heightOf(cmdCopia));
    place(cmdEliminaRecord, commandLeft, bottomOf(cmdCopia) + 80, widthOf(cmdEliminaRecord), heightOf(cmdEliminaRecord));
    place(cmdQuitUserDataForm, commandLeft, bottomOf(cmdEliminaRecord) + 80, widthOf(cmdQuitUserDataForm),
          heightOf(cmdQuitUserDataForm));
    // Our address box stands taller than the buttons beside it: the frame's title starts below it.
    const int32_t writeTop = std::max(forms::screenTwips(cmdEliminaRecord->y()) - 50, bottomOf(txtIdWord) + 80);
    // Sized from a label alone the value box cuts the longest value it shows, a 16-bit binary
    // value: the box is at least that wide, and its frame and button with it.
    const int32_t longestValue =
        forms::screenTwips(txtbox1->fontMetrics().horizontalAdvance(plclink::BinaryText(0, 16) + QLatin1Char('b')) + 12);
    const int32_t valueWidth = std::max(widthOf(txtIdWord) - 100, longestValue);
    place(frmWriteDato, forms::screenTwips(txtIdWord->x()), writeTop, valueWidth + 100,
          bottomOf(cmdQuitUserDataForm) - forms::screenTwips(cmdEliminaRecord->y()) + 50);
    // The frame's title takes more than 200 twips in our fonts: the box stands below it.
    const int32_t valueTop = std::max<int32_t>(200, forms::screenTwips(frmWriteDato->fontMetrics().height()) + 60);
    place(txtbox1, 50, valueTop, valueWidth, heightOf(txtbox1));
    place(cmdWriteDato, 50, bottomOf(txtbox1) + 50, widthOf(txtbox1), heightOf(cmdWriteDato));
    // Our boxes and buttons stand taller than the twips above allow: the frame grows to hold
    // its button rather than hide it.
    const int32_t needed = bottomOf(cmdWriteDato) + 100;
    if (heightOf(frmWriteDato) < needed)
        place(frmWriteDato, forms::screenTwips(frmWriteDato->x()), writeTop, widthOf(frmWriteDato), needed);
}

void FormLeggiDatiPLC::readEditorValue()
{
    const bool io = EditorIoRunning;
    EditorIoRunning = true;
    bool ok = false;
    const int32_t reg = int32_t(txtIdWord->text().toLongLong(&ok));
    txtbox1->setText(ok ? ReadWriteDato(EditRowMode, reg, -1, QString()) : QString());
    EditorIoRunning = io;
}

void FormLeggiDatiPLC::cmdEditDatabase_MouseDown(int Index)
{
    EditorWasOffline = OfflineFlag;
    SetOffLine();

    lblTitolo->setText(Variabili_A::LangText(415));
    lblDescr->setText(Variabili_A::LangText(416));
    txtDescr->setText(Variabili_A::LangText(416));
    lblVisual->setText(Variabili_A::LangText(417));
    lblIndirizzo->setText(Variabili_A::LangText(418));
    frmWriteDato->setTitle(Variabili_A::LangText(419));
    cmdWriteDato->setText(Variabili_A::LangText(419));
    cmdCopia->setText(Variabili_A::LangText(420));
    cmdEliminaRecord->setText(Variabili_A::LangText(421));
    cmdQuitUserDataForm->setText(Variabili_A::LangText(422));
    EditRow = int16_t(FirstVisibleRow + Index);

    SSTabPrinc->setEnabled(false);
    std::unique_ptr<dao::Database> db;
    std::unique_ptr<dao::Recordset> rs;
    try {
        const QString table = currentTableName();
        if (!dao::IsPlainTableName(table))
            vb::raise(dao::ErrTableNotFound, kSource, QStringLiteral("\"%1\" is not a table name.").arg(table));
        db = dao::Database::Open(core::fileIncPath(NomeDatabase));
        rs = db->OpenTable(table);
        if (!seekRow(*rs, EditRow))
            vb::raise(dao::ErrNoCurrentRecord, kSource, QStringLiteral("No row numbered %1 in %2.").arg(EditRow).arg(table));
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("cmdEditDatabase_MouseDown"), e);
        showText(375);
        cmdQuitUserDataForm->setEnabled(true);
        return;
    }

    const QString description = textField(*rs, QStringLiteral("Descrizione"));
    const QString idWord = textField(*rs, QStringLiteral("IDWord"));
    EditRowMode = textField(*rs, QStringLiteral("Visualizzazione"));
    int bits = 0;
    try {
        bits = permissionBits(rs->Field(QStringLiteral("AbilitaModifica")));
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("cmdEditDatabase_MouseDown"), e);
    }
    const QString lookup = textField(*rs, QStringLiteral("TabellaAll"));
    rs.reset();
    db.reset();
    txtDescr->setText(description);
    txtIdWord->setText(idWord);
    // A mode the list lacks ("Scaled value") leaves the box empty; closing keeps the stored one.
    EditRowModeListed = cmbVisual->findText(EditRowMode, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbVisual->setCurrentIndex(EditRowModeListed);
    EditRowDescription = txtDescr->text();
    EditRowRegisterText = txtIdWord->text();

    const auto bit = [bits](int n) { return (bits >> n & 1) != 0; };
    txtDescr->setEnabled(bit(0));
    txtIdWord->setEnabled(bit(1));
    cmbVisual->setEnabled(lookup.isEmpty() && bit(2));
    frmWriteDato->setEnabled(bit(5));
    cmdWriteDato->setEnabled(bit(5));
    txtbox1->setEnabled(bit(5));

    placeRowEditor();
    frmUserData->show();
    frmUserData->raise();

    if (plclink::CommonSMRX().Settings().isEmpty()) {
        frmWriteDato->setEnabled(false);
        cmdWriteDato->setEnabled(false);
        txtbox1->clear();
    } else {
        cmdQuitUserDataForm->setEnabled(false);
        cmdCopia->setEnabled(false);
        cmdEliminaRecord->setEnabled(false);
        readEditorValue();
        // A port report meanwhile rebuilt the tables under the frame.
        SSTabPrinc->setEnabled(false);
    }
    cmdQuitUserDataForm->setEnabled(true);
    cmdCopia->setEnabled(bit(3));
    cmdEliminaRecord->setEnabled(bit(4));

    dbsOrig.reset();
    frmUserData->raise();
    (bit(0) ? static_cast<QWidget*>(txtDescr) : static_cast<QWidget*>(cmdQuitUserDataForm))->setFocus();
}

void FormLeggiDatiPLC::cmdQuitUserDataForm_Click()
{
    bool saved = false;
    if (RecordDeleted) {
        RecordDeleted = false;
    } else {
        const QString mode = cmbVisual->currentText();
        const QString description = txtDescr->text();
        const bool modeChanged = cmbVisual->currentIndex() != EditRowModeListed;
        const bool descriptionChanged = description != EditRowDescription;
        const bool registerChanged = txtIdWord->text() != EditRowRegisterText;
        int32_t number = 0;
        if (registerChanged) {
            // The register the write button takes, and no other: a number the text only begins
            // with ("12abc", "0x10") is another register than typed, and so is one past 65535.
            const std::optional<int32_t> reg = plclink::RegisterTextValue(txtIdWord->text());
            if (!reg) {
                showText(376);
                return;
            }
            number = *reg;
        }
        std::unique_ptr<dao::Database> db;
        std::unique_ptr<dao::Recordset> rs;
        bool empty = false;
        try {
            const QString table = currentTableName();
            if (!dao::IsPlainTableName(table))
                vb::raise(dao::ErrTableNotFound, kSource, QStringLiteral("\"%1\" is not a table name.").arg(table));
            db = dao::Database::Open(core::fileIncPath(NomeDatabase));
            rs = db->OpenTable(table);
            empty = rs->EOF() && rs->BOF();
            if (!empty && !seekRow(*rs, EditRow))
                vb::raise(dao::ErrNoCurrentRecord, kSource, QStringLiteral("No row numbered %1 in %2.").arg(EditRow).arg(table));
        } catch (const vb::Error& e) {
            C_File::LogFailure(QStringLiteral("cmdQuitUserDataForm_Click"), e);
            showText(376);
            return;
        }
        if (!empty) {
            try {
                // Only what the user changed: a field written back as the box shows it may not be
                // what is stored (an empty box for a mode the list lacks, a description cut to 40).
                rs->Edit();
                if (modeChanged)
                    rs->SetField(QStringLiteral("Visualizzazione"), mode);
                if (descriptionChanged)
                    rs->SetField(QStringLiteral("Descrizione"), description);
                if (registerChanged)
                    rs->SetField(QStringLiteral("IDWord"), number);
                rs->Update();
                saved = true;
            } catch (const vb::Error& e) {
                C_File::LogFailure(QStringLiteral("cmdQuitUserDataForm_Click"), e);
            }
        }
    }

    frmUserData->hide();
    repaint();
    SSTabPrinc->setEnabled(true);
    try {
        EditTableFromDatabase(core::fileIncPath(NomeDatabase), currentTableName());
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("cmdQuitUserDataForm_Click"), e);
        if (!saved)
            showText(376);
    }
    mfgPrinc_GotFocus(CurrentTab);
    if (!EditorWasOffline)
        SetOnLine();
}

void FormLeggiDatiPLC::cmdEliminaRecord_Click()
{
    const QString table = currentTableName();
    try {
        if (!dao::IsPlainTableName(table))
            vb::raise(dao::ErrTableNotFound, kSource, QStringLiteral("\"%1\" is not a table name.").arg(table));
        std::unique_ptr<dao::Database> db = dao::Database::Open(core::fileIncPath(NomeDatabase));
        {
            // The delete and the renumbering stand or fall together: no gap is ever stored.
            Transaction transaction(*db);
            std::unique_ptr<dao::Recordset> rs = db->OpenTable(table);
            if (!seekRow(*rs, EditRow))
                vb::raise(dao::ErrNoCurrentRecord, kSource, QStringLiteral("No row numbered %1 in %2.").arg(EditRow).arg(table));
            rs->Delete();
            // The last row gone, an empty table has no first record to move to.
            int32_t n = 0;
            if (rs->RecordCount() > 0) {
                for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
                    rs->Edit();
                    rs->SetField(QStringLiteral("IndiceOrdinamento"), ++n);
                    rs->Update();
                }
            }
            rs.reset();
            transaction.commit();
        }
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("cmdEliminaRecord_Click"), e);
        showText(376);
        return;
    }
    if (table == kUserTable)
        markProjectChanged();
    RecordDeleted = true;
    cmdQuitUserDataForm_Click();
}

void FormLeggiDatiPLC::cmdCopia_Click()
{
    markProjectChanged();
    const QString table = currentTableName();
    try {
        if (!dao::IsPlainTableName(table))
            vb::raise(dao::ErrTableNotFound, kSource, QStringLiteral("\"%1\" is not a table name.").arg(table));
        std::unique_ptr<dao::Database> db = dao::Database::Open(core::fileIncPath(NomeDatabase));
        Transaction transaction(*db);
        std::unique_ptr<dao::Recordset> source = db->OpenTable(table);
        std::unique_ptr<dao::Recordset> user = db->OpenTable(kUserTable);
        if (!seekRow(*source, EditRow))
            vb::raise(dao::ErrNoCurrentRecord, kSource, QStringLiteral("No row numbered %1 in %2.").arg(EditRow).arg(table));
        const auto number = [&](const QString& name) -> QVariant {
            try {
                return source->Field(name);
            } catch (const vb::Error& e) {
                C_File::LogFailure(QStringLiteral("cmdCopia_Click"), e);
                return QVariant();
            }
        };
        const QVariant idWord = number(QStringLiteral("IDWord"));
        const QVariant mask = number(QStringLiteral("MascheraBit"));
        const QVariant factor = number(QStringLiteral("FattoreConversione"));
        int n = 0;
        for (; !user->EOF(); user->MoveNext())
            ++n;
        user->AddNew();
        user->SetField(QStringLiteral("IndiceOrdinamento"), n + 1);
        for (const char* name : {"Descrizione", "TabellaAll", "Formattazione", "Bit_Cifra", "Visualizzazione"})
            user->SetField(QString::fromLatin1(name), textField(*source, QString::fromLatin1(name)));
        user->SetField(QStringLiteral("IDWord"), idWord.toInt());
        user->SetField(QStringLiteral("MascheraBit"), mask.toInt());
        user->SetField(QStringLiteral("FattoreConversione"), factor.toDouble());
        user->SetField(QStringLiteral("AbilitaModifica"), 63);
        user->Update();
        source.reset();
        user.reset();
        transaction.commit();
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("cmdCopia_Click"), e);
        showText(376);
        return;
    }
    CalcolaEstremi(CurrentTab);
    AggNumcmdEditDatabase();
    cmdQuitUserDataForm_Click();
}

void FormLeggiDatiPLC::cmbVisual_Validate()
{
    if (!frmUserData->isHidden() && currentTableName() == kUserTable)
        markProjectChanged();
}

void FormLeggiDatiPLC::txtDescr_Change()
{
    if (!frmUserData->isHidden() && currentTableName() == kUserTable)
        markProjectChanged();
}
