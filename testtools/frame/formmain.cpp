/*
 * Builds the monitor window from the program-wide MonitorModel, opens the register link from the
 * serial settings and polls the controller on a timer. Operator clicks only set flags and values
 * in the shared frame state; the poll cycle picks them up. The model chooses the link: link() goes
 * through vb::installedOr, with the program's RTU master or smrxLink_ as fallback, and
 * setLinkForTests writes the installed link. Start, stop and tick take separate paths for the two
 * links: over RTU a stop only clears Communicating, and the tick that follows closes the port. The
 * inTick_ and inCycle_ guards keep to one request on the port at a time, and the calibration
 * window waits until no tick is running.
 */
#include "testtools/frame/formmain.h"

#include "platform/dialogs/dialogs.h"
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"
#include "testtools/frame/formtara.h"
#include "testtools/frame/gauge.h"
#include "testtools/frame/lamp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace testtools {
namespace {

// Holds the model in a program-wide slot, so setMonitorModel and monitorModel share one instance.
struct ModelSlot {
    MonitorModel model;
};

// Stored with vb::ResetStage::Platform; while the function is empty, EndProgram flushes and exits
// by itself.
struct EndProgramOverride {
    std::function<void()> end;
};

const QColor kBlue{0, 0, 255};
const QColor kScrollBarGrey = QColor(0xc8, 0xc8, 0xc8);

// Read-only, right-aligned box of fixed pixel width with yellow text on black, used for the
// window's numeric readouts.
QLineEdit* valueBox(QWidget* parent, int width)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(width);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::yellow);
    box->setPalette(p);
    return box;
}

// Caption whose WindowText is blue in every colour group of its palette.
QLabel* blueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kBlue);
    label->setPalette(p);
    return label;
}

} // namespace

// The window reads the model while building its controls and timer interval, and again in
// Form_Load, so it must be set before the window is made.
void setMonitorModel(const MonitorModel& model)
{
    vb::programWide<ModelSlot>().model = model;
}

const MonitorModel& monitorModel()
{
    return vb::programWide<ModelSlot>().model;
}

