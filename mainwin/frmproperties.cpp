/*
 * Builds the communication-port dialog and moves its choices between its widgets and
 * core::settings(). Form_Load fills the widgets from the settings and keeps the two delays as it
 * found them. From then on, every valid text typed in a delay box goes straight into the settings
 * through Text1_Change, so the settings change before OK is pressed. CmdOK_Click checks both
 * delays with DelayOf in RS485 mode, stores port, mode and delays, and marks the dialog accepted.
 * Form_Unload puts the kept delays back whenever the dialog closes without that mark.
 */
#include "mainwin/frmproperties.h"

#include "core/state.h"
#include "core/texts.h"
#include "mainwin/mdiformmain.h"
#include "platform/dialogs/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

frmProperties::frmProperties()
{
    // A fixed-size dialog with only a title bar and a close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    tabSettings = new QTabWidget(this);
    auto* page = new QWidget;
    tabSettings->addTab(page, QString());

    Label1 = new QLabel(page);
    cboPort = new QComboBox(page);
    Label1->setBuddy(cboPort);
    Option1[0] = new QRadioButton(QStringLiteral("USB/RS232 (Single PLC)"), page);
    Option1[1] = new QRadioButton(QStringLiteral("USB/RS485 (Multiple PLC)"), page);
    // The dialog starts in single-controller mode; Form_Load chooses again from the settings.
    Option1[0]->setChecked(true);

    FrameRit = new QGroupBox(page);
    // The delay group stays disabled until Option1_Click(1) enables it.
    FrameRit->setEnabled(false);
    auto* delays = new QGridLayout(FrameRit);
    for (int i = 0; i < 2; ++i) {
        // The default "2" is set before the textChanged connections below, so it writes nothing
        // into the settings. It stays visible in single mode, because Form_Load replaces it only
        // in multiple mode.
        Text1[size_t(i)] = new QLineEdit(QStringLiteral("2"), FrameRit);
        Label2[size_t(i)] = new QLabel(FrameRit);
        Label2[size_t(i)]->setBuddy(Text1[size_t(i)]);
        delays->addWidget(Label2[size_t(i)], i, 0);
        delays->addWidget(Text1[size_t(i)], i, 1);
    }

    auto* port = new QHBoxLayout;
    port->addWidget(Label1);
    port->addWidget(cboPort, 1);
    auto* inner = new QVBoxLayout(page);
    inner->addLayout(port);
    inner->addWidget(Option1[0]);
    inner->addWidget(Option1[1]);
    inner->addWidget(FrameRit);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabSettings);
    layout->addLayout(buttons);

    // The lambdas capture the index, so both buttons share Option1_Click and both boxes share
    // Text1_Change.
    for (int i = 0; i < 2; ++i) {
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        connect(Text1[size_t(i)], &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmProperties::CmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProperties::CmdCancel_Click);
}

