// The monitor window's poll cycle: the model's steps in order, the displays they refresh and the
// lamps.
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "testtools/frame/commandword.h"
#include "testtools/frame/formmain.h"
#include "testtools/frame/gauge.h"
#include "testtools/frame/lamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>

using testtools::frameState;
using testtools::monitorModel;

namespace {

// Format patterns for vb::Format: one decimal for tenths shown as units (cold junction, analog
// inputs with the decimal point), two for hundredths (firmware version, analog output entries),
// none for whole numbers.
const QString kOneDecimal = QStringLiteral("##0.0");
const QString kTwoDecimals = QStringLiteral("##0.00");
const QString kWhole = QStringLiteral("###0");

} // namespace

// Runs the model's steps in order and stops at the first step that returns false, so the steps
// after it wait for the next pass; inCycle_ is what tickRunning() reports while a pass runs.
bool FormMain::InviaStringaIO()
{
    // A nested call while a pass is running sends nothing and reports an incomplete pass, so two
    // passes never mix their requests.
    if (inCycle_)
        return false;
    inCycle_ = true;
    bool complete = true;
    for (const testtools::PollStep& step : monitorModel().cycle) {
        if (!runStep(step)) {
            complete = false;
            break;
        }
    }
    inCycle_ = false;
    return complete;
}

bool FormMain::read(int32_t first, int16_t count, int16_t* buffer)
{
    return Module1::ReadRegisters(first, count, buffer);
}

void FormMain::write(int32_t first, int16_t count, const int16_t* buffer)
{
    // The result is kept in writeOk_ instead of being returned: runStep checks it once at its end,
    // and the analog outputs check it after each write.
    writeOk_ = Module1::WriteRegisters(first, count, buffer);
}

void FormMain::writeMask(int32_t first)
{
    const testtools::FrameState& s = frameState();
    // Only the low 16 bits of each mask are sent; maskWords is clamped to 1..2, so a model with
    // one mask word sends only TestInputMask, and a count of 0 still sends one word.
    int16_t words[2] = {static_cast<int16_t>(static_cast<uint16_t>(s.TestInputMask & 0xFFFF)),
                        static_cast<int16_t>(static_cast<uint16_t>(s.TestInputMask2 & 0xFFFF))};
    write(first, std::clamp<int16_t>(monitorModel().maskWords, 1, 2), words);
}

