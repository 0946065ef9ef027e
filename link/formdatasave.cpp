/*
 * A dialog that backs up a controller's data block: the user picks one of two memory areas, found
 * in the backup areas of the loaded database, and reads its registers into a list of address and
 * value pairs shown in the grid. That list can be written to a data file, replaced by one loaded
 * from a file, or sent back to a controller. BlockData is the state the commands share:
 * cmdLeggiPLC_Click and cmdReadFile_Click replace it and redraw the grid, while cmdSalvaFile_Click
 * and cmdSendPLC_Click use it. Transfers go through the window's own master SMRX1, which link()
 * sets up at each command from the speed and ID combos. Form_Load must run first: it fills the
 * combos, chooses the first area and sets the transmission delay.
 */
#include "link/formdatasave.h"

#include "core/modulo_db.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/formleggidatiplc.h"
#include "link/link_ui.h"
#include "link/portfailure.h"
#include "link/transmitdelay.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/flexgrid.h"
#include "platform/shell/paths.h"
#include "platform/vb/numeric.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

using Variabili_A::LangText;

namespace {

// Text numbers passed to LangText for this window's messages.
constexpr int16_t TextNothingToSave = 2260;
constexpr int16_t TextFileNotReadable = 2261;
constexpr int16_t TextOutsideModelAreas = 2262;
constexpr int16_t TextFileNotWritten = 2263;
constexpr int16_t TextAreaNotFound = 2264;
constexpr int16_t TextLine = 2265;
constexpr int16_t TextOtherModel = 2266;
constexpr int16_t TextSendStopped = 2267;
constexpr int16_t TextSendStoppedNothingWritten = 2268;

// The speeds the speed combo offers; PortSettings matches the combo's text against this same list,
// so a speed added here is offered and accepted at once.
const char* const kSpeeds[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
// Indexed by the area option (0 or 1), only to name the area in the message shown when it is not
// found.
const char* const kAreaNames[] = {"VW", "EEPROM_W"};

// The column width Form_Load sets; ClearGrid later replaces it with one taken from the grid's own
// width.
constexpr int32_t kColumnWidth = 2000;
// The grid's place in the window, in pixels at 15 twips a pixel.
constexpr int kGridWidth = 320;
constexpr int kGridHeight = 380;

// A plain OK message box, with no icon and no title.
void tell(const QString& text)
{
    dialogs::current().MsgBox(text, dialogs::vbOKOnly);
}

// Why a backup file was refused, in the interface's language.
QString refusalText(const plclink::DataFileParse& file)
{
    using plclink::DataFileFault;
    // None and Unreadable give the parser's detail as it stands; the faults that carry a value
    // format it into their text; an enum value not listed here falls through to file.reason.
    switch (file.fault) {
    case DataFileFault::None:
    case DataFileFault::Unreadable: return file.detail;
    case DataFileFault::EmptyFieldAtLineEnd: return LangText(2290);
    case DataFileFault::EmptyFieldAtComma: return LangText(2291);
    case DataFileFault::NotAWholeNumber: return LangText(2292).arg(file.detail);
    case DataFileFault::AddressOutOfRange: return LangText(2293).arg(file.detail);
    case DataFileFault::ValueOutOfRange: return LangText(2294).arg(file.detail);
    case DataFileFault::EmptyFieldAtFileEnd: return LangText(2295);
    case DataFileFault::AddressWithoutValue: return LangText(2296);
    case DataFileFault::CutShort: return LangText(2297);
    }
    return file.reason;
}

// Save passes only hide-read-only, while open adds file-must-exist; both start in the application
// folder with ARCHIVE.DF proposed.
dialogs::FileRequest dataFileRequest(int flags)
{
    dialogs::FileRequest request;
    request.title = QStringLiteral("Destination file");
    request.filter = QStringLiteral("Data File (*.df)|*.df");
    request.defaultExt = QStringLiteral("df");
    request.initDir = core::app().AppPath;
    request.fileName = QStringLiteral("ARCHIVE.DF");
    request.flags = flags;
    return request;
}

// The main window's hourglass and the commands greyed for the length of a command, given back as
// they were however it ends. A transfer greys all four: the line stays busy until it ends, and a
// command clicked meanwhile is not carried out afterwards.
class CommandGuard {
public:
    // Each button's state is recorded before greying it, so the destructor gives back what was
    // there: a Send left disabled because no area was found stays disabled afterwards.
    explicit CommandGuard(std::initializer_list<QPushButton*> buttons = {})
    {
        for (QPushButton* b : buttons) {
            greyed_.emplace_back(b, b->isEnabled());
            b->setEnabled(false);
        }
        plclink::linkUi().showHourglass(true);
    }
    // Runs at the end of the guard's scope, before any message the command shows, so the box never
    // appears over greyed commands.
    ~CommandGuard()
    {
        plclink::linkUi().showHourglass(false);
        for (const auto& [button, enabled] : greyed_)
            button->setEnabled(enabled);
    }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;

private:
    std::vector<std::pair<QPushButton*, bool>> greyed_;
};

} // namespace

// Only builds the widgets; the grid's header, the combos' items and the port settings are set in
// Form_Load.
FormDataSave::FormDataSave()
{
    setObjectName(QStringLiteral("FormDataSave"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    MSFlexGrid_princ = new grid::FlexGrid(this);
    MSFlexGrid_princ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MSFlexGrid_princ->setFixedSize(kGridWidth, kGridHeight);

    Frame1 = new QGroupBox(QStringLiteral("Read area"), this);
    Option1[0] = new QRadioButton(QStringLiteral("Block V"), Frame1);
    Option1[1] = new QRadioButton(QStringLiteral("Block EEPROM"), Frame1);
    auto* areaBox = new QVBoxLayout(Frame1);
    // Each option passes its own index, 0 for block V and 1 for EEPROM, to Option1_Click.
    for (int i = 0; i < 2; ++i) {
        areaBox->addWidget(Option1[size_t(i)]);
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }

    Frame2 = new QGroupBox(this);
    cmdLeggiPLC = new QPushButton(QStringLiteral("Read PLC"), Frame2);
    cmdSendPLC = new QPushButton(QStringLiteral("Send to PLC"), Frame2);
    cmdSalvaFile = new QPushButton(QStringLiteral("Save File"), Frame2);
    cmdReadFile = new QPushButton(QStringLiteral("Read File"), Frame2);
    auto* commandBox = new QVBoxLayout(Frame2);
    for (QPushButton* b : {cmdLeggiPLC, cmdSendPLC, cmdSalvaFile, cmdReadFile}) {
        // No command becomes the dialog's default button, so Enter presses none of them.
        b->setAutoDefault(false);
        commandBox->addWidget(b);
    }
    connect(cmdLeggiPLC, &QPushButton::clicked, this, &FormDataSave::cmdLeggiPLC_Click);
    connect(cmdSendPLC, &QPushButton::clicked, this, &FormDataSave::cmdSendPLC_Click);
    connect(cmdSalvaFile, &QPushButton::clicked, this, &FormDataSave::cmdSalvaFile_Click);
    connect(cmdReadFile, &QPushButton::clicked, this, &FormDataSave::cmdReadFile_Click);

    Frame3 = new QGroupBox(QStringLiteral("Com setting"), this);
    ComboSpeed = new QComboBox(Frame3);
    ComboID = new QComboBox(Frame3);
    auto* comBox = new QGridLayout(Frame3);
    comBox->addWidget(new QLabel(QStringLiteral("Baudrate :"), Frame3), 0, 0);
    comBox->addWidget(ComboSpeed, 0, 1);
    comBox->addWidget(new QLabel(QStringLiteral("ID PLC :"), Frame3), 1, 0);
    comBox->addWidget(ComboID, 1, 1);

    lblAvvertimenti = new QLabel(this);
    lblAvvertimenti->setWordWrap(true);

    // Hidden fields that carry the chosen area's start and word count (set by Option1_Click) and
    // the block length; cmdLeggiPLC_Click reads all three back with toInt.
    txtAddInizio = new QLineEdit(this);
    txtNumeroWord = new QLineEdit(this);
    txtBlockLen = new QLineEdit(QString::number(plclink::kBackupBlockLength), this);
    for (QLineEdit* hidden : {txtAddInizio, txtNumeroWord, txtBlockLen})
        hidden->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(Frame1);
    side->addWidget(Frame2);
    side->addWidget(Frame3);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(MSFlexGrid_princ);
    top->addLayout(side);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(lblAvvertimenti);
    // The window takes the layout's size, and the warning label's fixed width decides where its
    // text wraps.
    all->setSizeConstraint(QLayout::SetFixedSize);
    lblAvvertimenti->setFixedWidth(kGridWidth + 200);
}

// Leaves the grid with its header row only, chooses area 0, and selects 19200 bps and ID 1.
void FormDataSave::Form_Load()
{
    MSFlexGrid_princ->setCols(2);
    MSFlexGrid_princ->setRows(1);
    MSFlexGrid_princ->setTextMatrix(0, 0, QStringLiteral("Address MODBUS"));
    MSFlexGrid_princ->setTextMatrix(0, 1, QStringLiteral("WORD MODBUS"));
    MSFlexGrid_princ->setColWidth(0, kColumnWidth);
    MSFlexGrid_princ->setColWidth(1, kColumnWidth);

    Option1[0]->setChecked(true);
    // setChecked does not emit clicked, so the area's reading and the enabling of the commands are
    // called here directly.
    Option1_Click(0);

    ComboSpeed->clear();
    for (const char* speed : kSpeeds)
        ComboSpeed->addItem(QLatin1String(speed) + QStringLiteral(" bps"));
    ComboSpeed->setCurrentText(QStringLiteral("19200 bps"));
    ComboID->clear();
    // IDs 0 to 255; SlaveAddress parses the number back out of this text.
    for (int id = 0; id <= 255; ++id)
        ComboID->addItem(QStringLiteral("ID-%1").arg(id));
    ComboID->setCurrentText(QStringLiteral("ID-1"));

    lblAvvertimenti->setText(QStringList{LangText(743), LangText(744), LangText(745), LangText(746)}.join(QLatin1Char(' ')));

    SMRX1.setCommPort(core::settings().ComPortNumber);
    SMRX1.setSettings(QStringLiteral("19200,N,8,1"));
    // Kept in the member that link() passes to every transfer.
    RITARDOTRASMISSIONE = plclink::transmissionDelayCounts();
}

void FormDataSave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the first show only; a later show keeps the place the user moved it to.
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void FormDataSave::Option1_Click(int Index)
{
    // Any index other than 1 is taken as 0.
    const int i = Index == 1 ? 1 : 0;
    const FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance();
    const QString database = tables ? tables->NomeDatabase : QString();
    // The areas are read again at each click from the database's include file; with no
    // FormLeggiDatiPLC loaded, or no database name, no file is read and the areas are
    // default-built.
    areas_ = database.isEmpty() ? plclink::BackupAreas{} : plclink::readBackupAreas(core::fileIncPath(database));
    chosenArea_ = areas_.area(i);
    // A found area fills the hidden fields; otherwise the message names the database, the area and
    // any read error, and enableTransfers greys read and send.
    if (chosenArea_) {
        txtAddInizio->setText(QString::number(chosenArea_->start));
        txtNumeroWord->setText(QString::number(chosenArea_->count));
    } else {
        QString detail = database + QStringLiteral(": ") + QLatin1String(kAreaNames[i]);
        if (!areas_.error.isEmpty())
            detail += QStringLiteral(" (") + areas_.error + QLatin1Char(')');
        tell(LangText(TextAreaNotFound) + QStringLiteral("\r\n") + detail);
    }
    enableTransfers();
}

// Only the two transfers depend on an area; saving and loading a file stay available.
void FormDataSave::enableTransfers()
{
    cmdLeggiPLC->setEnabled(chosenArea_.has_value());
    cmdSendPLC->setEnabled(chosenArea_.has_value());
}

// Turns a combo text such as "9600 bps" into "9600,N,8,1"; a text not in the list gives an empty
// string.
QString FormDataSave::PortSettings(const QString& speedText)
{
    for (const char* speed : kSpeeds)
        if (speedText == QLatin1String(speed) + QStringLiteral(" bps"))
            return QLatin1String(speed) + QStringLiteral(",N,8,1");
    return {};
}

QString FormDataSave::PortSettings() const
{
    return PortSettings(ComboSpeed->currentText());
}

int16_t FormDataSave::SlaveAddress() const
{
    // mid(3) skips "ID-", so "ID-17" gives 17; anything outside 0 to 255 is clamped to the nearest
    // end.
    const double n = vb::Val(ComboID->currentText().mid(3));
    return int16_t(std::clamp(n, 0.0, 255.0));
}

// Port and speed are applied again at each command, so a changed combo or COM port takes effect
// without reloading the window.
plclink::BackupLink FormDataSave::link()
{
    SMRX1.setCommPort(core::settings().ComPortNumber);
    SMRX1.setSettings(PortSettings());
    return plclink::BackupLink{SMRX1, SlaveAddress(), core::settings().PlcReplyDelayMs, RITARDOTRASMISSIONE};
}

void FormDataSave::cmdLeggiPLC_Click()
{
    // A click without an area does nothing.
    if (!chosenArea_)
        return;
    // Its reply delay is written before the reads: a failure after it says what the record holds.
    const comm::CommandScope command;
    // Declared outside the guard's scope so its error text and master result still hold for the
    // message after the guard has ended.
    plclink::BlockRead read;
    {
        CommandGuard busy{cmdLeggiPLC, cmdSendPLC, cmdSalvaFile, cmdReadFile};
        read = plclink::ReadBlocks(link(), int16_t(txtAddInizio->text().toInt()), int16_t(txtNumeroWord->text().toInt()),
                                   int16_t(txtBlockLen->text().toInt()));
        ReadFailed = read.failed;
        BlockData = std::move(read.pairs);
        ClearGrid();
        // A failed read still replaces BlockData with whatever pairs it returned, but the grid
        // shows only its header.
        if (!ReadFailed)
            FillGrid(int(BlockData.size()));
    }
    if (ReadFailed)
        tell(plclink::commandFailureText(
            0, plclink::lastFailureMessage(QStringLiteral("Backup read"), read.errorText, read.masterResult)));
}

void FormDataSave::cmdSendPLC_Click()
{
    // An empty block sends nothing, not even the reply delay.
    if (BlockData.empty()) {
        tell(LangText(TextNothingToSave));
        return;
    }
    // A file of another model would write into registers that are no memory of this one.
    if (const std::optional<plclink::DataPair> outside = plclink::pairOutsideAreas(BlockData, areas_)) {
        // Shown as unsigned 16 bits, so a register stored as -25535 reads 40001.
        tell(LangText(TextOutsideModelAreas) + QStringLiteral("\r\n") + QString::number(uint16_t(outside->address)));
        return;
    }
    // Only into a controller of the project's model: another one's memory lies elsewhere.
    const int32_t model = core::project().IdPlc;
    const comm::CommandScope command;
    plclink::BlockRestore sent;
    {
        CommandGuard busy{cmdLeggiPLC, cmdSendPLC, cmdSalvaFile, cmdReadFile};
        sent = plclink::RestoreBlocks(link(), BlockData, model);
    }
    // The last exchange failure is consulted only when RestoreBlocks reported one; otherwise the
    // send counts as not failed and the cause stays NoAnswer.
    const std::optional<comm::ExchangeFailure> last = sent.failed ? comm::exchange::lastFailure() : std::nullopt;
    const bool failed = last.has_value();
    const comm::LinkFailure cause = failed ? last->cause : comm::LinkFailure::NoAnswer;
    // Every acknowledged write counts, the reply delay written before the runs included: it is
    // one of the registers the send wrote. The run that failed had gone out: the controller may
    // have written it, whatever it answered.
    const int acknowledged = comm::commandwrites::current().acknowledged;
    // The total is the file's pairs plus one for the reply delay written first: 50 pairs give 51
    // registers.
    const comm::TransferReach reach{acknowledged, qint64(BlockData.size()) + 1, true};
    // The branches go in order: refused for another model, a run out whose write may hold, a link
    // failure other than no answer, and any other failure; a send that did not fail says nothing.
    if (sent.otherModel) {
        tell(LangText(TextOtherModel).arg(*sent.otherModel).arg(model));
    } else if (failed && sent.runSent && plclink::writeMayHaveBeenCarriedOut(cause)) {
        plclink::logMasterWords(QStringLiteral("Backup send"), sent.errorText);
        const bool lost = cause == comm::LinkFailure::LineLost;
        tell(comm::reachText(LangText(lost ? plclink::kTextRegistersBrokenOff : plclink::kTextRegistersSendUnanswered),
                             reach, LangText(plclink::kTextRunInFlight)));
    } else if (failed && cause != comm::LinkFailure::NoAnswer) {
        // A port that did not open, or a line lost before the first run, wrote nothing of the file;
        // the reply delay before it may have been written.
        tell(plclink::commandFailureText(0, plclink::linkFailureMessage(cause, std::nullopt,
                                                                         plclink::kTextRegistersBrokenOff)));
    } else if (sent.failed) {
        // The failure's own text, used in both messages below.
        const QString why = plclink::lastFailureMessage(QStringLiteral("Backup send"), sent.errorText, sent.masterResult);
        // How far it got: the registers up to there hold the file's values, the rest their own.
        // Before its first run the record tells what went out: the reply delay it writes first
        // may be held, so "no register written" stands only where nothing went out at all.
        if (sent.written > 0)
            tell(why + QStringLiteral("\r\n") + LangText(TextSendStopped).arg(acknowledged).arg(uint16_t(sent.lastAddress)));
        else
            tell(plclink::commandFailureText(0, why + QStringLiteral("\r\n") + LangText(TextSendStoppedNothingWritten), why));
    }
}

// Writes the pairs as they are in memory, whether they came from the controller or from a file.
void FormDataSave::cmdSalvaFile_Click()
{
    if (BlockData.empty()) {
        tell(LangText(TextNothingToSave));
        return;
    }
    const std::optional<QString> chosen = dialogs::current().ShowSave(dataFileRequest(dialogs::cdlOFNHideReadOnly));
    if (!chosen)
        return;
    QString reason;
    bool written = false;
    {
        // No buttons are greyed here; only the hourglass shows while the file is written.
        CommandGuard busy;
        written = plclink::writeDataFile(shell::resolvePath(*chosen), BlockData, &reason);
    }
    if (!written)
        tell(LangText(TextFileNotWritten) + QStringLiteral("\r\n") + reason);
}

void FormDataSave::cmdReadFile_Click()
{
    const std::optional<QString> chosen =
        dialogs::current().ShowOpen(dataFileRequest(dialogs::cdlOFNHideReadOnly | dialogs::cdlOFNFileMustExist));
    if (!chosen)
        return;
    plclink::DataFileParse file;
    {
        CommandGuard busy;
        file = plclink::readDataFile(shell::resolvePath(*chosen));
        // A refused file replaces the block too: "nothing loaded" leaves nothing for a Send.
        BlockData = std::move(file.pairs);
        // The grid is redrawn even for a refused file, so it shows exactly the pairs that Send or
        // Save would use.
        ClearGrid();
        FillGrid(int(BlockData.size()));
    }
    // The line prefix appears only when the parser gave a line above 0.
    if (!file.ok) {
        QString where = file.line > 0 ? LangText(TextLine) + QLatin1Char(' ') + QString::number(file.line) + QStringLiteral(": ") : QString();
        tell(LangText(TextFileNotReadable) + QStringLiteral("\r\n") + where + refusalText(file));
    }
}

// Leaves the header row only, and each column gets half of the grid's Width() less 200: a Width()
// of 4800 gives 2200.
void FormDataSave::ClearGrid()
{
    MSFlexGrid_princ->setRows(1);
    const int32_t column = MSFlexGrid_princ->Width() / 2 - 200;
    MSFlexGrid_princ->setColWidth(0, column);
    MSFlexGrid_princ->setColWidth(1, column);
}

void FormDataSave::FillGrid(int count)
{
    // The count is capped at BlockData's size, so a larger argument never reads past the list.
    const int n = std::min<int>(count, int(BlockData.size()));
    MSFlexGrid_princ->setRows(1 + n);
    for (int i = 0; i < n; ++i) {
        MSFlexGrid_princ->setTextMatrix(1 + i, 0, QString::number(BlockData[size_t(i)].address));
        MSFlexGrid_princ->setTextMatrix(1 + i, 1, QString::number(BlockData[size_t(i)].value));
    }
}