// Runs the test override if one is set; otherwise flushes all C streams and ends the process with
// std::_Exit, which runs no destructors and no atexit handlers.
void EndProgram()
{
    if (const auto& end = vb::programWide<EndProgramOverride>(vb::ResetStage::Platform).end) {
        end();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

void setEndProgramForTests(std::function<void()> end)
{
    vb::programWide<EndProgramOverride>(vb::ResetStage::Platform).end = std::move(end);
}

// Read-only box that acts as a button: a left click, or Return, Enter or Space, emits clicked.
EntryBox::EntryBox(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

void EntryBox::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the press reaches the line edit before clicked is emitted.
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void EntryBox::keyPressEvent(QKeyEvent* event)
{
    // These keys are consumed; any other key goes to the line edit, where the read-only state
    // blocks editing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace testtools

using testtools::frameState;
using testtools::monitorModel;

// ---------------------------------------------------------------------------------------------
// Window

FormMain::FormMain()
{
    // The tick interval is read from the model here; the timer itself starts only from the start
    // paths.
    buildControls();
    TimerTx.setInterval(monitorModel().tickIntervalMs);
    connect(&TimerTx, &QTimer::timeout, this, &FormMain::TimerTx_Timer);
}

FormMain::~FormMain()
{
    // Undoes the installLinkTarget(this) made in Form_Load.
    testtools::installLinkTarget(nullptr);
}

void FormMain::buildControls()
{
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setBold(true);
    setFont(font);
    // Fixed-size window with only a title, a system menu and a close button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    MenuUtility = menuBar()->addMenu(QStringLiteral("&Utility"));
    MenuTaratura = MenuUtility->addAction(QStringLiteral("&Taratura"));
    connect(MenuTaratura, &QAction::triggered, this, &FormMain::MenuTaratura_Click);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->addWidget(buildTopRow(), 0, 0);
    grid->addWidget(buildAnalogInputs(), 1, 0);
    grid->addWidget(buildDigitalFrames(), 2, 0);
    // The diagnostic frame spans the three left-hand rows in column 1; the TR gauges, when the
    // model has them, take a fourth row across both columns.
    grid->addWidget(buildDiagnosticFrame(), 0, 1, 3, 1, Qt::AlignTop);
    if (monitorModel().trGauges)
        grid->addWidget(buildTrGauges(), 3, 0, 1, 2);
    setCentralWidget(central);
    // Runs after every frame exists, since it sizes FrameInputs against its finished content.
    applyModelOptions();
}

// What a model changes of the window the frame lays out.
void FormMain::applyModelOptions()
{
    const testtools::MonitorModel& model = monitorModel();
    // The window is laid out, not placed: a frame's width is its content's plus the model's extra.
    if (!FrameInputs) // the forcing rows stand in its place
        return;
    // Example: 300 twips extra at 15 twips per pixel adds 20 pixels to the width the content asks
    // for.
    if (model.inputFrameExtraWidth > 0)
        FrameInputs->setMinimumWidth(FrameInputs->sizeHint().width()
                                     + int(vb::RoundHalfEven(model.inputFrameExtraWidth / forms::screenTwipsPerPixel())));
    // Command1 spans eight columns; aligning it right moves it to the frame's right edge.
    if (model.testInputButtonAtRight)
        FrameInputs->layout()->setAlignment(Command1, Qt::AlignRight);
}

void FormMain::fillTypeLists()
{
    const testtools::MonitorModel& model = monitorModel();
    // Each channel takes its own list when the model gives one, else the common analog input list,
    // so channelInputTypes needs an entry per channel; the first entry starts chosen.
    for (size_t n = 0; n < ComboAI.size(); ++n) {
        const QStringList& own = model.channelInputTypes[n];
        ComboAI[n]->addItems(own.isEmpty() ? model.analogInputTypes : own);
        ComboAI[n]->setCurrentIndex(0);
    }
}

QWidget* FormMain::buildTopRow()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);

    Frame1 = new QGroupBox(QStringLiteral("Serial port"), row);
    auto* f1 = new QVBoxLayout(Frame1);
    ComboCom = new QComboBox(Frame1);
    ComboBaud = new QComboBox(Frame1);
    f1->addWidget(ComboCom);
    f1->addWidget(ComboBaud);
    // Both lists write the shared frame state on every index change, including the ones Form_Load
    // causes while filling them.
    connect(ComboCom, &QComboBox::currentIndexChanged, this, &FormMain::ComboCom_Click);
    connect(ComboBaud, &QComboBox::currentIndexChanged, this, &FormMain::ComboBaud_Click);
    h->addWidget(Frame1);

    auto* middle = new QVBoxLayout;
    StartStop = new QPushButton(row);
    StartStop->setAutoFillBackground(true);
    StartStop->setMinimumWidth(190);
    connect(StartStop, &QPushButton::clicked, this, &FormMain::StartStop_Click);
    setStartStopLook(false);
    middle->addWidget(StartStop);
    Frame5 = new QGroupBox(monitorModel().addressFrameCaption, row);
    auto* f5 = new QHBoxLayout(Frame5);
    ComboAddress = new QComboBox(Frame5);
    ComboAddress->setEditable(true);
    // The slave spoken to is the address typed: no completion from an entry or an address typed
    // before and nothing added on Enter, since on a shared line another address is another device.
    ComboAddress->setInsertPolicy(QComboBox::NoInsert);
    ComboAddress->setCompleter(nullptr);
    connect(ComboAddress, &QComboBox::editTextChanged, this, &FormMain::ComboAddress_Change);
    // completedAddress_ follows a chosen entry, an activation and the end of editing;
    // ComboAddress_Change only recolours the box as each key is typed.
    connect(ComboAddress, &QComboBox::currentIndexChanged, this, &FormMain::ComboAddress_Complete);
    // Typing leaves the chosen entry as it was, so choosing that entry again changes no index.
    connect(ComboAddress, &QComboBox::activated, this, &FormMain::ComboAddress_Complete);
    connect(ComboAddress->lineEdit(), &QLineEdit::editingFinished, this, &FormMain::ComboAddress_Complete);
    f5->addWidget(ComboAddress);
    middle->addWidget(Frame5);
    h->addLayout(middle);

    auto* right = new QGridLayout;
    right->addWidget(testtools::blueLabel(QStringLiteral("Software version:"), row), 0, 0);
    SoftVer = testtools::valueBox(row, 60);
    right->addWidget(SoftVer, 0, 1);
    ShpComm = new testtools::Lamp(20, row);
    ShpComm->setFillColor(testtools::colours::kLampDark);
    // The RTU master shows its raw traffic in two trace labels instead of the communication lamp;
    // the lamp is still created, only hidden.
    if (monitorModel().rtuLink) {
        ShpComm->hide();
        // Pointers to the members let one loop create both labels; Tx and Rx stay unset when
        // rtuLink is off, and showTrace checks for that.
        QLabel** traces[] = {&Tx, &Rx};
        const char* captions[] = {"Buffer tx:", "Buffer rx:"};
        for (int i = 0; i < 2; ++i) {
            right->addWidget(testtools::blueLabel(QString::fromLatin1(captions[i]), row), 1 + i, 0);
            *traces[i] = new QLabel(row);
            (*traces[i])->setMinimumWidth(260);
            (*traces[i])->setFrameShape(QFrame::Panel);
            (*traces[i])->setFrameShadow(QFrame::Sunken);
            right->addWidget(*traces[i], 1 + i, 1);
        }
    } else {
        right->addWidget(testtools::blueLabel(QStringLiteral("Communication"), row), 1, 0);
        right->addWidget(ShpComm, 1, 1, Qt::AlignCenter);
    }
    h->addLayout(right);
    h->addStretch();
    return row;
}

QWidget* FormMain::buildAnalogInputs()
{
    const testtools::MonitorModel& model = monitorModel();
    auto* area = new QWidget(this);
    auto* g = new QGridLayout(area);
    g->setContentsMargins(0, 0, 0, 0);
    LabelGiunto = testtools::blueLabel(QStringLiteral("TEMP. GIUNTO"), area);
    g->addWidget(LabelGiunto, 0, 0, Qt::AlignCenter);
    ValoreGiunto = testtools::valueBox(area, 70);
    g->addWidget(ValoreGiunto, 1, 0, Qt::AlignCenter);
    LabelGiunto->setVisible(model.coldJunctionBox);
    ValoreGiunto->setVisible(model.coldJunctionBox);
    for (int n = 0; n < 4; ++n) {
        const int col = n + 1;
        // Missing captions fall back to AI1..AI4 by position.
        const QString caption = n < model.analogInputCaptions.size() ? model.analogInputCaptions[n] : QStringLiteral("AI%1").arg(n + 1);
        g->addWidget(testtools::blueLabel(caption, area), 0, col, Qt::AlignCenter);
        // The widget arrays here are zero-based, while AnalogMin, AnalogMax and DacValue in the
        // frame state are indexed 1..4, hence the n + 1 handed to the reset and DAC handlers.
        ValoreAN[size_t(n)] = testtools::valueBox(area, 90);
        g->addWidget(ValoreAN[size_t(n)], 1, col, Qt::AlignCenter);
        DecimalPoint[size_t(n)] = new QCheckBox(QStringLiteral("Decimal point"), area);
        DecimalPoint[size_t(n)]->setChecked(true);
        g->addWidget(DecimalPoint[size_t(n)], 2, col, Qt::AlignCenter);
        QComboBox* types = new QComboBox(area);
        ComboAI[size_t(n)] = types;
        // Editable lists accept a typed name or code, which ComboAI_Change checks when editing
        // finishes; otherwise only picking an entry changes the type.
        types->setEditable(model.editableTypeLists);
        if (model.editableTypeLists) {
            // No completion to an entry while typing and nothing added on Enter: the text is
            // taken once it is complete (Enter, or leaving the list).
            types->setInsertPolicy(QComboBox::NoInsert);
            types->setCompleter(nullptr);
            connect(types->lineEdit(), &QLineEdit::editingFinished, this, [this, n] { ComboAI_Change(n); });
        }
        g->addWidget(types, 3, col);
    }
    if (model.minMaxDisplay) {
        const char* rows[] = {"Max", "Min", "Var."};
        for (int r = 0; r < 3; ++r)
            g->addWidget(testtools::blueLabel(QString::fromLatin1(rows[r]), area), 4 + r, 0, Qt::AlignRight);
        for (int n = 0; n < 4; ++n) {
            const int col = n + 1;
            MaxValoreAN[size_t(n)] = testtools::valueBox(area, 90);
            MinValoreAN[size_t(n)] = testtools::valueBox(area, 90);
            ScartoValoreAN[size_t(n)] = testtools::valueBox(area, 90);
            ResetMinMaxAN[size_t(n)] = new QPushButton(QStringLiteral("RESET"), area);
            g->addWidget(MaxValoreAN[size_t(n)], 4, col, Qt::AlignCenter);
            g->addWidget(MinValoreAN[size_t(n)], 5, col, Qt::AlignCenter);
            g->addWidget(ScartoValoreAN[size_t(n)], 6, col, Qt::AlignCenter);
            g->addWidget(ResetMinMaxAN[size_t(n)], 7, col, Qt::AlignCenter);
            connect(ResetMinMaxAN[size_t(n)], &QPushButton::clicked, this, [this, n] { ResetMinMaxAN_Click(n + 1); });
        }
    }
    return area;
}

QWidget* FormMain::buildDigitalFrames()
{
    const testtools::MonitorModel& model = monitorModel();
    auto* area = new QWidget(this);
    auto* h = new QHBoxLayout(area);
    h->setContentsMargins(0, 0, 0, 0);

    if (model.forcing) {
        h->addWidget(buildForcingFrames());
    } else {
        FrameInputs = new QGroupBox(model.inputsFrameCaption, area);
        QGridLayout* inputs = buildLampRows(FrameInputs, I, ITest, "I");
        buildHighInputs(inputs);
        Command1 = new QPushButton(model.enableTestCaption, FrameInputs);
        // The button sits below the last lamp rows: row 6 with two rows of eight, row 9 when
        // buildHighInputs has filled rows 6 to 8 for I17 and up.
        inputs->addWidget(Command1, model.inputCount > 16 ? 9 : 6, 0, 1, 8);
        connect(Command1, &QPushButton::clicked, this, &FormMain::Command1_Click);
        for (int k = 0; k < 16; ++k) {
            // Test boxes stay disabled until Command1 turns test-input mode on.
            ITest[size_t(k)]->setEnabled(false);
            connect(ITest[size_t(k)], &QCheckBox::clicked, this, [this, k] { ITest_Click(k); });
        }
        h->addWidget(FrameInputs);

        FrameOutputs = new QGroupBox(QStringLiteral("Digital Outputs Q1..Q16"), area);
        // Outputs reuse the same layout, with LedU as the lamps and Q as the operator's check
        // boxes.
        buildLampRows(FrameOutputs, LedU, Q, "Q");
        for (int k = 0; k < 16; ++k)
            connect(Q[size_t(k)], &QCheckBox::clicked, this, [this, k] { Q_Click(k); });
        h->addWidget(FrameOutputs);
    }

    auto* side = new QVBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("Encoder"), area);
    auto* enc = new QGridLayout(Frame2);
    Label1 = new QLabel(model.encoder1Label, Frame2);
    Label2 = new QLabel(model.encoder2Label, Frame2);
    // The labels of encoders the model shows are blue like the window's others; the others grey.
    for (QLabel* l : {Label1, Label2}) {
        QPalette p = l->palette();
        if (model.encoderFrameEnabled) {
            p.setColor(QPalette::WindowText, testtools::kBlue);
        } else {
            // Both the normal and the Disabled group get the grey, so the disabled frame shows
            // this grey rather than the style's own disabled colour.
            p.setColor(QPalette::WindowText, testtools::kScrollBarGrey);
            p.setColor(QPalette::Disabled, QPalette::WindowText, testtools::kScrollBarGrey);
        }
        l->setPalette(p);
    }
    ValoreENC1 = testtools::valueBox(Frame2, 100);
    ValoreENC2 = testtools::valueBox(Frame2, 100);
    enc->addWidget(Label1, 0, 0);
    enc->addWidget(ValoreENC1, 1, 0);
    enc->addWidget(Label2, 2, 0);
    enc->addWidget(ValoreENC2, 3, 0);
    Frame2->setEnabled(model.encoderFrameEnabled);
    side->addWidget(Frame2);

    FrameAnalogOutputs = new QGroupBox(model.analogOutputFrameCaption, area);
    auto* ao = new QGridLayout(FrameAnalogOutputs);
    for (int n = 0; n < 4; ++n) {
        LabelDac[size_t(n)] = testtools::blueLabel(model.analogOutputs[size_t(n)].label, FrameAnalogOutputs);
        TextDac[size_t(n)] = new testtools::EntryBox(FrameAnalogOutputs);
        TextDac[size_t(n)]->setAlignment(Qt::AlignRight);
        TextDac[size_t(n)]->setFixedWidth(70);
        TextDac[size_t(n)]->setText(QStringLiteral("0.00"));
        ao->addWidget(LabelDac[size_t(n)], n, 0);
        ao->addWidget(TextDac[size_t(n)], n, 1);
        // All four rows are built; rows beyond analogOutputCount are only hidden, so indexes stay
        // 0..3.
        LabelDac[size_t(n)]->setVisible(n < model.analogOutputCount);
        TextDac[size_t(n)]->setVisible(n < model.analogOutputCount);
        connect(TextDac[size_t(n)], &testtools::EntryBox::clicked, this, [this, n] { TextDac_Click(n + 1); });
    }
    side->addWidget(FrameAnalogOutputs);
    side->addStretch();
    h->addLayout(side);
    return area;
}

// Two rows of eight: caption, lamp and check box of each bit.
QGridLayout* FormMain::buildLampRows(QGroupBox* frame, std::array<testtools::Lamp*, 16>& lamps,
                                     std::array<QCheckBox*, 16>& boxes, const char* prefix)
{
    auto* g = new QGridLayout(frame);
    g->setHorizontalSpacing(2);
    for (int k = 0; k < 16; ++k) {
        // Bit k goes to column k % 8 and to a block of three rows starting at (k / 8) * 3; for k =
        // 10 that is column 2, caption row 3, lamp row 4, box row 5.
        const int row = (k / 8) * 3;
        const int col = k % 8;
        g->addWidget(testtools::blueLabel(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k + 1), frame), row, col,
                     Qt::AlignCenter);
        lamps[size_t(k)] = new testtools::Lamp(14, frame);
        lamps[size_t(k)]->setFillColor(testtools::colours::kLedOff);
        g->addWidget(lamps[size_t(k)], row + 1, col, Qt::AlignCenter);
        boxes[size_t(k)] = new QCheckBox(frame);
        g->addWidget(boxes[size_t(k)], row + 2, col, Qt::AlignCenter);
    }
    evenColumns(g, 8);
    return g;
}