// False ends the cycle: a failed read, or a failed write when the model's policy says so.
bool FormMain::runStep(const testtools::PollStep& step)
{
    using K = testtools::StepKind;
    const testtools::FailurePolicy& policy = monitorModel().failurePolicy;
    testtools::FrameState& s = frameState();
    int16_t buffer[8] = {};
    // The buffer holds eight words and the count is clamped to 1..8, so no step reads or writes
    // past it; a step with count 0 moves one register.
    const int16_t count = std::clamp<int16_t>(step.count, 1, 8);
    // True when the read succeeded or when the policy lets a failed read go on; in that case the
    // step stores the buffer as it stands.
    auto readStep = [&] { return read(step.first, count, buffer) || !policy.failedReadEndsCycle; };
    // Cleared for each step, so a failed write of an earlier step does not end this one, and steps
    // that write nothing end on true.
    writeOk_ = true;

    switch (step.kind) {
    case K::ReadAnalogInputs:
        if (!readStep())
            return false;
        // At most four inputs are kept whatever the count; AnalogValues is indexed from 1, with
        // buffer word 0 going to input 1.
        for (int n = 1; n <= std::min<int>(count, 4); ++n)
            s.AnalogValues[size_t(n)] = buffer[n - 1];
        break;
    case K::ReadAuxValues:
        if (!readStep())
            return false;
        s.ColdJunction = buffer[0];
        break;
    case K::InputTypes:
        if (s.FirstCycle) {
            // A type that failed to read keeps its list's entry, and the cycle stays the first
            // until all were read: a zero taken for it would be written over the controller's type.
            const bool ok = read(step.first, count, buffer);
            typesUnread_ = !ok;
            if (!ok && policy.failedReadEndsCycle)
                return false;
            if (!ok)
                break;
            // A code the list does not hold keeps its entry; -1 leaves none chosen where the
            // list can show that.
            for (int n = 0; n < std::min<int>(count, 4); ++n) {
                QComboBox* types = ComboAI[size_t(n)];
                if ((buffer[n] >= 0 && buffer[n] < types->count()) || (buffer[n] == -1 && types->isEditable()))
                    types->setCurrentIndex(buffer[n]);
            }
        } else {
            // After the first cycle the lists are the source: each list's index is written back to
            // the controller on every pass.
            for (int n = 0; n < std::min<int>(count, 4); ++n)
                buffer[n] = int16_t(ComboAI[size_t(n)]->currentIndex());
            write(step.first, count, buffer);
            // With this policy a refused type write never ends the cycle.
            if (policy.typeWriteIgnored)
                writeOk_ = true;
        }
        break;
    case K::ReadDigitalInputs:
        if (!readStep())
            return false;
        s.InputWord = buffer[0];
        if (count >= 2)
            s.InputWord2 = buffer[1];
        break;
    case K::ReadDigitalOutputs:
        if (!readStep())
            return false;
        s.OutputReadback = buffer[0];
        break;
    case K::ReadEncoders: {
        // A count of 2: one request per encoder.
        const bool ok = count == 2 ? read(step.first, 2, buffer) && read(step.first + 2, 2, buffer + 2)
                                   : read(step.first, count, buffer);
        if (!ok && policy.failedReadEndsCycle)
            return false;
        showEncoders(buffer);
        break;
    }
    // The mask is written on the first cycle even when the types stayed unread, while FirstCycle
    // stays set, so it is written again on the next pass; ModeChanged makes a later CommandWord
    // step send the mode.
    case K::FirstCycleMask:
        if (s.FirstCycle) {
            if (!typesUnread_)
                s.FirstCycle = vb::False;
            writeMask(step.first);
            s.ModeChanged = vb::True;
        }
        break;
    case K::CommandWord:
        if (s.ModeChanged) {
            s.ModeChanged = vb::False;
            // The model gives both command words; the choice follows the operator's test-input
            // switch.
            buffer[0] = s.TestInputsEnabled ? monitorModel().commandWordTestInputs : monitorModel().commandWordNormal;
            write(step.first, 1, buffer);
        }
        break;
    case K::ChangedMask:
        if (s.MaskChanged) {
            s.MaskChanged = vb::False;
            writeMask(step.first);
        }
        break;
    case K::RefreshDisplays:
        refreshDisplays();
        break;
    case K::Outputs:
        if (s.OutputChanged) {
            // Only the low 16 bits of OutputWord go to the controller, as one register.
            buffer[0] = static_cast<int16_t>(static_cast<uint16_t>(s.OutputWord & 0xFFFF));
            write(step.first, 1, buffer);
            s.OutputChanged = vb::False;
        }
        break;
    case K::ReadOutputZeros:
    case K::ReadOutputGains:
    case K::ReadOutputRaws:
        if (!readStep())
            return false;
        for (int n = 1; n <= std::min<int>(count, 4); ++n) {
            testtools::OutputPoints& p = s.OutputScale[size_t(n)];
            (step.kind == K::ReadOutputZeros ? p.Zero : step.kind == K::ReadOutputGains ? p.Gain : p.Raw) = buffer[n - 1];
        }
        break;
    case K::AnalogOutputs:
        // Unchanged entries only show the read-back; a changed entry is turned into a raw value
        // from its points. Example: Zero 100, Gain 4100, full scale 1000, entry 500 gives 4000 ×
        // 500 / 1000 + 100 = 2100; the product is taken in 64 bits so it cannot overflow.
        for (int n = 1; n <= std::clamp<int>(monitorModel().analogOutputCount, 0, 4); ++n) {
            if (!s.DacChanged[size_t(n)]) {
                showAnalogOutput(n);
                continue;
            }
            // Without this cycle's points the raw value would be computed from zeros: the entry
            // waits for a cycle that reads them.
            if (outputPointsUnread_)
                continue;
            const testtools::OutputPoints& p = s.OutputScale[size_t(n)];
            const double raw = vb::RoundHalfEven(double(int64_t(p.Gain - p.Zero) * s.DacValue[size_t(n)])
                                                     / double(monitorModel().analogOutputFullScale)
                                                 + p.Zero);
            // Points far apart can ask for more than a word holds: the nearest word, never a wrap.
            buffer[0] = int16_t(std::clamp(raw, -32768.0, 32767.0));
            // One register per output, output n at step.first + n − 1.
            write(step.first + n - 1, 1, buffer);
            // A refused entry stays pending for the next pass only when the policy asks for it;
            // otherwise it is dropped.
            if (writeOk_ || !policy.failedOutputWriteStaysPending)
                s.DacChanged[size_t(n)] = vb::False;
            if (!writeOk_ && policy.failedWriteEndsCycle)
                return false;
        }
        break;
    case K::ReadDiagnosticWord:
        if (!readStep())
            return false;
        s.DiagnosticWord = buffer[0];
        ShowDiagnosticFlags();
        break;
    case K::ReadFirmwareVersion:
        // The version word is read unsigned in hundredths: 123 is shown as 1.23.
        if (read(step.first, 1, buffer) || !policy.failedReadEndsCycle)
            SoftVer->setText(vb::Format(uint16_t(buffer[0]) / 100.0, kTwoDecimals));
        else
            return false;
        break;
    case K::EndUnlessCommunicating:
        // Ends the pass here while not communicating, so the steps after it run only during
        // communication.
        return s.Communicating != 0;
    case K::ReadTrValues:
    case K::CommandWordReadBack:
    case K::ReadOutputPoints:
    case K::ForcingMasks:
        if (!runLaterStep(step, buffer))
            return false;
        break;
    }
    // A failed write ends the pass only when the policy says so.
    return writeOk_ || !policy.failedWriteEndsCycle;
}