void frmProperties::Form_Load()
{
    const core::Settings& s = core::settings();
    // Kept before any setText below: in multiple mode those texts fire Text1_Change, which writes
    // the same values back.
    keptReplyDelay_ = s.PlcReplyDelayMs;
    keptRetryDelay_ = s.PcRetryDelayMs;

    setWindowTitle(Variabili_A::LangText(353));
    tabSettings->setTabText(0, Variabili_A::LangText(354));
    Label1->setText(Variabili_A::LangText(316));
    Label2[0]->setText(Variabili_A::LangText(869) + QStringLiteral(" (ms)"));
    Label2[1]->setText(Variabili_A::LangText(870) + QStringLiteral(" (ms)"));
    cmdCancel->setText(Variabili_A::LangText(64));
    // Items Com1 to Com16 sit at indexes 0 to 15, so port n is index n - 1.
    for (int n = 1; n <= 16; ++n)
        cboPort->addItem(QStringLiteral("Com") + QString::number(n));
    // Port 3 selects index 2 ("Com3"). A stored port outside 1..16 leaves no selection (-1), which
    // OK would store as port 0.
    cboPort->setCurrentIndex(s.ComPortNumber >= 1 && s.ComPortNumber <= 16 ? s.ComPortNumber - 1 : -1);

    if (s.MultiPlcMode) {
        Text1[0]->setText(QString::number(s.PlcReplyDelayMs));
        Text1[1]->setText(QString::number(s.PcRetryDelayMs));
        Option1[1]->setChecked(true);
        // setChecked does not emit clicked, so the group is enabled or disabled by calling the
        // handler directly.
        Option1_Click(1);
    } else {
        Option1[0]->setChecked(true);
        Option1_Click(0);
    }

    adjustSize();
    // The size is frozen at the natural size once the translated texts are in place.
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the primary screen's full geometry, task bar included.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void frmProperties::Form_Unload(int&)
{
    if (accepted_)
        return;
    // Undoes whatever Text1_Change wrote while the user typed, for Cancel, the close box and Esc
    // alike.
    core::settings().PlcReplyDelayMs = keptReplyDelay_;
    core::settings().PcRetryDelayMs = keptRetryDelay_;
}

void frmProperties::Option1_Click(int Index)
{
    FrameRit->setEnabled(Index == 1);
}

std::optional<int16_t> frmProperties::DelayOf(const QString& text)
{
    // The detection broadcasts the reply delay to every controller on the line: a text read only
    // in part (a leading number, or none at all) would set a delay nobody typed.
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // Only spaces and tabs are trimmed, from both ends; an empty or all-blank text gives no delay.
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && blank(text[first]))
        ++first;
    while (end > first && blank(text[end - 1]))
        --end;
    if (first == end)
        return std::nullopt;
    int32_t value = 0;
    for (qsizetype i = first; i < end; ++i) {
        const char16_t c = text[i].unicode();
        // Signs, decimal points and non-ASCII digits all refuse the whole text.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The check after each digit keeps value inside int32_t. For example, "32768" reaches 3276
        // * 10 + 8 = 32768 and is refused, while "0032767" gives 32767.
        if (value > 32767)
            return std::nullopt;
    }
    return int16_t(value);
}

void frmProperties::Text1_Change(int Index)
{
    // A text that gives no delay stores nothing; OK refuses it naming the box.
    const std::optional<int16_t> delay = DelayOf(Text1[size_t(Index)]->text());
    // For example, "12a" stores nothing, so the settings keep the last delay that was valid.
    if (!delay)
        return;
    (Index == 0 ? core::settings().PlcReplyDelayMs : core::settings().PcRetryDelayMs) = *delay;
}

void frmProperties::CmdOK_Click()
{
    core::Settings& s = core::settings();
    const bool multiple = Option1[1]->isChecked();
    std::array<int16_t, 2> delays{};
    // Only RS485 mode checks the boxes. In single mode both delays stay 0 and are stored as 0
    // below.
    if (multiple) {
        for (size_t i = 0; i < delays.size(); ++i) {
            const std::optional<int16_t> delay = DelayOf(Text1[i]->text());
            if (!delay) {
                // The message starts with the box's own label, so the user knows which delay was
                // refused.
                dialogs::current().MsgBox(Label2[i]->text() + QStringLiteral(": ") + Variabili_A::LangText(971),
                                          dialogs::vbExclamation, Variabili_A::LangText(353));
                Text1[i]->setFocus();
                Text1[i]->selectAll();
                return;
            }
            delays[i] = *delay;
        }
    }

    // Index 0 (Com1) is stored as port 1.
    s.ComPortNumber = int16_t(cboPort->currentIndex() + 1);
    MDIFormMain* main = MDIFormMain::instance();
    // The address frame on the main window's toolbar is shown only for several controllers.
    if (main)
        main->setFrameMbVisible(multiple);
    s.MultiPlcMode = multiple;
    s.PlcReplyDelayMs = delays[0];
    s.PcRetryDelayMs = delays[1];
    // With one controller the address list goes back to "1".
    if (!multiple && main)
        main->ComboID->setEditText(QStringLiteral("1"));
    // Set before Unload, so that Form_Unload keeps the new delays.
    accepted_ = true;
    Unload();
}

void frmProperties::CmdCancel_Click()
{
    Unload();
}
