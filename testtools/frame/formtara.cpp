/*
 * Builds and runs the calibration window from the program-wide CalibrationModel, which must be set
 * before the window is constructed because every control is laid out from it once. Entry writes
 * the access code to the controller and starts TimerTaratura. Each tick sends the selected point
 * and any pending command or step, reads the live values and status words, and colours the point
 * buttons. The buttons change only the shared frameState(). beginTalk and endTalk bracket every
 * exchange on the link, so that leaving or closing the window while a request waits ends that
 * exchange and closes the port.
 */
#include "testtools/frame/formtara.h"

#include "platform/shell/paths.h"
#include "platform/smrx/accesscodes.h"
#include "platform/vb/numeric.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"
#include "testtools/frame/calibration.h"
#include "testtools/frame/formmain.h"
#include "testtools/frame/framestate.h"
#include "testtools/frame/module1.h"
#include "testtools/frame/registerlink.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <utility>

namespace testtools {
namespace {

// Wraps the model as the type argument that both the setter and the getter below give to
// vb::programWide.
struct CalibrationModelSlot {
    CalibrationModel model;
};

// Register addresses: the tick writes the selected point to kPointRegister and an action or a step
// to kCommandRegister, and entry writes the access code to kAccessRegister.
constexpr int kPointRegister = 60;
constexpr int kCommandRegister = 61;
constexpr int kAccessRegister = 63;
// Entry starts the first tick after 100 ms. Each tick that finds the access code still valid
// restarts the timer at 10 ms.
constexpr int kFirstTickMs = 100;
constexpr int kNextTickMs = 10;
// While a tick is pending or talking, Form_Unload refuses the close and tries again after this
// delay.
constexpr int kCloseRetryMs = 200;

// The access code never appears in a window: its mirror box only tells whether it is held.
const QString kCodeHeld = QStringLiteral("****");
// Shown in a live box when its read fails, or outside calibration when the model asks for it.
const QString kNoValue = QStringLiteral("-----");

// A control placed at a rectangle of twips.
template <class W>
void place(W* w, const QRect& r)
{
    w->Move(r.x(), r.y(), r.width(), r.height());
}

// Takes the font by value, so the window's own font() stays regular.
QFont boldFont(QFont f)
{
    f.setBold(true);
    return f;
}

// A box set to the text it shows is still laid out and repainted: on a dead line every 10 ms tick
// would repaint the window for nothing.
void show(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

// Call before FormTara is constructed: the layout is read from the model only in the constructor,
// while the handlers read it again on every call.
void setCalibrationModel(const CalibrationModel& model)
{
    vb::programWide<CalibrationModelSlot>().model = model;
}

// Returns a reference into the slot, so a later setCalibrationModel changes what existing holders
// of this reference see.
const CalibrationModel& calibrationModel()
{
    return vb::programWide<CalibrationModelSlot>().model;
}

} // namespace testtools

using testtools::calibrationModel;
using testtools::frameState;

// The timers are only connected here; neither runs until entry or close starts it.
FormTara::FormTara()
{
    buildControls();
    connect(&TimerTaratura, &QTimer::timeout, this, &FormTara::TimerTaratura_Timer);
    connect(&TimerClose, &QTimer::timeout, this, &FormTara::TimerClose_Timer);
}

void FormTara::buildControls()
{
    const testtools::CalibrationModel& model = calibrationModel();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(forms::pixelRect(0, 0, model.width, model.height).size());
    if (model.sizeable) {
        // A sizeable window never shrinks below its controls and has no maximize button.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                       | Qt::WindowMinimizeButtonHint);
        // setFixedSize set the minimum and maximum alike. Raising only the maximum keeps the
        // designed size as the minimum, so the window can grow but never shrink below its
        // controls.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    KeyEnterTar = new Button(QStringLiteral("ENTRA IN TARATURA"), this);
    KeyEscTar = new Button(QStringLiteral("ESCI DA TARATURA"), this);
    testtools::place(KeyEnterTar, model.enterButton);
    testtools::place(KeyEscTar, model.leaveButton);
    for (Button* b : {KeyEnterTar, KeyEscTar})
        b->setFont(testtools::boldFont(font()));
    connect(KeyEnterTar, &QPushButton::clicked, this, &FormTara::KeyEnterTar_Click);
    connect(KeyEscTar, &QPushButton::clicked, this, &FormTara::KeyEscTar_Click);

    // KeyTipoTar is indexed by point code, so it gets one slot more than the highest code and
    // holes stay nullptr. For example, codes 0, 2 and 5 give six slots with 1, 3 and 4 empty. With
    // no points, highest stays -1 and the vector is empty. With a duplicate code, the later
    // point's button takes the slot.
    int highest = -1;
    for (const testtools::CalibrationPoint& p : model.points)
        highest = std::max(highest, p.code);
    KeyTipoTar.assign(size_t(highest + 1), nullptr);
    for (const testtools::CalibrationPoint& p : model.points) {
        auto* b = new PointButton(p.caption, this);
        testtools::place(b, p.place);
        b->setVisible(p.visible);
        const int code = p.code;
        // The code is captured by value, so each button reports its own point to KeyTipoTar_Click.
        connect(b, &QPushButton::clicked, this, [this, code] { KeyTipoTar_Click(code); });
        KeyTipoTar[size_t(code)] = b;
    }

    TextInfo = new forms::Placed<QPlainTextEdit>(this);
    testtools::place(TextInfo, model.infoBox);
    TextInfo->setReadOnly(true);
    // Two lines fit the box whole: no scroll bars to cover the second.
    TextInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TextInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextInfo->document()->setDocumentMargin(1);
    TextInfo->setFont(testtools::boldFont(font()));
    {
        QPalette p = TextInfo->palette();
        p.setColor(QPalette::Base, testtools::colours::kInfoBack);
        p.setColor(QPalette::Text, Qt::blue);
        TextInfo->setPalette(p);
    }
    // buildBottom creates KeyActionTar, which buildVariantOptions and buildTraces never touch; the
    // three only add controls.
    buildBottom();
    buildVariantOptions();
    buildTraces();
}

void FormTara::buildBottom()
{
    const testtools::CalibrationModel& model = calibrationModel();

    // ValoreTar[i] pairs with model.liveRegisters[i] in runTick, so the boxes must follow the
    // register order.
    for (const QRect& r : model.liveBoxes) {
        auto* box = new Box(QStringLiteral("0"), this);
        testtools::place(box, r);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f(QStringLiteral("Tahoma"), model.liveBoxFontPoints);
        f.setBold(true);
        box->setFont(f);
        box->setTextMargins(0, 0, 0, 0);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Qt::yellow);
        box->setPalette(p);
        ValoreTar.push_back(box);
    }

    // Execute, +1, +10 on the left, save, -1, -10 on the right; 0 lies hidden below the window.
    static const char* const captions[] = {"0 - NESSUNA TARATURA", "ESEGUI TARATURA", "SALVA TARATURA", "+ 1",
                                           "- 1", "+ 10", "- 10"};
    const QRect& a = model.actionButtons;
    // Two columns share the area's width less a 120 gap, and three rows share its height. A 5000
    // by 1500 area gives columns 2440 wide, the right one at x + 2560, and rows 500 high holding
    // buttons 470 tall.
    const int columnWidth = (a.width() - 120) / 2;
    const int rowHeight = a.height() / 3;
    for (int i = 0; i <= 6; ++i) {
        auto* b = new Button(QString::fromLatin1(captions[i]), this);
        b->setFont(testtools::boldFont(font()));
        if (i == 0) {
            // Button 0 goes 60 below the hidden mirror boxes and shows only when they do.
            testtools::place(b, QRect(model.hiddenBoxes.x(), model.hiddenBoxes.y() + model.hiddenBoxes.height() + 60, 2400, 375));
            b->setVisible(model.mirrorBoxesVisible);
        } else {
            // Even indexes go right and odd ones left; (i - 1) / 2 puts 1 and 2 in row 0, 3 and 4
            // in row 1, and 5 and 6 in row 2.
            const int column = (i == 2 || i == 4 || i == 6) ? 1 : 0;
            const int row = (i - 1) / 2;
            testtools::place(b, QRect(a.x() + column * (columnWidth + 120), a.y() + row * rowHeight, columnWidth, rowHeight - 30));
        }
        // The index in KeyActionTar is the index KeyActionTar_Click receives.
        connect(b, &QPushButton::clicked, this, [this, i] { KeyActionTar_Click(i); });
        KeyActionTar.push_back(b);
    }

    // The legend: two disabled buttons as colour swatches, each with its label.
    const QRect& l = model.legend;
    const QColor* swatches[] = {&testtools::colours::kNotCalibrated, &testtools::colours::kCalibrated};
    const char* const legendTexts[] = {"Taratura non eseguita", "Taratura già eseguita"};
    for (int i = 0; i < 2; ++i) {
        // With legendCalibratedFirst, i = 1, the calibrated swatch, takes row 0 and the other
        // takes row 1.
        const int row = model.legendCalibratedFirst ? 1 - i : i;
        const int top = l.y() + row * l.height() / 2;
        auto* swatch = new PointButton(this);
        testtools::place(swatch, QRect(l.x(), top, model.legendSwatch.width(), model.legendSwatch.height()));
        swatch->setEnabled(false);
        swatch->setBackColor(*swatches[i]);
        auto* label = new forms::Placed<QLabel>(QString::fromUtf8(legendTexts[i]), this);
        label->setFont(testtools::boldFont(font()));
        // Each label starts 105 past its swatch's right edge and takes the rest of the legend's
        // width.
        const int labelLeft = model.legendSwatch.width() + 105;
        testtools::place(label, QRect(l.x() + labelLeft, top, l.width() - labelLeft, 375));
    }

    // Without a picture, ImageDip stays nullptr, which KeyTipoTar_Click checks before loading one.
    if (model.pictureShown) {
        const QRect& pic = model.pictureBox;
        auto* dipLabel = new forms::Placed<QLabel>(model.pictureCaption, this);
        dipLabel->setFont(testtools::boldFont(font()));
        testtools::place(dipLabel, QRect(pic.x(), pic.y(), pic.width(), 255));
        ImageDip = new forms::Placed<QLabel>(this);
        ImageDip->setFrameShape(QFrame::Box);
        ImageDip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        testtools::place(ImageDip, QRect(pic.x(), pic.y() + 270, pic.width(), pic.height() - 270));
    }

    const QRect& h = model.hiddenBoxes;
    // Each of the three mirror boxes gets a third of the area less a 60 gap, in the order
    // password, type, action.
    const int w = h.width() / 3;
    TextPasswordTar = new Box(QStringLiteral("Pass"), this);
    TextTipoTaratura = new Box(QStringLiteral("Tipo"), this);
    TextAzioneTar = new Box(QStringLiteral("Azione"), this);
    int n = 0;
    for (Box* b : {TextPasswordTar, TextTipoTaratura, TextAzioneTar}) {
        testtools::place(b, QRect(h.x() + n++ * w, h.y(), w - 60, h.height()));
        b->setVisible(model.mirrorBoxesVisible);
    }
    // Explicit places from the model then override the computed grid.
    placeActionButtons();
}

void FormTara::placeActionButtons()
{
    const std::vector<QRect>& places = calibrationModel().actionButtonPlaces;
    // Place i goes to button i. Buttons beyond the list keep their grid place, and places beyond
    // the seven buttons are ignored.
    for (size_t i = 0; i < places.size() && i < KeyActionTar.size(); ++i)
        testtools::place(KeyActionTar[i], places[i]);
}

// The options as the window is designed, one group; which is selected and which enabled is set at
// each open.
void FormTara::buildVariantOptions()
{
    const testtools::CalibrationModel& model = calibrationModel();
    const testtools::VariantOptions& options = model.variantOptions;
    QFont f = testtools::boldFont(font());
    if (options.pointSize > 0)
        f.setPointSizeF(options.pointSize);
    auto* group = new QButtonGroup(this);
    // TipoKR470[i] stands for model.variants[i]; variant() relies on this match. Places without a
    // variant, or variants without a place, get no option.
    for (size_t i = 0; i < options.places.size() && i < model.variants.size(); ++i) {
        auto* option = new forms::Placed<QRadioButton>(model.variants[i].caption, this);
        option->setFont(f);
        testtools::place(option, options.places[i]);
        // A QButtonGroup is exclusive by default, so at most one variant is checked.
        option->setVisible(options.visible);
        group->addButton(option);
        TipoKR470.push_back(option);
    }
}

void FormTara::setVariantOptionsEnabled(bool enabled)
{
    for (QRadioButton* option : TipoKR470)
        option->setEnabled(enabled);
}

void FormTara::buildTraces()
{
    const testtools::CalibrationModel& model = calibrationModel();
    // An empty rectangle means no traces, and Tx and Rx stay nullptr. Otherwise the transmit half
    // sits left and the receive half right.
    if (!model.traceBoxes.isEmpty()) {
        const QRect& t = model.traceBoxes;
        const int w = t.width() / 2;
        const char* const captions[] = {"Buffer trasmissione:", "Buffer ricezione:"};
        Box** boxes[] = {&Tx, &Rx};
        for (int i = 0; i < 2; ++i) {
            auto* label = new forms::Placed<QLabel>(QString::fromUtf8(captions[i]), this);
            testtools::place(label, QRect(t.x() + i * w, t.y(), w - 60, 255));
            auto* box = new Box(this);
            box->setReadOnly(true);
            testtools::place(box, QRect(t.x() + i * w, t.y() + 270, w - 60, t.height() - 270));
            *boxes[i] = box;
        }
    }
}

void FormTara::showNoValue()
{
    // Without the flag, the boxes keep the last values the tick showed.
    if (calibrationModel().noValueOutsideCalibration)
        for (Box* box : ValoreTar)
            box->setText(testtools::kNoValue);
}

const testtools::CalibrationVariant& FormTara::variant() const
{
    // A static empty variant, so the returned reference stays valid for a model with no variants.
    static const testtools::CalibrationVariant none;
    const auto& variants = calibrationModel().variants;
    // Read anew each time: the option chosen when there is a choice.
    for (size_t i = 0; i < TipoKR470.size() && i < variants.size(); ++i)
        if (TipoKR470[i]->isChecked())
            return variants[i];
    // When no option is checked, or there are none, the first variant applies.
    return variants.empty() ? none : variants.front();
}

void FormTara::setBold(QPushButton* b, bool bold)
{
    QFont f = b->font();
    f.setBold(bold);
    b->setFont(f);
}

void FormTara::Form_Load()
{
    const testtools::MonitorModel& monitor = testtools::monitorModel();
    setWindowTitle(QStringLiteral("%1 %2.%3 - Taratura").arg(monitor.programTitle).arg(monitor.versionMajor).arg(monitor.versionMinor));
    // Each open starts outside calibration: only entry is enabled.
    KeyEscTar->setEnabled(false);
    for (Button* b : KeyActionTar)
        b->setEnabled(false);
    for (PointButton* b : KeyTipoTar)
        if (b)
            b->setEnabled(false);
    KeyEnterTar->setEnabled(true);
    const testtools::CalibrationModel& model = calibrationModel();
    const testtools::VariantOptions& options = model.variantOptions;
    for (size_t i = 0; i < TipoKR470.size(); ++i) {
        // A selectedAtOpen outside the options leaves none checked, and variant() then falls back
        // to the first variant.
        TipoKR470[i]->setChecked(int(i) == options.selectedAtOpen);
        TipoKR470[i]->setEnabled(options.enabledAtOpen.count(int(i)) != 0);
    }
    showNoValue();
    // primaryScreen can be null with no screen; the window then keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FormTara::setPointsEnabledForEntry()
{
    // Points missing from the variant's enabledOnEntry set stay disabled, and codes without a
    // button are skipped.
    const std::set<int>& enabled = variant().enabledOnEntry;
    for (size_t code = 0; code < KeyTipoTar.size(); ++code)
        if (PointButton* b = KeyTipoTar[code])
            b->setEnabled(enabled.count(int(code)) != 0);
}

void FormTara::KeyEnterTar_Click()
{
    testtools::FrameState& s = frameState();
    KeyEnterTar->setEnabled(false);
    // The entry button is already disabled, so a second click cannot queue the entry twice.
    if (talking()) {
        // The tick of the leaving still talks on the line: the entry follows its end.
        enterAfterTalk_ = true;
        return;
    }
    // The code is kept in frameState for the tick to compare against, while the mirror box only
    // shows that a code is held.
    const int16_t code = smrx::calibrationAccessCode();
    s.AccessCode = code;
    TextPasswordTar->setText(testtools::kCodeHeld);
    // StopCalibration stays False while calibrating, so runTick colours the points.
    s.StopCalibration = vb::False;

    testtools::LinkTarget* target = testtools::linkTarget();
    // Without a link target, nothing can be written, and the window returns to its closed state.
    if (!target) {
        abandonEntry();
        return;
    }
    testtools::RegisterLink& l = target->link();
    // The reply time-out stays as the monitor or the last command left it; a port the monitor
    // never opened has the master's own.
    if (!l.PortOpen()) {
        l.setCommPort(s.PortNumber);
        l.setSettings(FormMain::SettingsText(s.BaudIndex));
        l.raiseHandshakeLines();
        l.setPortOpen(true);
        // Ticking on a port that is not open would show calibration as on with nothing behind
        // it: say why, and give up.
        if (!l.PortOpen()) {
            testtools::reportPortOpenError(l.LastError());
            abandonEntry();
            return;
        }
    }
    int32_t first = testtools::kAccessRegister;
    int16_t count = 1;
    const int16_t word = code;
    // entering_ makes talking() true during the write, so a tick waits and a further entry is
    // deferred.
    beginTalk(entering_);
    const bool written = Module1::WriteRegisters(first, count, &word);
    // False means the user left during the write; endTalk has already closed the port and reset
    // the window.
    if (!endTalk(entering_))
        return;
    // Without the model flag, a failed access write still enters calibration and lets the tick's
    // code check decide.
    if (!written && calibrationModel().failedAccessWriteAbandonsEntry) {
        abandonEntry();
        return;
    }

    // Calibration starts at point 0 with no action, matching the bold on KeyTipoTar[0] below.
    s.CalibrationAction = 0;
    TextAzioneTar->setText(QStringLiteral("0"));
    s.CalibrationType = 0;
    TextTipoTaratura->setText(QStringLiteral("0"));
    KeyEscTar->setEnabled(true);
    for (Button* b : KeyActionTar)
        b->setEnabled(true);
    setPointsEnabledForEntry();
    // The variant stays fixed while calibrating, so variant() gives the same status registers to
    // every tick; leaving enables the options again.
    setVariantOptionsEnabled(false);
    for (PointButton* b : KeyTipoTar)
        if (b)
            setBold(b, false);
    if (!KeyTipoTar.empty() && KeyTipoTar[0])
        setBold(KeyTipoTar[0], true);
    TimerTaratura.setInterval(testtools::kFirstTickMs);
    TimerTaratura.start();
}

// Undoes a started entry: clears the code, stops calibration, closes the port if open and enables
// entry again.
void FormTara::abandonEntry()
{
    testtools::FrameState& s = frameState();
    s.AccessCode = 0;
    TextPasswordTar->setText(QStringLiteral("0"));
    s.StopCalibration = vb::True;
    if (testtools::LinkTarget* target = testtools::linkTarget()) {
        if (target->link().PortOpen())
            target->link().setPortOpen(false);
    }
    KeyEnterTar->setEnabled(true);
}

void FormTara::KeyEscTar_Click()
{
    testtools::FrameState& s = frameState();
    s.AccessCode = 0;
    TextPasswordTar->setText(QStringLiteral("0"));
    TextInfo->clear();
    // While the window talks, the entry comes back once the request waiting has ended.
    KeyEnterTar->setEnabled(!talking());
    enterAfterTalk_ = false;
    KeyEscTar->setEnabled(false);
    for (Button* b : KeyActionTar)
        b->setEnabled(false);
    for (PointButton* b : KeyTipoTar) {
        if (!b)
            continue;
        setBold(b, false);
        b->setEnabled(false);
        // No colour is passed, so the "calibrated / not calibrated" shading from the last session
        // does not remain.
        b->setBackColor(std::nullopt);
    }
    // With AccessCode now 0, the next tick fails its code check, closes the port and does not
    // restart the timer, which ends the calibration.
    s.StopCalibration = vb::True;
    setVariantOptionsEnabled(true);
    showNoValue();
    // A user who leaves does not wait for a silent controller: the request waiting ends now and
    // nothing more of its tick goes out.
    if (talking()) {
        // runTick checks this flag after every request and returns, and endTalk then closes the
        // port and resumes the link.
        leftWhileTalking_ = true;
        if (testtools::LinkTarget* target = testtools::linkTarget())
            target->link().abandonRequests();
    }
}

void FormTara::KeyActionTar_Click(int Index)
{
    testtools::FrameState& s = frameState();
    // Actions 1 and 2 replace any steps, and steps clear the action, so only one kind goes out per
    // tick. For example, +10 then -1 leaves PendingSteps at 9. Index 0 clears both. Any other
    // index changes nothing, not even the mirror box.
    switch (Index) {
    case 0:
        s.CalibrationAction = 0;
        s.PendingSteps = 0;
        break;
    case 1:
    case 2:
        s.CalibrationAction = Index;
        s.PendingSteps = 0;
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        // Indexes 3 to 6 map in order to +1, -1, +10 and -10.
        static const int32_t steps[] = {1, -1, 10, -10};
        s.CalibrationAction = 0;
        s.PendingSteps += steps[Index - 3];
        break;
    }
    default:
        return;
    }
    TextAzioneTar->setText(QString::number(Index));
}

void FormTara::KeyTipoTar_Click(int Index)
{
    const auto& points = calibrationModel().points;
    // The point is looked up by code, and a code not in the model is ignored.
    const auto row = std::find_if(points.begin(), points.end(), [Index](const auto& p) { return p.code == Index; });
    if (row == points.end())
        return;
    testtools::FrameState& s = frameState();
    // An execute, a save or steps still waiting were meant for the point selected when they were
    // clicked: sent after another point's code, they would adjust a point nobody touched.
    if (Index != s.CalibrationType) {
        s.PendingSteps = 0;
        if (s.CalibrationAction != 0) {
            s.CalibrationAction = 0;
            TextAzioneTar->setText(QStringLiteral("0"));
        }
    }
    s.CalibrationType = Index;
    TextTipoTaratura->setText(QString::number(Index));
    for (PointButton* b : KeyTipoTar)
        if (b)
            setBold(b, false);
    // buildControls put a button at every model point's code, so this slot is filled.
    setBold(KeyTipoTar[size_t(Index)], true);
    // A point without an instruction leaves the previous point's text in the box.
    if (row->instruction)
        TextInfo->setPlainText(*row->instruction);
    if (row->picture && ImageDip) {
        // Read anew on every selection; a file that is missing or no picture leaves the box
        // empty rather than showing another point's switches.
        QImageReader reader(shell::joinPath(shell::exeDir(), *row->picture));
        const QImage image = reader.read();
        if (image.isNull())
            ImageDip->clear();
        else
            ImageDip->setPixmap(QPixmap::fromImage(image));
    }
}

// The requests of a tick or of the entry take the user's input as it comes: ESCI and the window's
// close must be able to end their waits.
void FormTara::beginTalk(bool& phase)
{
    phase = true;
    // Cleared here so that a leave from an earlier talk does not cut this one short.
    leftWhileTalking_ = false;
    if (testtools::LinkTarget* target = testtools::linkTarget())
        target->link().setHoldsInput(false);
}

// False when the user left meanwhile: the port is closed and the calibration is out.
bool FormTara::endTalk(bool& phase)
{
    phase = false;
    testtools::LinkTarget* target = testtools::linkTarget();
    if (target)
        target->link().setHoldsInput(true);
    // The cleanup runs before any deferred entry, so that entry finds the port closed and opens it
    // anew.
    const bool left = std::exchange(leftWhileTalking_, false);
    if (left) {
        frameState().StopCalibration = vb::True;
        TimerTaratura.stop();
        if (target) {
            target->link().setPortOpen(false);
            target->link().resumeRequests();
        }
        // Entry is enabled again only if no access code is held, that is, if the user left.
        KeyEnterTar->setEnabled(frameState().AccessCode == 0);
    }
    if (std::exchange(enterAfterTalk_, false))
        KeyEnterTar_Click();
    return !left;
}

void FormTara::TimerTaratura_Timer()
{
    // A timeout during a talk is skipped; the timer stays active and fires again.
    if (talking())
        return;
    // The timer is stopped before the talk, so a tick never runs inside another; runTick restarts
    // it only after the access check.
    TimerTaratura.stop();
    beginTalk(inTick_);
    runTick();
    endTalk(inTick_);
}

void FormTara::runTick()
{
    testtools::FrameState& s = frameState();
    const testtools::CalibrationModel& model = calibrationModel();

    // A command goes out in the tick after its click or not at all, whatever became of the
    // point's write: kept, it would act on whatever point the line finds when it comes back.
    // A click that this tick's waits let through is the next tick's.
    const int32_t point = s.CalibrationType;
    const int32_t action = s.CalibrationAction;
    // The action is taken before the write, so a click during the write's wait is kept for the
    // next tick.
    s.CalibrationAction = 0;
    testtools::show(TextAzioneTar, QStringLiteral("0"));
    Module1::WriteSingleRegister(testtools::kPointRegister, point);
    // Each request is followed by this check, because its wait lets ESCI or a close run in
    // between.
    if (leftWhileTalking_)
        return;
    // A point chosen while that write waited: nothing goes out after the point it replaced.
    if (s.CalibrationType == point) {
        if (action != 0) {
            // A per-point reply time-out is set before the command goes out and stays on the link
            // for later requests.
            if (const std::optional<int32_t> timeout = testtools::commandReplyTimeout(model, point)) {
                if (testtools::LinkTarget* target = testtools::linkTarget())
                    target->link().setReplyTimeout(*timeout);
            }
            Module1::WriteSingleRegister(testtools::kCommandRegister, action);
        } else if (const int16_t step = testtools::takeStep(s.PendingSteps)) {
            Module1::WriteSingleRegister(testtools::kCommandRegister, step);
        }
    }

    for (size_t i = 0; i < model.liveRegisters.size() && i < ValoreTar.size(); ++i) {
        if (leftWhileTalking_)
            return;
        int32_t reg = model.liveRegisters[i];
        int16_t count = 1;
        int16_t value = 0;
        const bool ok = Module1::ReadRegisters(reg, count, &value);
        // After a leave, the boxes keep what showNoValue wrote.
        if (!leftWhileTalking_)
            testtools::show(ValoreTar[i], ok ? QString::number(value) : testtools::kNoValue);
    }
    if (leftWhileTalking_)
        return;

    const int16_t code = smrx::calibrationAccessCode();
    // The code is worked out anew each tick. If it is zero (left) or no longer matches the one
    // written at entry, the port closes and the timer is not restarted, ending the loop.
    if (s.AccessCode == 0 || s.AccessCode != code) {
        s.StopCalibration = vb::True;
        if (testtools::LinkTarget* target = testtools::linkTarget())
            target->link().setPortOpen(false);
        return;
    }
    // The timer is restarted before the status reads; a timeout that falls during them is skipped
    // by the talking() check.
    TimerTaratura.setInterval(testtools::kNextTickMs);
    TimerTaratura.start();

    const std::vector<int>& registers = variant().statusRegisters;
    std::map<int, int16_t> words;
    // A failed read keeps the previous word in CalibrationStatusWords and is left out of words, so
    // its points keep their colour.
    s.CalibrationStatusWords.resize(registers.size());
    for (size_t i = 0; i < registers.size(); ++i) {
        int32_t reg = registers[i];
        int16_t count = 1;
        int16_t value = 0;
        if (leftWhileTalking_)
            return;
        if (Module1::ReadRegisters(reg, count, &value)) {
            words[registers[i]] = value;
            s.CalibrationStatusWords[i] = value;
        }
    }
    // After ESCI, StopCalibration is True and the final reads do not repaint the cleared buttons.
    if (!s.StopCalibration)
        ShowCalibrationStatus(words);
}

void FormTara::ShowCalibrationStatus(const std::map<int, int16_t>& words)
{
    for (const auto& [point, calibrated] : testtools::pointsCalibrated(variant(), words)) {
        // Codes without a button are skipped, as are disabled points when the model colours only
        // enabled ones.
        if (point < 0 || point >= int(KeyTipoTar.size()) || !KeyTipoTar[size_t(point)])
            continue;
        if (calibrationModel().colourOnlyEnabledPoints && !KeyTipoTar[size_t(point)]->isEnabled())
            continue;
        KeyTipoTar[size_t(point)]->setBackColor(calibrated ? testtools::colours::kCalibrated : testtools::colours::kNotCalibrated);
    }
}

void FormTara::Form_Unload(int& Cancel)
{
    testtools::LinkTarget* target = testtools::linkTarget();
    // With no open port, nothing is talking, and the window closes at once.
    if (!target || !target->link().PortOpen())
        return;
    // When no tick is pending or talking, ESCI plus closing the port here is all that is needed.
    if (!TimerTaratura.isActive() && !talking()) {
        // No tick is left to close the port: waiting for one would retry for ever.
        KeyEscTar_Click();
        target->link().setPortOpen(false);
        return;
    }
    // Otherwise the close is refused and ESCI runs. The tick or endTalk then closes the port, so
    // the retry from TimerClose finds it closed and lets the window go.
    Cancel = 1;
    KeyEscTar_Click();
    TimerClose.setInterval(testtools::kCloseRetryMs);
    TimerClose.start();
}

void FormTara::TimerClose_Timer()
{
    // Stopped first so the retry runs once; Unload enters Form_Unload again.
    TimerClose.stop();
    FormTara::Unload();
}
