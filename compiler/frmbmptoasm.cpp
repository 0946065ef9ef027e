/*
 * Loads a bitmap, passes it through Mod_Bitmap::ConvertBitmap into a work copy, shows it on a
 * 320×240 panel, and turns it into an assembler table that is written to a file and copied to the
 * clipboard. Form_Load sets the texts and leaves conversion disabled. MenuFileLoad_Click checks
 * the palette and asks for a file. convertIntoWorkCopy and showWorkCopy then replace the work copy
 * and fill the labels and the shared Modulo_BmpToAsm::state(): the .s20 path, the table name and
 * the picture size. ConvertiFile_Click reads that state back, writes both table forms and keeps
 * the smaller one.
 */
#include "compiler/frmbmptoasm.h"

#include "compiler/mod_bitmap.h"
#include "compiler/modulo_bmptoasm.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {

// Panel size in pixels; the screen widget and its frame are fixed to it, and the window's minimum
// widths are derived from the width.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
// The frame's distance from the top of the window: 100 twips.
constexpr int kFrameTop = 7;

// Joins message lines and the lines of the clipboard entry.
const QString kCrLf = QStringLiteral("\r\n");

// Value labels are filled through setValue, so the tooltip always carries the same text as the
// label.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the window; the tooltip shows it whole.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    return label;
}

void setValue(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

// "c:\...\name.bmp" style for the labels: the user's own path.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Text 2103, then on a new line the error's source path with native separators, a colon and the
// error's description.
QString failureText(const vb::Error& e)
{
    return Variabili_A::LangText(2103) + kCrLf + shown(e.source()) + QStringLiteral(": ") + e.description();
}

// The window's own hourglass, given back however the command ends.
class Hourglass {
public:
    // The destructor restores the cursor, so a return from the catch block in ConvertiFile_Click
    // also clears the hourglass.
    explicit Hourglass(QWidget* w)
        : w_(w)
    {
        w_->setCursor(Qt::WaitCursor);
    }
    ~Hourglass() { w_->unsetCursor(); }

private:
    QWidget* w_;
};

} // namespace