// The steps of the programs whose registers start at 2000.
bool FormMain::runLaterStep(const testtools::PollStep& step, int16_t* buffer)
{
    using K = testtools::StepKind;
    testtools::FrameState& s = frameState();
    const bool failedReadEnds = monitorModel().failurePolicy.failedReadEndsCycle;
    const int16_t count = std::clamp<int16_t>(step.count, 1, 8);
    switch (step.kind) {
    case K::ReadTrValues: {
        // With the policy letting a failed read go on, the boxes and gauges show the buffer as it
        // stands.
        if (!read(step.first, count, buffer) && failedReadEnds)
            return false;
        QLineEdit* boxes[] = {ValoreTR1, ValoreTR2};
        testtools::Gauge* gauges[] = {GaugeTR1, GaugeTR2};
        for (int n = 0; n < std::min<int>(count, 2); ++n) {
            s.TrValues[size_t(n + 1)] = buffer[n];
            // Models without TR1 or TR2 leave these pointers null; the value is still stored.
            if (boxes[n])
                boxes[n]->setText(vb::Format(buffer[n], kWhole));
            if (gauges[n])
                gauges[n]->setValue(double(buffer[n]));
        }
        break;
    }
    case K::CommandWordReadBack: {
        // ModeChanged is cleared before the read, so a failed read is not tried again on every
        // pass.
        if (!s.ModeChanged)
            break;
        s.ModeChanged = vb::False;
        // A failed read does not end the cycle. Where the model skips the write, the controller
        // keeps its word; else the mode is written with RUN kept on.
        std::optional<int16_t> word;
        if (read(step.first, 1, buffer))
            word = buffer[0];
        else if (monitorModel().failurePolicy.failedCommandReadSkipsWrite)
            break;
        buffer[0] = testtools::commandWordFor(word, s.TestInputsEnabled != 0);
        write(step.first, 1, buffer);
        break;
    }
    case K::ReadOutputPoints: {
        // Kept for the AnalogOutputs step, which holds back pending entries while the points are
        // unread.
        outputPointsUnread_ = !read(step.first, count, buffer);
        if (outputPointsUnread_ && failedReadEnds)
            return false;
        // The words come in three blocks, zeros then gains then raws: count 6 gives two outputs,
        // Zero from words 0–1, Gain from 2–3 and Raw from 4–5; a count below 3 stores nothing.
        const int outputs = std::min(count / 3, 4);
        for (int n = 1; n <= outputs; ++n) {
            testtools::OutputPoints& p = s.OutputScale[size_t(n)];
            p.Zero = buffer[n - 1];
            p.Gain = buffer[outputs + n - 1];
            p.Raw = buffer[2 * outputs + n - 1];
        }
        break;
    }
    case K::ForcingMasks:
        // runForcingStep reports a failed write; it ends the pass only under the policy.
        if (!runForcingStep())
            return !monitorModel().failurePolicy.failedWriteEndsCycle;
        break;
    default:
        break;
    }
    return true;
}

QString FormMain::analogText(int32_t v, int n, bool openShort) const
{
    // With openShort, the extreme word values are shown as sensor states; the deviation passes
    // false because it is a difference, not a reading. With the decimal point ticked, 1234 is
    // shown as 123.4.
    if (openShort && v == 32767)
        return QStringLiteral("OPEN");
    if (openShort && v == -32768)
        return QStringLiteral("SHORT");
    if (DecimalPoint[size_t(n - 1)]->isChecked())
        return vb::Format(v / 10.0, kOneDecimal);
    return vb::Format(v, kWhole);
}

