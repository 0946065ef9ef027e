/*
 * Builds the downloader's main window and drives its three user paths: opening an exported file,
 * searching for the controller, and the manual upgrade after a failed search. ElaboraFile
 * processes the chosen file into images and copies the outcome into the shared Modulo1 state that
 * the loader window later reads. TastoScaricaFile_Click searches the ports and the device and
 * opens the loader when the device is found; otherwise it shows the serial frame for a manual try.
 * The processing_ and searching_ flags keep handlers from starting again while events are
 * processed, and Hourglass counts nested busy spans for the cursor.
 */
#include "quentor/formmain.h"

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/translations.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"
#include "quentor/fileprocessing.h"
#include "quentor/formloadh8s2134af.h"
#include "quentor/icons.h"
#include "quentor/modulo1.h"
#include "quentor/texts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <QTranslator>

namespace quentor {

// The hourglass while the window works; the normal pointer again on every way out.
class Hourglass {
public:
    explicit Hourglass(FormMain& form)
        : form_(form)
    {
        // Counts nested spans in hourglass_, so only the outermost sets the wait cursor and only
        // its end restores the pointer; e.g. two nested spans go 0, 1, 2, 1, 0, with the cursor
        // changed at the first and last step.
        if (form_.hourglass_++ == 0)
            form_.setCursor(Qt::WaitCursor);
    }
    ~Hourglass()
    {
        if (--form_.hourglass_ == 0)
            form_.unsetCursor();
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    FormMain& form_;
};

namespace {

// The window's frame and caption around its inner area, in twips, as a single border has them.
constexpr int32_t kFrameWidth = 120;
constexpr int32_t kFrameHeight = 510;
// Outer sizes in twips; e.g. 6600 less 510 gives an inner 6090, enough for the serial frame that
// ends at 5895, while 5200 less 510 gives 4690, which cuts off just below 4680, where that frame
// starts.
constexpr int32_t kStartWidth = 8865;
constexpr int32_t kStartHeight = 5200;
constexpr int32_t kSearchFailedHeight = 6600;

// What the program was started with and what opens the loader, until the next reset.
struct StartAndLoader {
    QString commandLine;
    FormMain::LoaderOpener loaderOpener;
};

// The command line and the opener share one program-wide record.
QString& commandLine()
{
    return vb::programWide<StartAndLoader>().commandLine;
}

FormMain::LoaderOpener& loaderOpener()
{
    return vb::programWide<StartAndLoader>().loaderOpener;
}

// Creates the widget wrapped in forms::Placed, passing the extra arguments before the parent, then
// places it in twips.
template <class W, class... Args>
forms::Placed<W>* placed(QWidget* parent, int32_t left, int32_t top, int32_t width, int32_t height, Args&&... args)
{
    auto* w = new forms::Placed<W>(std::forward<Args>(args)..., parent);
    w->Move(left, top, width, height);
    return w;
}

// For widget classes that take only a parent and have their own Move.
template <class W>
W* placedAs(QWidget* parent, int32_t left, int32_t top, int32_t width, int32_t height)
{
    auto* w = new W(parent);
    w->Move(left, top, width, height);
    return w;
}

// Two beeps, and no message, mark a file that cannot be opened.
void beepTwice()
{
    dialogs::current().Beep();
    dialogs::current().Beep();
}

// Joins the texts with CR LF, the line break the message boxes are given throughout.
QString lines(std::initializer_list<Text> texts)
{
    QStringList out;
    for (Text t : texts)
        out << text(t);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

// Emits clicked after the label's own handling, on the press rather than on release.
void PictureBox::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    emit clicked();
}

void IconButton::setCaption(const QString& caption)
{
    caption_ = caption;
    // The accessible name uses the caption with its whitespace runs folded to single spaces.
    setAccessibleName(caption.simplified());
    update();
}

// Draws the button frame from the style without its text or icon, then a 32-pixel icon centred at
// the top of the area inset by 6 pixels, and the caption word-wrapped below it; a disabled button
// uses the disabled icon mode and text colour.
void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    const QRect inner = rect().adjusted(6, 6, -6, -6);
    const QSize iconSize(32, 32);
    const QRect iconRect(inner.center().x() - iconSize.width() / 2, inner.top(), iconSize.width(), iconSize.height());
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&p, iconRect, Qt::AlignCenter, mode);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(inner.adjusted(0, iconSize.height() + 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               caption_.simplified());
}

void LockableCombo::setLocked(bool locked)
{
    locked_ = locked;
    // Locking only blocks the popup, keys and wheel; the line edit is read-only whether locked or
    // not.
    if (QLineEdit* edit = lineEdit())
        edit->setReadOnly(true); // the lists are chosen from, never typed into
}

void LockableCombo::showPopup()
{
    if (!locked_)
        QComboBox::showPopup();
}

void LockableCombo::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab still pass, so focus can move through a locked combo.
    if (locked_ && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LockableCombo::wheelEvent(QWheelEvent* event)
{
    if (locked_)
        return;
    QComboBox::wheelEvent(event);
}

void FormMain::setCommandLine(const QString& text)
{
    commandLine() = text;
}

void FormMain::setLoaderOpener(LoaderOpener opener)
{
    loaderOpener() = std::move(opener);
}

FormMain::FormMain()
{
    setWindowIcon(QIcon(icons::window()));
    // A fixed-size window with caption, close and minimise buttons but no maximise.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);

    const std::array<QPixmap, 2> flags{icons::britishFlag(), icons::italianFlag()};
    // Index 0 is the English option and 1 the Italian one, the same index DownloaderLanguage
    // takes.
    const std::array<int32_t, 2> flagLeft{3600, 5040};
    const std::array<int32_t, 2> optionLeft{3240, 4680};
    for (int i = 0; i < 2; ++i) {
        Flag[i] = placedAs<PictureBox>(this, flagLeft[i], 120, 480, 480);
        Flag[i]->setPixmap(flags[i]);
        Flag[i]->setAlignment(Qt::AlignCenter);
        Flag[i]->setCursor(Qt::PointingHandCursor);
        // i is captured by value, so each picture and option reports its own index.
        connect(Flag[i], &PictureBox::clicked, this, [this, i] { Flag_Click(i); });
        OptionLingua[i] = placed<QRadioButton>(this, optionLeft[i], 240, 255, 255);
        OptionLingua[i]->setAccessibleName(i == 0 ? QStringLiteral("English") : QStringLiteral("Italiano"));
        connect(OptionLingua[i], &QRadioButton::clicked, this, [this, i] { OptionLingua_Click(i); });
    }

    TastoApriFile = placedAs<IconButton>(this, 2880, 840, 2895, 1095);
    TastoApriFile->setIcon(QIcon(icons::openFile()));
    connect(TastoApriFile, &QPushButton::clicked, this, &FormMain::TastoApriFile_Click);

    FrameFile = placed<QGroupBox>(this, 240, 2160, 8295, 855, QStringLiteral("File"));
    FrameFile->setEnabled(false);
    NomeFile = placed<QLabel>(FrameFile, 120, 360, 7995, 435);
    NomeFile->setStyleSheet(QStringLiteral("color: red"));
    NomeFile->setEnabled(false);
    const QStringList modes = loadModeNames();
    QFont courier(QStringLiteral("Courier New"), 9, QFont::Bold);
    for (int n = 0; n < modes.size(); ++n) {
        // Modes 0 to 8 go in the left column and the rest in the right, from the first row again;
        // e.g. mode 10 sits at left 3960, top 960 + 300 × 1 = 1260.
        const bool left = n <= 8;
        auto* option = placed<QRadioButton>(FrameFile, left ? 120 : 3960, 960 + 300 * (left ? n : n - 9), 3800, 255,
                                            modes[n]);
        option->setFont(courier);
        option->setFocusPolicy(Qt::NoFocus); // below the frame's edge: never seen, never reached
        OptionLoad.push_back(option);
    }

    FrameDispositivo = placed<QGroupBox>(this, 240, 3240, 5295, 1215);
    FrameDispositivo->setEnabled(false);
    ComboPLC = placedAs<LockableCombo>(FrameDispositivo, 240, 480, 4335, 315);
    ComboPLC->setEditable(true);
    ComboPLC->addItems(deviceEntries());
    ComboPLC->setLocked(false);
    ComboPLC->setCurrentIndex(-1);
    ComboPLC->setEditText(QStringLiteral("dispositivo selezionato"));
    ComboPLC->setEnabled(false);

    TastoScaricaFile = placedAs<IconButton>(this, 5640, 3360, 2895, 1095);
    TastoScaricaFile->setIcon(QIcon(icons::download()));
    TastoScaricaFile->setEnabled(false);
    connect(TastoScaricaFile, &QPushButton::clicked, this, &FormMain::TastoScaricaFile_Click);

    FrameSeriale = placed<QGroupBox>(this, 240, 4680, 5295, 1215);
    FrameSeriale->hide();
    QFont bold = font();
    bold.setBold(true);
    LabelCom = placed<QLabel>(FrameSeriale, 240, 360, 1455, 255);
    LabelCom->setFont(bold);
    ComboCom = placedAs<LockableCombo>(FrameSeriale, 240, 600, 2295, 315);
    ComboCom->setEditable(true);
    ComboCom->setLocked(false);
    ComboCom->setEditText(QStringLiteral("Combo1"));
    // currentIndexChanged also fires when the list is cleared (index -1) or filled by code, so
    // ComPort follows the entry the search selects.
    connect(ComboCom, qOverload<int>(&QComboBox::currentIndexChanged), this, &FormMain::ComboCom_Click);
    LabelBaud = placed<QLabel>(FrameSeriale, 2760, 360, 2295, 255);
    LabelBaud->setFont(bold);
    ComboBaud = placedAs<LockableCombo>(FrameSeriale, 2760, 600, 2295, 315);
    ComboBaud->setEditable(true);
    ComboBaud->addItems(speedRates());
    ComboBaud->setLocked(false);
    ComboBaud->setCurrentIndex(-1);
    ComboBaud->setEditText(QStringLiteral("Connection baudrate"));
    // activated fires only on the user's choice, not on setCurrentIndex by the code, so the speeds
    // the code shows never reach LoaderSpeedIndex here.
    connect(ComboBaud, qOverload<int>(&QComboBox::activated), this, &FormMain::ComboBaud_Click);
    LabelCom->setBuddy(ComboCom);
    LabelBaud->setBuddy(ComboBaud);

    TastoInvia = placedAs<IconButton>(this, 5640, 4800, 2895, 1095);
    TastoInvia->setIcon(QIcon(icons::upgrade()));
    TastoInvia->setEnabled(false);
    TastoInvia->hide();
    connect(TastoInvia, &QPushButton::clicked, this, &FormMain::TastoInvia_Click);

    NuovoFile = placed<QLabel>(this, 240, 6000, 8295, 255);
    NuovoFile->hide();
    // Placed below every window height used here, so the result text is held without being shown.
    Risultato = placed<QLineEdit>(this, 5520, 9600, 1815, 285);

    // The search selects a port through the combo, whose index change then writes ComPort.
    search_.selectEntry = [this](int index) { ComboCom->setCurrentIndex(index); };
    setTabOrder(OptionLingua[0], OptionLingua[1]);
    setTabOrder(OptionLingua[1], TastoApriFile);
    setTabOrder(TastoApriFile, ComboPLC);
    setTabOrder(ComboPLC, TastoScaricaFile);
    setTabOrder(TastoScaricaFile, ComboCom);
    setTabOrder(ComboCom, ComboBaud);
    setTabOrder(ComboBaud, TastoInvia);
}

FormMain::~FormMain()
{
    // The translator is removed from the application before it is deleted.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_);
        delete qtTranslator_;
    }
}

void FormMain::setWindowSize(int32_t width, int32_t height)
{
    width_ = width;
    height_ = height;
    // Only the inner area is fixed, after the frame and caption are taken off; e.g. 8865 × 5200
    // gives an inner 8745 × 4690 twips before conversion to pixels.
    const QRect inner = forms::pixelRect(0, 0, width - kFrameWidth, height - kFrameHeight);
    setFixedSize(inner.size());
}

void FormMain::Form_Load()
{
    setWindowSize(kStartWidth, kStartHeight);
    setWindowTitle(startCaption());
    modulo1().DownloaderLanguage = 0;
    OptionLingua[0]->setChecked(true);
    // Called directly, as setChecked does not emit clicked.
    OptionLingua_Click(0);

    // NuovoFile first shows the raw command line; only a .lxbin path, matched in any letter case
    // and with surrounding quotes removed, replaces it and is processed, e.g. "a.lxbin" in quotes
    // becomes a.lxbin.
    QString path = commandLine();
    NuovoFile->setText(path);
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty() || !path.toLower().endsWith(QLatin1String(".lxbin")))
        return; // not a program file: ignored
    NuovoFile->setText(path);
    // A named file that does not exist gets two beeps and no message.
    if (QFileInfo(path).isFile())
        ElaboraFile();
    else
        beepTwice();
}

void FormMain::Form_QueryUnload(int& Cancel, int)
{
    if (!searching_)
        return;
    // The search ends at its next wait; the window closes once it has.
    search_.abort();
    closeAfterSearch_ = true;
    Cancel = 1;
}

void FormMain::Form_Unload(int&)
{
    // The window is destroyed, not closed, so Qt's "last window closed" never comes; without
    // this the process would stay on with no window. quit() would not do: it first closes every
    // window, and a form refuses its close event (it unloads instead). Outside an event loop (a
    // test driving the window) there is nothing to end, and exit() would make the next modal
    // loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void FormMain::OptionLingua_Click(int Index)
{
    modulo1().DownloaderLanguage = int16_t(Index);
    AggiornaLingua();
}

void FormMain::Flag_Click(int Index)
{
    modulo1().DownloaderLanguage = int16_t(Index);
    // Only an unchecked option is set and clicked, so clicking the flag of the current language
    // does not reload the translations.
    if (!OptionLingua[Index]->isChecked()) {
        OptionLingua[Index]->setChecked(true);
        OptionLingua_Click(Index);
    }
}

void FormMain::AggiornaLingua()
{
    const int language = modulo1().DownloaderLanguage;
    // Any language other than 0 or 1 leaves every caption as it is.
    if (language != 0 && language != 1)
        return;
    TastoApriFile->setCaption(text(Text::OpenFile));
    TastoScaricaFile->setCaption(text(Text::AutoDownload));
    FrameDispositivo->setTitle(text(Text::DeviceFrame));
    FrameSeriale->setTitle(text(Text::SerialFrame));
    LabelCom->setText(text(Text::SerialPortLabel));
    LabelBaud->setText(text(Text::BaudLabel));
    TastoInvia->setCaption(text(Text::ManualUpgrade));
    dialogTitle_ = text(Text::OpenDialogTitle);
    // The device placeholder is swapped only while it still shows the other language's text; a
    // chosen device's text stays.
    if (ComboPLC->currentText() == text(Text::DevicePlaceholder, 1 - language))
        ComboPLC->setEditText(text(Text::DevicePlaceholder));
    loadQtTranslations();
}

void FormMain::loadQtTranslations()
{
    if (!QCoreApplication::instance())
        return;
    // The previous translator is removed first, so choosing language 0 leaves none installed.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_);
        delete qtTranslator_;
        qtTranslator_ = nullptr;
    }
    if (modulo1().DownloaderLanguage == 1)
        qtTranslator_ = dialogs::loadQtTranslations(QLocale(QLocale::Italian));
}

void FormMain::TastoApriFile_Click()
{
    // Ignored while a file is processed or a search runs, as either may be inside DoEvents.
    if (processing_ || searching_)
        return;
    dialogs::FileRequest request;
    request.title = dialogTitle_;
    request.filter = QLatin1String(kOpenFilter);
    request.filterIndex = 1;
    // The folder the dialog starts from, as the program's own drive root did.
    QDir::setCurrent(QDir::homePath());
    const std::optional<QString> chosen = dialogs::current().ShowOpen(request);
    // A cancelled dialog changes nothing.
    if (!chosen)
        return;
    if (!QFileInfo(*chosen).isFile()) {
        beepTwice();
        return;
    }
    fileTitle_ = QFileInfo(*chosen).fileName();
    NuovoFile->setText(*chosen);
    ElaboraFile();
}

void FormMain::ComboCom_Click()
{
    const int index = ComboCom->currentIndex();
    // Each item carries its port number as data, e.g. the entry COM3 stores 3; index -1 from
    // clearing is skipped.
    if (index >= 0)
        modulo1().ComPort = int16_t(ComboCom->itemData(index).toInt());
}

void FormMain::ComboBaud_Click()
{
    // Only the manual upgrade after a failed search lets the user choose; it opens at that speed.
    if (!ComboBaud->Locked() && ComboBaud->currentIndex() >= 0)
        modulo1().LoaderSpeedIndex = int16_t(ComboBaud->currentIndex());
}

void FormMain::showDevice(int index)
{
    ComboPLC->setCurrentIndex(index);
    ComboPLC->setEditText(ComboPLC->itemText(index));
    // Read-only is set on every combo, so the line edit exists here.
    ComboPLC->lineEdit()->setCursorPosition(0); // the entry's start, where the model is named
}

void FormMain::ElaboraFile()
{
    if (processing_)
        return;
    Hourglass busy(*this);
    // processing_ is set only around DoEvents, so a click delivered there returns at once instead
    // of starting a second processing.
    processing_ = true;
    vb::DoEvents();
    processing_ = false;
    Modulo1& m = modulo1();
    const ProcessOutcome outcome = processExportedFile(NuovoFile->text(), programFolder());
    switch (outcome.kind) {
    case ProcessOutcome::Invalid:
        // Only Invalid clears FileValid; Unsupported keeps the earlier file's state and images.
        m.FileValid = false;
        dialogs::current().MsgBox(text(Text::InvalidFile), dialogs::vbExclamation, QLatin1String(kAppTitle));
        return;
    case ProcessOutcome::Unsupported:
        dialogs::current().MsgBox(text(Text::DeviceNotSupported), dialogs::vbExclamation, QLatin1String(kAppTitle));
        return;
    case ProcessOutcome::WriteFailed:
        // Some images may be the new file's and some the earlier one's: nothing may be sent.
        m.Images.clear();
        TastoScaricaFile->setEnabled(false);
        TastoInvia->setEnabled(false);
        dialogs::current().MsgBox(text(Text::CannotWriteImages) + QStringLiteral("\r\n") + outcome.reason,
                                  dialogs::vbExclamation, QLatin1String(kAppTitle));
        return;
    case ProcessOutcome::Processed:
        break;
    }
    // Copies the trailer and the device row into the shared state the loader reads: LoadMode picks
    // the kernel and images, and ConnectSpeedIndex the speed offered after a failed search.
    m.FileValid = true;
    m.Images = outcome.written;
    m.FileDeviceId = outcome.trailer.deviceId;
    m.FileSpeedIndex = outcome.trailer.speedIndex;
    m.DeviceListIndex = outcome.row->listIndex;
    m.ConnectSpeedIndex = outcome.row->connectSpeedIndex;
    m.LoadMode = outcome.row->loadMode;

    NomeFile->setText(NuovoFile->text());
    NomeFile->setEnabled(true);
    setWindowTitle(startCaption() + QStringLiteral("   ") + fileTitle_);
    FrameSeriale->hide();
    setWindowSize(kStartWidth, kStartHeight);
    TastoScaricaFile->setEnabled(true);
    // Each newly processed file resets FastCable to 0.
    m.FastCable = 0;
    FrameFile->setEnabled(true);
    FrameDispositivo->setEnabled(true);
    showDevice(m.DeviceListIndex);
    // The combo shows the file's device but cannot be changed.
    ComboPLC->setLocked(true);
    ComboPLC->setEnabled(true);
}

void FormMain::TastoScaricaFile_Click()
{
    if (searching_ || processing_)
        return;
    Modulo1& m = modulo1();
    TastoScaricaFile->setEnabled(false);
    TastoApriFile->setEnabled(false);
    // The manual button's state is kept, to be restored only when no port exists.
    const bool manualWasEnabled = TastoInvia->isEnabled();
    TastoInvia->setEnabled(false); // no second use of the line while the search runs
    searching_ = true;
    bool found = false;
    bool anyPort = false;
    {
        Hourglass busy(*this);
        ComboCom->clear();
        search_.RicercaPorteSeriali();
        for (int port : search_.ports())
            ComboCom->addItem(QStringLiteral("COM%1").arg(port), port);
        if (!search_.ports().empty())
            ComboCom->setCurrentIndex(0);
        // anyPort comes from PortCount in the shared state, which the port search sets, not from
        // the list just filled.
        anyPort = m.PortCount >= 1;
        // A close asked for during the port search skips the device search.
        if (anyPort && !search_.aborted()) {
            search_.RicercaDispositivo();
            found = m.DeviceFound;
        }
    }
    searching_ = false;
    // A close asked for during the search is carried out now that the search has ended; nothing
    // else is shown.
    if (closeAfterSearch_) {
        Unload(forms::vbFormControlMenu);
        return;
    }

    if (!anyPort) {
        TastoInvia->setEnabled(manualWasEnabled);
        dialogs::current().MsgBox(text(Text::NoSerialPort), dialogs::vbExclamation, QLatin1String(kAppTitle));
        TastoScaricaFile->setEnabled(true);
    } else if (found) {
        // The found speed is shown and both combos are locked, so the loader opens with the port
        // and speed the search found.
        ComboBaud->setCurrentIndex(m.LoaderSpeedIndex);
        FrameSeriale->hide();
        ComboCom->setLocked(true);
        ComboBaud->setLocked(true);
        setWindowSize(kStartWidth, kStartHeight);
        TastoInvia->setEnabled(false);
        TastoInvia->hide();
        TastoScaricaFile->setEnabled(true);
        TastoApriFile->setEnabled(true);
        openLoader();
        return;
    } else {
        // The manual path starts from the first port and the connection speed, which becomes the
        // loader speed unless the user picks another in the speed list.
        ComboCom->setCurrentIndex(0);
        ComboBaud->setCurrentIndex(m.ConnectSpeedIndex);
        dialogs::current().MsgBox(text(m.OtherDevice ? Text::OtherDevice : Text::NoDevice), dialogs::vbExclamation,
                                  QLatin1String(kAppTitle));
        FrameSeriale->show();
        ComboCom->setLocked(false);
        ComboBaud->setLocked(false);
        setWindowSize(kStartWidth, kSearchFailedHeight);
        TastoScaricaFile->setEnabled(true);
        TastoInvia->setEnabled(true);
        TastoInvia->show();
        m.LoaderSpeedIndex = m.ConnectSpeedIndex;
        dialogs::current().MsgBox(
            lines({Text::FollowSequence, Text::SwitchOff, Text::SelectPortAndBaud, Text::PressOkThenManual}),
            dialogs::vbInformation, QLatin1String(kAppTitle));
    }
    TastoApriFile->setEnabled(true);
}

void FormMain::TastoInvia_Click()
{
    if (searching_ || processing_)
        return;
    bool other = false;
    {
        Hourglass busy(*this);
        // searching_ keeps every button handler out while otherDeviceOnComPort uses the line.
        searching_ = true;
        TastoInvia->setEnabled(false);
        other = search_.otherDeviceOnComPort();
        TastoInvia->setEnabled(true);
        searching_ = false;
    }
    if (closeAfterSearch_) {
        Unload(forms::vbFormControlMenu);
        return;
    }
    if (other) {
        dialogs::current().MsgBox(text(Text::OtherDevice), dialogs::vbExclamation, QLatin1String(kAppTitle));
        return;
    }
    dialogs::current().MsgBox(lines({Text::FollowSequence, Text::PressOkToContinue, Text::SwitchOnDuringConnection}),
                              dialogs::vbInformation, QLatin1String(kAppTitle));
    openLoader();
}

void FormMain::openLoader()
{
    // A set opener is called in place of the modal loader window.
    if (loaderOpener()) {
        loaderOpener()();
        return;
    }
    // The loader writes its own result to Risultato.
    FormLoadH8S2134AF::ShowModal(this);
}

} // namespace quentor