int FormMain::evenColumns(QGridLayout* g, int columns)
{
    // Each of the first columns gets the same minimum width: the widest single-column item plus
    // six pixels, so a widest caption of 40 pixels gives 46 everywhere.
    constexpr int kCaptionsApart = 6;
    int widest = 0;
    for (int i = 0; i < g->count(); ++i) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // Items spanning several columns, or lying beyond the first columns, do not set the width.
        if (columnSpan == 1 && column < columns)
            widest = std::max(widest, g->itemAt(i)->sizeHint().width());
    }
    const int width = widest + kCaptionsApart;
    for (int k = 0; k < columns; ++k)
        g->setColumnMinimumWidth(k, width);
    return width;
}

// A third row of lamps and check boxes for I17 to I20.
void FormMain::buildHighInputs(QGridLayout* inputs)
{
    // Only inputs beyond 16 are added, capped at 20: an inputCount of 18 builds I17 and I18 in
    // columns 0 and 1.
    for (int k = 16; k < std::min<int>(monitorModel().inputCount, 20); ++k) {
        const size_t h = size_t(k - 16);
        inputs->addWidget(testtools::blueLabel(QStringLiteral("I%1").arg(k + 1), FrameInputs), 6, int(h), Qt::AlignCenter);
        IHigh[h] = new testtools::Lamp(14, FrameInputs);
        IHigh[h]->setFillColor(testtools::colours::kLedOff);
        inputs->addWidget(IHigh[h], 7, int(h), Qt::AlignCenter);
        ITestHigh[h] = new QCheckBox(FrameInputs);
        ITestHigh[h]->setEnabled(false);
        inputs->addWidget(ITestHigh[h], 8, int(h), Qt::AlignCenter);
        // k runs from 16, so ITest_Click gets the same index that testBoxes gives this box.
        connect(ITestHigh[h], &QCheckBox::clicked, this, [this, k] { ITest_Click(k); });
    }
}