void FormMain::refreshDisplays()
{
    testtools::FrameState& s = frameState();
    ValoreGiunto->setText(vb::Format(s.ColdJunction / 10.0, kOneDecimal));
    for (int n = 1; n <= 4; ++n) {
        const int32_t v = s.AnalogValues[size_t(n)];
        ValoreAN[size_t(n - 1)]->setText(analogText(v, n, true));
        // Minimum, maximum and deviation are tracked only on models that show them; the deviation
        // is the span max − min.
        if (!monitorModel().minMaxDisplay)
            continue;
        s.AnalogMin[size_t(n)] = std::min(s.AnalogMin[size_t(n)], v);
        s.AnalogMax[size_t(n)] = std::max(s.AnalogMax[size_t(n)], v);
        s.AnalogDeviation[size_t(n)] = s.AnalogMax[size_t(n)] - s.AnalogMin[size_t(n)];
        MinValoreAN[size_t(n - 1)]->setText(analogText(s.AnalogMin[size_t(n)], n, true));
        MaxValoreAN[size_t(n - 1)]->setText(analogText(s.AnalogMax[size_t(n)], n, true));
        ScartoValoreAN[size_t(n - 1)]->setText(analogText(s.AnalogDeviation[size_t(n)], n, false));
    }
    // The lamps are repainted from the words the pass has read.
    ShowInputLeds();
    ShowOutputLeds();
}

void FormMain::showAnalogOutput(int n)
{
    testtools::FrameState& s = frameState();
    const testtools::OutputPoints& p = s.OutputScale[size_t(n)];
    // The inverse of the output scaling: Zero 100, Gain 4100, Raw 2100 and full scale 1000 give
    // 2000 × 1000 / 4000 = 500, shown as 5.00. Equal points would divide by zero, so the entry
    // keeps its last value.
    if (p.Gain != p.Zero) {
        const double v = vb::RoundHalfEven(double(p.Raw - p.Zero) * double(monitorModel().analogOutputFullScale)
                                           / double(p.Gain - p.Zero));
        // A negative read-back is shown as 0, and a model limit caps the value.
        s.DacValue[size_t(n)] = v < 0 ? 0 : int32_t(v);
        if (const std::optional<int32_t> limit = monitorModel().analogOutputs[size_t(n - 1)].readbackLimit)
            s.DacValue[size_t(n)] = std::min(s.DacValue[size_t(n)], *limit);
    }
    TextDac[size_t(n - 1)]->setText(vb::Format(s.DacValue[size_t(n)] / 100.0, kTwoDecimals));
}

namespace {

// Bit k of the word paints lamp k, bit 0 the first lamp; every one of the 16 lamps must exist.
void paint(std::array<testtools::Lamp*, 16>& lamps, int32_t word, const QColor& set, const QColor& clear)
{
    for (int k = 0; k < 16; ++k)
        lamps[size_t(k)]->setFillColor((word >> k) & 1 ? set : clear);
}

} // namespace

void FormMain::ShowInputLeds()
{
    paint(I, frameState().InputWord, testtools::colours::kLampBright, testtools::colours::kLedOff);
    // Bits 0–3 of InputWord2 paint I17 to I20; models without them leave IHigh null.
    for (size_t k = 0; k < IHigh.size(); ++k)
        if (IHigh[k])
            IHigh[k]->setFillColor((frameState().InputWord2 >> k) & 1 ? testtools::colours::kLampBright
                                                                       : testtools::colours::kLedOff);
}

void FormMain::ShowOutputLeds()
{
    paint(LedU, frameState().OutputReadback, testtools::colours::kRed, testtools::colours::kLedOff);
}

void FormMain::ShowDiagnosticFlags()
{
    paint(Flag, frameState().DiagnosticWord, testtools::colours::kRed, testtools::colours::kLampBright);
}

QString FormMain::FormatHexWord(int32_t value, int16_t withoutPrefix)
{
    // The value is taken unsigned, so a negative word such as −1 gives FFFFFFFF, of which the last
    // four digits, FFFF, are kept; 0x12 is padded to 0012.
    QString digits = QString::number(uint32_t(value), 16).toUpper();
    if (digits.size() > 4)
        digits = digits.mid(4, 4);
    digits = digits.rightJustified(4, QLatin1Char('0'));
    return withoutPrefix ? digits : QStringLiteral("0x") + digits;
}

int32_t FormMain::JoinedWords(int16_t high, int16_t low)
{
    // The two words are joined as eight hex digits and read back: high 1 and low −1 give 0001FFFF,
    // which is 131071; high −1 and low 2 give FFFF0002, which wraps to −65534.
    const QString digits = FormatHexWord(high, 1) + FormatHexWord(low, 1);
    return int32_t(digits.toUInt(nullptr, 16));
}

void FormMain::showEncoders(const int16_t* words)
{
    // Models that do not show encoders as numbers show "-", whatever was read.
    if (!monitorModel().encodersAsNumbers) {
        ValoreENC1->setText(QStringLiteral("-"));
        ValoreENC2->setText(QStringLiteral("-"));
        return;
    }
    ValoreENC1->setText(vb::Format(JoinedWords(words[0], words[1]), kWhole));
    ValoreENC2->setText(vb::Format(JoinedWords(words[2], words[3]), kWhole));
}