// Builds the widgets only; the language texts, the button caption and the disabled convert state
// come from Form_Load.
FrmBmpToAsm::FrmBmpToAsm()
{
    setObjectName(QStringLiteral("FrmBmpToAsm"));
    setWindowTitle(QStringLiteral("BmpToAsm - 8 bit"));

    MenuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuFileLoad = MenuFile->addAction(QStringLiteral("&Load"));
    MenuFileLoad->setObjectName(QStringLiteral("MenuFileLoad"));
    MenuFileLoad->setShortcut(QKeySequence::Open);
    MenuConvertiFile = MenuFile->addAction(QStringLiteral("&Convert"));
    MenuConvertiFile->setObjectName(QStringLiteral("MenuConvertiFile"));
    connect(MenuFileLoad, &QAction::triggered, this, &FrmBmpToAsm::MenuFileLoad_Click);
    connect(MenuConvertiFile, &QAction::triggered, this, &FrmBmpToAsm::MenuConvertiFile_Click);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(12, kFrameTop, 12, 8);

    // The panel's screen with the picture over its top-left corner.
    auto* screen = new QWidget(central);
    screen->setFixedSize(kScreenWidth, kScreenHeight);
    ImageSize = new QFrame(screen);
    ImageSize->setObjectName(QStringLiteral("ImageSize"));
    ImageSize->setFrameStyle(QFrame::Box | QFrame::Plain);
    ImageSize->setGeometry(0, 0, kScreenWidth, kScreenHeight);
    ImageSize->setAutoFillBackground(true);
    QPalette back = ImageSize->palette();
    back.setColor(QPalette::Window, Qt::white);
    ImageSize->setPalette(back);
    Figura = new QLabel(screen);
    Figura->setObjectName(QStringLiteral("Figura"));
    Figura->setFrameStyle(QFrame::NoFrame);
    Figura->setContentsMargins(0, 0, 0, 0);
    // The picture label sits on the frame's top-left corner and stays hidden until showWorkCopy
    // gives it a pixmap and raises it above the frame.
    Figura->move(ImageSize->pos());
    Figura->hide();
    layout->addWidget(screen, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Puts the caption in column 0 and the value in stretching column 1, then moves to the next
    // row; it returns the value label so the member can be assigned in the same line.
    auto add = [&](const char* caption, QLabel* value) {
        grid->addWidget(new QLabel(QLatin1String(caption), central), row, 0);
        grid->addWidget(value, row++, 1);
        return value;
    };
    NomeFile = add("Bitmap:", valueLabel(central, "NomeFile"));
    NomeFileAsm = add("File .s20:", valueLabel(central, "NomeFileAsm"));
    NomeTabella = add("Table:", valueLabel(central, "NomeTabella"));
    PixelX = add("Pixel X:", valueLabel(central, "PixelX"));
    PixelY = add("Pixel Y:", valueLabel(central, "PixelY"));
    layout->addSpacing(6);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    ConvertiFile = new QPushButton(central);
    ConvertiFile->setObjectName(QStringLiteral("ConvertiFile"));
    connect(ConvertiFile, &QPushButton::clicked, this, &FrmBmpToAsm::ConvertiFile_Click);
    LblResult = new QLabel(central);
    LblResult->setObjectName(QStringLiteral("LblResult"));
    bottom->addWidget(ConvertiFile);
    bottom->addSpacing(12);
    bottom->addWidget(LblResult, 1);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    setMinimumWidth(kScreenWidth + 80);
}

void FrmBmpToAsm::Form_Load()
{
    Mod_Bitmap::LoadControllerPalette();
    setWindowTitle(Variabili_A::LangText(845));
    ConvertiFile->setText(Variabili_A::LangText(844));
    setValue(NomeFile, QString());
    setValue(NomeFileAsm, QString());
    setValue(NomeTabella, QString());
    setConvertEnabled(false);
    Modulo_BmpToAsm::BuildValueTexts();
    // When the palette is missing, only the status line reports it, with text 2101 and the palette
    // path; MenuFileLoad_Click tries to load it again.
    if (!Mod_Bitmap::state().PaletteLoaded)
        setStatusText(Variabili_A::LangText(2101) + QLatin1Char(' ') + shown(Mod_Bitmap::PalettePath()));

    // At least 480 pixels wide (320 + 160), centred on the primary screen when there is one.
    resize(sizeHint().expandedTo(QSize(kScreenWidth + 160, 0)));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

QString FrmBmpToAsm::StatusText() const { return statusBar()->currentMessage(); }

// An empty text clears the message instead of showing a blank one.
void FrmBmpToAsm::setStatusText(const QString& text)
{
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

// The button and the menu entry are always enabled or disabled together.
void FrmBmpToAsm::setConvertEnabled(bool enabled)
{
    ConvertiFile->setEnabled(enabled);
    MenuConvertiFile->setEnabled(enabled);
}

void FrmBmpToAsm::MenuFileLoad_Click()
{
    setStatusText(QString());
    // Without the palette no picture can be reduced; the file may have come back since.
    if (!Mod_Bitmap::state().PaletteLoaded && !Mod_Bitmap::LoadControllerPalette()) {
        setStatusText(Variabili_A::LangText(2101) + QLatin1Char(' ') + shown(Mod_Bitmap::PalettePath()));
        dialogs::current().Beep();
        return;
    }
    // The first load opens in the default bitmap folder; InitDir is then set to the last chosen
    // file, and later dialogs start from there.
    if (!OpenBmpToAsm) {
        InitDir = shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Bitmap\\"));
        OpenBmpToAsm = true;
    }
    dialogs::FileRequest request;
    request.filter = QStringLiteral("File Bitmap (*.bmp)|*.bmp");
    request.filterIndex = 1;
    request.title = QStringLiteral("Carica file bitmap");
    request.initDir = InitDir;
    const std::optional<QString> chosen = dialogs::current().ShowOpen(request);
    if (!chosen)
        return;
    // A chosen path that is not a regular file only beeps.
    if (!QFileInfo(*chosen).isFile()) {
        dialogs::current().Beep();
        return;
    }
    InitDir = *chosen;

    // A raised vb::Error shows a critical box, and false shows texts 850 and 851 under title 849.
    // In both cases the labels and the shared state keep their previous values.
    bool converted = false;
    try {
        converted = convertIntoWorkCopy(*chosen);
    } catch (const vb::Error& e) {
        dialogs::current().MsgBox(failureText(e), dialogs::vbOKOnly | dialogs::vbCritical, Variabili_A::LangText(845));
        return;
    }
    if (!converted) {
        dialogs::current().MsgBox(Variabili_A::LangText(850) + kCrLf + Variabili_A::LangText(851), dialogs::vbOKOnly,
                                  Variabili_A::LangText(849));
        return;
    }
    showWorkCopy(*chosen);
}

// The chosen file is copied and converted in a temporary file in the work copy's folder. The work
// copy is replaced only when the conversion succeeds and Qt can read the result, so a failed
// picture leaves the previous one in place. QTemporaryFile is only used to get a unique name: it
// is closed and then written by name.
bool FrmBmpToAsm::convertIntoWorkCopy(const QString& chosen)
{
    const QString workCopy = Modulo_BmpToAsm::WorkCopyPath();
    const QByteArray picture = vb::readWholeFile(chosen);
    QTemporaryFile scratch(QFileInfo(workCopy).absolutePath() + QStringLiteral("/Bitmap-XXXXXX.bmp"));
    if (!scratch.open())
        vb::raise(vb::ErrPathFileAccess, workCopy, scratch.errorString());
    scratch.close();
    vb::writeFileAtomically(scratch.fileName(), picture);
    // The window shows and measures the work copy through Qt's reader: a picture it cannot read
    // would leave nothing to show and no size to convert.
    if (!Mod_Bitmap::ConvertBitmap(scratch.fileName()) || QImage(scratch.fileName()).isNull())
        return false;
    vb::writeFileAtomically(workCopy, vb::readWholeFile(scratch.fileName()));
    return true;
}

void FrmBmpToAsm::showWorkCopy(const QString& chosen)
{
    const QImage image(Modulo_BmpToAsm::WorkCopyPath());
    const QFileInfo file(chosen);
    Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
    setValue(NomeFile, shown(file.absoluteFilePath()));
    // The .s20 file is always named CodBitmap.s20 and sits in the chosen bitmap's folder.
    s.AsmFilePath = QDir(file.absolutePath()).filePath(QStringLiteral("CodBitmap.s20"));
    setValue(NomeFileAsm, shown(s.AsmFilePath));
    // The table name is the file name minus its last four characters, e.g. "logo.bmp" gives
    // "logo".
    s.TableName = file.fileName().left(file.fileName().size() - 4);
    setValue(NomeTabella, s.TableName);
    setWindowTitle(file.fileName());
    setConvertEnabled(true);

    Figura->setPixmap(QPixmap::fromImage(image));
    Figura->resize(image.size());
    Figura->move(ImageSize->pos());
    Figura->show();
    Figura->raise();
    // The table writers read the picture size from the shared state, as 16-bit values.
    s.PictureWidth = int16_t(image.width());
    s.PictureHeight = int16_t(image.height());
    setValue(PixelX, QString::number(image.width()));
    setValue(PixelY, QString::number(image.height()));
    LblResult->setText(QStringLiteral("N° bytes  ="));
}

void FrmBmpToAsm::MenuConvertiFile_Click() { ConvertiFile_Click(); }

void FrmBmpToAsm::ConvertiFile_Click()
{
    setStatusText(QString());
    activateWindow();
    setFocus();
    // NomeFile holds the path as shown; the file system takes it back as it is.
    if (!QFileInfo::exists(QDir::fromNativeSeparators(NomeFile->text())))
        return;
    const Modulo_BmpToAsm::AsmState& s = Modulo_BmpToAsm::state();
    // The table name becomes a label in the output, so a name that fails IsAssemblerLabel stops
    // the conversion and is shown with text 2102.
    if (!Modulo_BmpToAsm::IsAssemblerLabel(s.TableName)) {
        dialogs::current().MsgBox(Variabili_A::LangText(2102) + kCrLf + s.TableName,
                                  dialogs::vbOKOnly | dialogs::vbExclamation, Variabili_A::LangText(845));
        return;
    }

    // WriteRawTable and WriteRunLengthTable leave their tables in these two files; both files are
    // deleted afterwards, on success and on failure.
    const QString raw = s.AsmFilePath + QStringLiteral("_0");
    const QString runLength = s.AsmFilePath + QStringLiteral("_1");
    QByteArray table;
    int32_t size = 0;
    {
        Hourglass busy(this);
        try {
            const int32_t b = Modulo_BmpToAsm::WriteRawTable();
            const int32_t c = Modulo_BmpToAsm::WriteRunLengthTable();
            // The smaller form wins, and a tie keeps the raw table: with b = 1200 and c = 900, the
            // run-length file is copied to the .s20 path and the size is 900.
            size = c < b ? c : b;
            table = vb::readWholeFile(c < b ? runLength : raw);
            vb::writeFileAtomically(s.AsmFilePath, table);
        } catch (const vb::Error& e) {
            QFile::remove(raw);
            QFile::remove(runLength);
            dialogs::current().MsgBox(failureText(e), dialogs::vbOKOnly | dialogs::vbCritical, Variabili_A::LangText(845));
            return;
        }
        QFile::remove(raw);
        QFile::remove(runLength);
    }
    // Set after the busy scope has ended, so the cursor is already restored.
    LblResult->setText(QStringLiteral("N° bytes = ") + QString::number(size));

    // For the table "logo" the entry is "ListImagelogo:", CR LF, two tabs, "DC.L", a tab, "logo",
    // CR LF. The table file's bytes follow it, decoded from code page 1252.
    const QString entry = QStringLiteral("ListImage") + s.TableName + QStringLiteral(":") + kCrLf + QStringLiteral("\t\tDC.L\t")
                          + s.TableName + kCrLf;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(entry + vb::fromCp1252(table));
    // Text 852 is shown only after the clipboard holds the entry and the table.
    setStatusText(Variabili_A::LangText(852));
}