std::vector<QCheckBox*> FormMain::testBoxes() const
{
    // The sixteen low boxes come first, then the high boxes that were built, so a box's position
    // matches the index ITest_Click receives.
    std::vector<QCheckBox*> boxes(ITest.begin(), ITest.end());
    for (QCheckBox* box : ITestHigh)
        if (box)
            boxes.push_back(box);
    return boxes;
}

QWidget* FormMain::buildTrGauges()
{
    auto* area = new QWidget(this);
    auto* h = new QHBoxLayout(area);
    h->setContentsMargins(0, 0, 0, 0);
    // Builds one column of caption, gauge and readout, and stores the created widgets through the
    // reference parameters.
    auto one = [&](const char* caption, QLineEdit*& box, testtools::Gauge*& gauge) {
        auto* v = new QVBoxLayout;
        v->addWidget(testtools::blueLabel(QString::fromLatin1(caption), area), 0, Qt::AlignHCenter);
        gauge = new testtools::Gauge(area);
        v->addWidget(gauge, 0, Qt::AlignHCenter);
        box = testtools::valueBox(area, 90);
        v->addWidget(box, 0, Qt::AlignHCenter);
        h->addLayout(v);
    };
    one("TR1 (SM69)", ValoreTR1, GaugeTR1);
    one("TR2 (SM70)", ValoreTR2, GaugeTR2);
    h->addStretch();
    return area;
}

QWidget* FormMain::buildDiagnosticFrame()
{
    FrameDiagnostic = new QGroupBox(QStringLiteral("Diagnostic bits"), this);
    auto* g = new QGridLayout(FrameDiagnostic);
    for (int k = 0; k < 16; ++k) {
        Flag[size_t(k)] = new testtools::Lamp(14, FrameDiagnostic);
        Flag[size_t(k)]->setFillColor(testtools::colours::kLampBright);
        Label24[size_t(k)] = testtools::blueLabel(monitorModel().diagnosticCaptions[size_t(k)], FrameDiagnostic);
        g->addWidget(Flag[size_t(k)], k, 0);
        g->addWidget(Label24[size_t(k)], k, 1);
    }
    return FrameDiagnostic;
}

void FormMain::setStartStopLook(bool communicating)
{
    StartStop->setText(communicating ? QStringLiteral(" STOP  COMMUNICATION") : QStringLiteral("START COMMUNICATION"));
    QPalette p = StartStop->palette();
    p.setColor(QPalette::Button, communicating ? testtools::colours::kCommunicating : testtools::colours::kStopped);
    StartStop->setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// Start-up

QString FormMain::SettingsText(int16_t baudIndex)
{
    // Indexes 0..4 match the baud list that Form_Load builds; any other index gives an empty
    // string.
    static const char* const settings[] = {"4800,n,8,1", "9600,n,8,1", "19200,n,8,1", "38400,n,8,1", "57600,n,8,1"};
    return baudIndex >= 0 && baudIndex <= 4 ? QString::fromLatin1(settings[baudIndex]) : QString();
}

void FormMain::Form_Load()
{
    const testtools::MonitorModel& model = monitorModel();
    testtools::FrameState& s = frameState();
    testtools::installLinkTarget(this);
    // The master reports each request and reply; showTrace decides which window's labels show
    // them.
    if (model.rtuLink)
        Master.setTrace([this](const QString& t) { showTrace(Tx, true, t); }, [this](const QString& t) { showTrace(Rx, false, t); });

    setWindowTitle(QStringLiteral("%1 %2.%3 - Monitor").arg(model.programTitle).arg(model.versionMajor).arg(model.versionMinor));
    Module1::SplitCommandLine(3);
    // Missing arguments read as empty, so a bare start falls back to the defaults below.
    auto arg = [&s](int i) { return i < s.CommandArgs.size() ? s.CommandArgs[i] : QString(); };

    const double address = vb::Val(arg(3));
    for (int a = 1; a <= 255; ++a)
        ComboAddress->addItem(QStringLiteral(" %1").arg(a));
    // An address outside 1..255 selects the last entry, 255; 7.5 rounds half to even to 8 and
    // selects index 7.
    ComboAddress->setCurrentIndex(address >= 1 && address <= 255 ? int(vb::RoundHalfEven(address)) - 1 : 254);

    // The port argument is rounded before the range check; 0 or 17 fall back to COM 1.
    const double portValue = vb::RoundHalfEven(vb::Val(arg(1)));
    const int port = portValue >= 1 && portValue <= 16 ? int(portValue) : 1;
    for (int p = 1; p <= 16; ++p)
        ComboCom->addItem(QStringLiteral("COM %1").arg(p));
    ComboCom->setCurrentIndex(port - 1);

    static const char* const speeds[] = {"4800", "9600", "19200", "38400", "57600"};
    int baud = model.defaultBaudIndex;
    for (int i = 0; i < 5; ++i) {
        ComboBaud->addItem(QString::fromLatin1(speeds[i]));
        // A speed found anywhere in the settings argument, such as 9600 in "9600,n,8,1", picks
        // that entry; without one the model's default index stays.
        if (arg(2).contains(QLatin1String(speeds[i])))
            baud = i;
    }
    ComboBaud->setCurrentIndex(baud);

    fillTypeLists();
    // Forcing masks and pending flags start cleared for this session.
    s.ForceInputsOff = s.ForceInputsOn = s.ForceOutputsOff = s.ForceOutputsOn = 0;
    s.InputForcingPending = s.OutputForcingPending = vb::False;

    adjustSize();
    // The window is fixed at the size its layout asks for and centred on the primary screen's
    // available area.
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // With a port on the command line, communication starts at once and the Utility menu stays
    // disabled.
    if (!arg(1).isEmpty()) {
        MenuUtility->setEnabled(false);
        StartStop_Click();
    }
}

void FormMain::Form_Unload(int&)
{
    // A request waiting for its reply is abandoned rather than left to run under the closing.
    frameState().StopCalibration = vb::True;
    // The end runs no destructor: the port goes now, or its exclusive use and its lock file would
    // outlive the program and keep every later program from it. Nothing more is sent.
    if (link().PortOpen())
        link().setPortOpen(false);
    // Does not return unless a test override is set.
    testtools::EndProgram();
}

void FormMain::ComboCom_Click()
{
    // Stored 1-based, so index 0 is COM 1.
    frameState().PortNumber = int16_t(ComboCom->currentIndex() + 1);
}

void FormMain::ComboBaud_Click()
{
    frameState().BaudIndex = int16_t(ComboBaud->currentIndex());
}

void FormMain::ComboAI_Change(int Index)
{
    if (Index < 0 || Index >= int(ComboAI.size()))
        return;
    QComboBox* types = ComboAI[size_t(Index)];
    if (!types->isEditable())
        return;
    // Every cycle writes the chosen entry's code: a text that names no entry must not leave
    // none chosen, which would write "no type" to the controller.
    const QString typed = types->currentText().trimmed();
    // A name matches whole and without regard to case; failing that, a number is taken as an
    // entry's index, so "2" picks the third entry.
    int named = types->findText(typed, Qt::MatchFixedString);
    if (named < 0) {
        bool isCode = false;
        const int code = typed.toInt(&isCode, 10);
        if (isCode && code >= 0 && code < types->count())
            named = code;
    }
    if (named >= 0)
        types->setCurrentIndex(named);
    // The edit text is reset to the chosen entry, so an unmatched text reverts to the previous
    // choice.
    types->setEditText(types->currentIndex() >= 0 ? types->itemText(types->currentIndex()) : QString());
}

void FormMain::ComboAddress_Complete()
{
    completedAddress_ = ComboAddress->currentText();
}

void FormMain::ComboAddress_Change()
{
    QPalette p = ComboAddress->palette();
    // A text that names no slave turns the box red; otherwise the application's base colour comes
    // back.
    if (testtools::slaveAddressOf(ComboAddress->currentText()) == 0)
        p.setColor(QPalette::Base, testtools::colours::kRed);
    else
        p.setColor(QPalette::Base, QApplication::palette(ComboAddress).color(QPalette::Base));
    ComboAddress->setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// Link

testtools::RegisterLink& FormMain::link()
{
    if (monitorModel().rtuLink)
        return vb::installedOr<testtools::RegisterLink>(Master);
    return vb::installedOr<testtools::RegisterLink>(smrxLink_);
}

// The traffic shows in the window that owns the request: the calibration window while it is
// open (the monitor's poll is stopped then), else the monitor.
void FormMain::showTrace(QLabel* monitorBox, bool tx, const QString& text)
{
    // With a calibration window whose matching box exists, the text goes there; otherwise it goes
    // to the monitor's label, if that label was built.
    if (FormTara* tara = FormTara::instance()) {
        if (FormTara::Box* box = tx ? tara->Tx : tara->Rx) {
            box->setText(text);
            return;
        }
    }
    if (monitorBox)
        monitorBox->setText(text);
}

QString FormMain::addressText() const
{
    // While the box names no slave nothing goes out; otherwise the requests keep the address
    // last completed, not one half typed (typing 255 passes 2 and 25, other devices' addresses
    // on a shared line).
    const QString shown = ComboAddress->currentText();
    return testtools::slaveAddressOf(shown) == 0 ? shown : completedAddress_;
}

void FormMain::setLinkForTests(testtools::RegisterLink* link)
{
    vb::installed<testtools::RegisterLink>() = link;
}

int32_t& FormMain::startReplyTimeoutMs()
{
    // Reply timeout applied when the smrx path opens the port; it is returned by reference, so
    // callers can change the value later starts use.
    static int32_t ms = 100;
    return ms;
}

void FormMain::StartStop_Click()
{
    if (monitorModel().rtuLink) {
        startStopOverRtu();
        return;
    }
    testtools::FrameState& s = frameState();
    // Stopping closes the port at once, stops the timer and sets the lamp to kLampDark.
    if (s.Communicating) {
        s.StopCalibration = vb::True;
        s.Communicating = vb::False;
        TimerTx.stop();
        link().setPortOpen(false);
        ShpComm->setFillColor(testtools::colours::kLampDark);
        setStartStopLook(false);
        Frame1->setEnabled(true);
        return;
    }

    s.Communicating = vb::True;
    s.FirstCycle = vb::True;
    setStartStopLook(true);
    testtools::RegisterLink& l = link();
    l.setCommPort(s.PortNumber);
    l.setSettings(SettingsText(s.BaudIndex));
    l.setReplyTimeout(startReplyTimeoutMs());
    l.setPortOpen(true);
    // LastError after the open shows whether it worked; any non-zero code is reported and the
    // start is undone.
    const int16_t status = l.LastError();
    if (status != 0) {
        testtools::reportPortOpenError(status);
        if (l.PortOpen())
            l.setPortOpen(false);
        setStartStopLook(false);
        Frame1->setEnabled(true);
        s.Communicating = vb::False;
        return;
    }
    s.StopCalibration = vb::False;

    int32_t reg = monitorModel().firmwareVersionRegister;
    int16_t count = 1;
    int16_t version[8] = {};
    // The firmware version register holds hundredths: 123 shows as 1.23. A failed read leaves the
    // box as it was.
    if (Module1::ReadRegisters(reg, count, version))
        SoftVer->setText(vb::Format(version[0] / 100.0, QStringLiteral("##0.00")));

    // minMaxDisplay is tested first because MinValoreAN is only built with it; while the Min box
    // is still empty, the extremes start at the opposite ends of the 16-bit range.
    if (monitorModel().minMaxDisplay && MinValoreAN[0]->text().isEmpty()) {
        for (int n = 1; n <= 4; ++n) {
            s.AnalogMin[size_t(n)] = 32767;
            s.AnalogMax[size_t(n)] = -32768;
        }
    }
    TimerTx.start();
    // Port settings are locked while communicating.
    Frame1->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Poll tick

int32_t FormMain::windowLeftTwips() const
{
    // Window position in twips: x = 100 pixels at 15 twips per pixel gives 1500.
    return int32_t(vb::RoundHalfEven(x() * forms::screenTwipsPerPixel()));
}

int32_t FormMain::windowTopTwips() const
{
    return int32_t(vb::RoundHalfEven(y() * forms::screenTwipsPerPixel()));
}

void FormMain::TimerTx_Timer()
{
    if (monitorModel().rtuLink) {
        tickOverRtu();
        return;
    }
    // A tick that finds another running (a timer event or a box's loop inside its wait)
    // returns at once: one request at a time on the port.
    if (inTick_ || inCycle_)
        return;
    inTick_ = true;
    testtools::FrameState& s = frameState();

    // Pending events run first; a stop clicked among them ends the tick without polling.
    vb::DoEvents();
    if (!s.Communicating) {
        inTick_ = false;
        return;
    }
    // The timer is restarted only if communication is still on after the cycle, so the next
    // interval counts from the end of this one.
    TimerTx.stop();
    ShpComm->setFillColor(testtools::colours::kLampDark);
    const int32_t left = windowLeftTwips();
    const int32_t top = windowTopTwips();
    // A tick in which the window has moved sends nothing and only records the new position; a
    // cycle that returns true lights the lamp.
    if (left != s.LastLeft || top != s.LastTop) {
        s.LastLeft = left;
        s.LastTop = top;
    } else if (InviaStringaIO()) {
        ShpComm->setFillColor(testtools::colours::kLampBright);
    }
    if (s.Communicating)
        TimerTx.start();
    inTick_ = false;
}

// ---------------------------------------------------------------------------------------------
// Operator commands

void FormMain::Command1_Click()
{
    testtools::FrameState& s = frameState();
    if (!Command1)
        return;
    // ModeChanged leaves the command word to the cycle; a click while stopped also starts
    // communication.
    const bool on = !s.TestInputsEnabled;
    s.TestInputsEnabled = vb::Flag(on);
    Command1->setText(on ? monitorModel().disableTestCaption : monitorModel().enableTestCaption);
    for (QCheckBox* box : testBoxes())
        box->setEnabled(on);
    s.ModeChanged = vb::True;
    if (!s.Communicating)
        StartStop_Click();
}

void FormMain::ITest_Click(int Index)
{
    testtools::FrameState& s = frameState();
    if (!ITest[0])
        return;
    s.MaskChanged = vb::True;
    const std::vector<QCheckBox*> boxes = testBoxes();
    // All boxes are re-read on each click, so the masks always match every box, not just the
    // clicked one.
    for (int k = 0; k < int(boxes.size()); ++k) {
        const bool ticked = boxes[size_t(k)]->isChecked();
        int32_t& mask = k < 16 ? s.TestInputMask : s.TestInputMask2;
        // Boxes 0..15 set bits of TestInputMask, and boxes from 16 set bits of TestInputMask2
        // starting at bit 0: box 17 (I18) is bit 1 of the second mask.
        const int32_t bit = int32_t(1) << (k < 16 ? k : k - 16);
        mask = ticked ? (mask | bit) : (mask & ~bit);
    }
}

void FormMain::Q_Click(int)
{
    testtools::FrameState& s = frameState();
    if (!Q[0])
        return;
    int32_t word = 0;
    // Q1..Q15 add bits 0..14, and Q16 subtracts 32768, so the word is the signed 16-bit value: Q1
    // with Q16 gives 1 - 32768 = -32767.
    for (int k = 0; k < 15; ++k)
        if (Q[size_t(k)]->isChecked())
            word += int32_t(1) << k;
    if (Q[15]->isChecked())
        word -= 32768;
    s.OutputWord = word;
    s.OutputChanged = vb::True;
    if (!s.Communicating)
        StartStop_Click();
}

std::optional<double> FormMain::DacEntryValue(const QString& answer)
{
    // Only a plain number: read from its start, a unit, an exponent, a second separator or a
    // prefix would give a value a hundred times smaller, or none, and drive the output to it.
    static const QRegularExpression plain(QStringLiteral("^-?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    QString text = answer.trimmed();
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    const bool minus = text.startsWith(QLatin1Char('-'));
    if (minus)
        text.remove(0, 1);
    // Padding gives every number at least three digits before the separator and two after;
    // dropping the separator yields hundredths. "1,5" becomes "0001,50000", then "000150", which
    // is 150; "7" becomes "7.0000", then "700"; further decimals are cut, so "1.239" gives 123.
    QChar separator = QLatin1Char('.');
    if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) {
        if (!text.contains(QLatin1Char('.')))
            separator = QLatin1Char(',');
        text = QStringLiteral("000") + text + QStringLiteral("0000");
    } else {
        text += QStringLiteral(".0000");
    }
    const qsizetype at = text.indexOf(separator);
    const QString number = (minus ? QStringLiteral("-") : QString()) + text.left(at) + text.mid(at + 1, 2);
    // The range check keeps the value within int32 for the cast in TextDac_Click.
    const double value = vb::RoundHalfEven(vb::Val(number));
    if (value < -2147483648.0 || value > 2147483647.0)
        return std::nullopt;
    return value;
}

void FormMain::TextDac_Click(int n)
{
    testtools::FrameState& s = frameState();
    // n is 1-based: analogOutputs and TextDac are indexed n - 1, while DacValue and DacChanged are
    // indexed n.
    const testtools::AnalogOutput& out = monitorModel().analogOutputs[size_t(n - 1)];
    // No answer, or an empty one, leaves the output untouched.
    const QString answer = dialogs::current().InputBox(out.prompt, out.title, QString()).value_or(QString());
    if (!answer.isEmpty()) {
        const std::optional<double> entry = DacEntryValue(answer);
        // Values are in hundredths and the limit is included: with a limit of 1000, "10" gives
        // 1000 and is taken, while "10.01" gives 1001 and beeps.
        if (!entry || *entry < 0 || *entry > out.limit) {
            dialogs::current().Beep();
        } else {
            s.DacValue[size_t(n)] = int32_t(*entry);
            TextDac[size_t(n - 1)]->setText(vb::Format(s.DacValue[size_t(n)] / 100.0, QStringLiteral("##0.00")));
        }
        // DacChanged is set for any non-empty answer, rejected ones included.
        s.DacChanged[size_t(n)] = vb::True;
    }
    if (!s.Communicating)
        StartStop_Click();
}

void FormMain::ResetMinMaxAN_Click(int n)
{
    testtools::FrameState& s = frameState();
    // Both extremes restart from the channel's current reading.
    s.AnalogMin[size_t(n)] = s.AnalogValues[size_t(n)];
    s.AnalogMax[size_t(n)] = s.AnalogValues[size_t(n)];
}

// Stops the monitor's link so the calibration can have the port, and waits for the calibration
// window to unload.
void FormMain::MenuTaratura_Click()
{
    // On the RTU link this stop only clears Communicating, so the timer may still be armed.
    if (frameState().Communicating)
        StartStop_Click();
    // The stopped link's next tick would still poll on the port the calibration opens, then
    // close it under the calibration: that tick's closing happens now.
    if (monitorModel().rtuLink && !tickRunning() && TimerTx.isActive()) {
        TimerTx.stop();
        if (link().PortOpen())
            link().setPortOpen(false);
    }
    // Inside a tick the window would open within the pending request's wait and ask the link
    // while that request holds it: it opens once the tick has returned.
    if (tickRunning()) {
        // calibrationAsked_ keeps repeated menu picks during a tick to one pending retry, which
        // calls this method again after one wait slice.
        if (!calibrationAsked_) {
            calibrationAsked_ = true;
            QTimer::singleShot(comm::kWaitSliceMs, this, [this] {
                calibrationAsked_ = false;
                MenuTaratura_Click();
            });
        }
        return;
    }
    FormTara::ShowModal(this);
}

// ---------------------------------------------------------------------------------------------
// The program's own RTU master: the start opens the port, the stop only flags it and the tick
// that contains or follows the stop closes it.

namespace testtools {

void reportPortOpenError(int16_t error)
{
    // Only the three known codes get a message; any other error only beeps.
    dialogs::current().Beep();
    const QString title = QStringLiteral("Errore nell'apertura della porta seriale");
    const int icon = dialogs::vbOKOnly | dialogs::vbExclamation;
    if (error == comm::ErrInvalidPort)
        dialogs::current().MsgBox(QStringLiteral("Porta seriale inesistente!"), icon, title);
    else if (error == comm::ErrPortAlreadyOpen)
        dialogs::current().MsgBox(QStringLiteral("Porta seriale già aperta!"), icon, title);
    else if (error == smrx::ErrPortUnavailable)
        dialogs::current().MsgBox(QStringLiteral("Porta seriale inesistente o già in uso!"), icon, title);
}

} // namespace testtools

void FormMain::startStopOverRtu()
{
    testtools::FrameState& s = frameState();
    if (s.Communicating) {
        s.StopCalibration = vb::True;
        s.Communicating = vb::False;
        setStartStopLook(false);
        Frame1->setEnabled(true);
        return;
    }

    s.Communicating = vb::True;
    s.FirstCycle = vb::True;
    setStartStopLook(true);
    testtools::RegisterLink& l = link();
    // The stopped link's last tick still holds the port: it goes on and re-arms itself.
    const bool lastTickPending = l.PortOpen() && (tickRunning() || TimerTx.isActive());
    if (!lastTickPending) {
        l.setCommPort(s.PortNumber);
        int16_t error = l.LastError();
        if (error == 0) {
            l.setSettings(SettingsText(s.BaudIndex));
            error = l.LastError();
        }
        if (error == 0) {
            l.setPortOpen(true);
            error = l.LastError();
        }
        // A zero error with the port still closed also counts as a failure; reportPortOpenError
        // then only beeps.
        if (error != 0 || !l.PortOpen()) {
            testtools::reportPortOpenError(error);
            if (l.PortOpen())
                l.setPortOpen(false);
            setStartStopLook(false);
            Frame1->setEnabled(true);
            s.Communicating = vb::False;
            return;
        }
    }
    s.StopCalibration = vb::False;
    // The timer starts only when no tick is running or armed, so a single chain of ticks runs at a
    // time.
    if (!tickRunning() && !TimerTx.isActive())
        TimerTx.start();
    Frame1->setEnabled(false);
}

void FormMain::tickOverRtu()
{
    if (inTick_ || inCycle_)
        return;
    inTick_ = true;
    TimerTx.stop();
    // The RTU tick skips the event pass, the window-move check and the lamp of the smrx tick, and
    // ignores the cycle's result.
    InviaStringaIO();
    // After a stop this tick is the one that closes the port, so the port stays open until the
    // last request has finished.
    if (frameState().Communicating)
        TimerTx.start();
    else if (link().PortOpen())
        link().setPortOpen(false);
    inTick_ = false;
}
