// Forcing of inputs and outputs: two rows of boxes under each row of lamps, one forcing the bit
// to 1 and one to 0, never both; four masks that the poll cycle writes.
#include "platform/vb/numeric.h"
#include "testtools/frame/formmain.h"
#include "testtools/frame/lamp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

using testtools::frameState;
using testtools::monitorModel;

namespace {

// Own mask and partner mask, partner row and pending flag of each row's handler.
struct ForceFamily {
    int32_t testtools::FrameState::*own;
    int32_t testtools::FrameState::*partner;
    int16_t testtools::FrameState::*pending;
};

} // namespace

std::array<QCheckBox*, 16>& FormMain::forceBoxes(ForceRow row)
{
    switch (row) {
    case ForceRow::Ioff:
        return Ioff;
    case ForceRow::Ion:
        return Ion;
    case ForceRow::Qoff:
        return Qoff;
    case ForceRow::Qon:
        break;
    }
    return Qon;
}

void FormMain::Ioff_Click(int Index)
{
    Force_Click(ForceRow::Ioff, Index);
}

void FormMain::Ion_Click(int Index)
{
    Force_Click(ForceRow::Ion, Index);
}

void FormMain::Qoff_Click(int Index)
{
    Force_Click(ForceRow::Qoff, Index);
}

void FormMain::Qon_Click(int Index)
{
    Force_Click(ForceRow::Qon, Index);
}

void FormMain::Force_Click(ForceRow row, int Index)
{
    using S = testtools::FrameState;
    static const auto family = [](ForceRow r) {
        switch (r) {
        case ForceRow::Ioff:
            return ForceFamily{&S::ForceInputsOff, &S::ForceInputsOn, &S::InputForcingPending};
        case ForceRow::Ion:
            return ForceFamily{&S::ForceInputsOn, &S::ForceInputsOff, &S::InputForcingPending};
        case ForceRow::Qoff:
            return ForceFamily{&S::ForceOutputsOff, &S::ForceOutputsOn, &S::OutputForcingPending};
        case ForceRow::Qon:
            break;
        }
        return ForceFamily{&S::ForceOutputsOn, &S::ForceOutputsOff, &S::OutputForcingPending};
    };
    static const auto partnerOf = [](ForceRow r) {
        switch (r) {
        case ForceRow::Ioff:
            return ForceRow::Ion;
        case ForceRow::Ion:
            return ForceRow::Ioff;
        case ForceRow::Qoff:
            return ForceRow::Qon;
        case ForceRow::Qon:
            break;
        }
        return ForceRow::Qoff;
    };
    if (Index < 0 || Index > 15 || !forceBoxes(row)[size_t(Index)])
        return;
    S& s = frameState();
    const ForceFamily f = family(row);
    const ForceRow partnerRow = partnerOf(row);
    QCheckBox* own = forceBoxes(row)[size_t(Index)];
    QCheckBox* partner = forceBoxes(partnerRow)[size_t(Index)];
    const int32_t bit = int32_t(1) << Index;

    s.*f.pending = vb::True;
    if (own->isChecked()) {
        // Unticking the partner runs its handler here, before its mask is read below.
        if (partner->isChecked()) {
            {
                const QSignalBlocker quiet(partner);
                partner->setChecked(false);
            }
            Force_Click(partnerRow, Index);
        }
        s.*f.own |= bit;
    } else {
        s.*f.own &= ~bit;
    }
    if (partner->isChecked())
        s.*f.partner |= bit;
    else
        s.*f.partner &= ~bit;
    if (!s.Communicating)
        StartStop_Click();
}

void FormMain::buildForceRow(QGridLayout* g, int gridRow, std::array<QCheckBox*, 16>& boxes, ForceRow row,
                             const QString& caption)
{
    for (int k = 0; k < 16; ++k) {
        if (k < 15) {
            boxes[size_t(k)] = new QCheckBox(g->parentWidget());
            g->addWidget(boxes[size_t(k)], gridRow, k, Qt::AlignCenter);
        } else {
            // The last box carries the row's caption into the column after it; its holder puts
            // the box itself under its lamp (placeForceCaptions).
            auto* holder = new QWidget(g->parentWidget());
            auto* h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            boxes[size_t(k)] = new QCheckBox(caption, holder);
            h->addWidget(boxes[size_t(k)]);
            g->addWidget(holder, gridRow, k, 1, 2, Qt::AlignLeft);
        }
        connect(boxes[size_t(k)], &QCheckBox::clicked, this, [this, row, k] { Force_Click(row, k); });
    }
}

// Inputs over outputs: captions, lamps, the row forcing to 1 and the row forcing to 0.
QWidget* FormMain::buildForcingFrames()
{
    auto* area = new QWidget(this);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    auto frame = [&](QGroupBox*& box, const QString& title, std::array<testtools::Lamp*, 16>& lamps, const char* prefix) {
        box = new QGroupBox(title, area);
        auto* g = new QGridLayout(box);
        g->setHorizontalSpacing(2);
        for (int k = 0; k < 16; ++k) {
            auto* label = new QLabel(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k + 1), box);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(0, 0, 255));
            label->setPalette(p);
            g->addWidget(label, 0, k, Qt::AlignCenter);
            lamps[size_t(k)] = new testtools::Lamp(14, box);
            lamps[size_t(k)]->setFillColor(testtools::colours::kLedOff);
            g->addWidget(lamps[size_t(k)], 1, k, Qt::AlignCenter);
        }
        v->addWidget(box);
        return g;
    };
    QGridLayout* inputs = frame(FrameInputs, monitorModel().inputsFrameCaption, I, "I");
    buildForceRow(inputs, 2, Ion, ForceRow::Ion, QStringLiteral("--> Force input to \"1\""));
    buildForceRow(inputs, 3, Ioff, ForceRow::Ioff, QStringLiteral("--> Force input to \"0\""));
    QGridLayout* outputs = frame(FrameOutputs, QStringLiteral("Digital Outputs Q1..Q16"), LedU, "Q");
    buildForceRow(outputs, 2, Qon, ForceRow::Qon, QStringLiteral("--> Force output to \"1\""));
    buildForceRow(outputs, 3, Qoff, ForceRow::Qoff, QStringLiteral("--> Force output to \"0\""));
    placeForceCaptions(inputs);
    placeForceCaptions(outputs);
    return area;
}

// The row captions stand in the column after the sixteen lamp columns, the captioned box itself
// where the boxes above and below it in the other columns stand.
void FormMain::placeForceCaptions(QGridLayout* g)
{
    const int column = evenColumns(g, 16);
    g->setColumnStretch(16, 1);
    const QLayoutItem* plain = g->itemAtPosition(2, 0);
    const int inset = plain ? (column - plain->sizeHint().width()) / 2 : 0;
    int captions = 0;
    for (int row = 2; row < g->rowCount(); ++row) {
        if (QLayoutItem* item = g->itemAtPosition(row, 15); item && item->widget() && item->widget()->layout()) {
            item->widget()->layout()->setContentsMargins(inset, 0, 0, 0);
            captions = std::max(captions, item->widget()->sizeHint().width());
        }
    }
    g->setColumnMinimumWidth(16, std::max(0, captions - column));
}

// One mask as one register. Its pending flag was cleared before: a refused mask is not written
// again, so a controller that keeps refusing it costs one cycle, not every cycle.
bool FormMain::writeForcingMask(int32_t reg, int32_t mask)
{
    int16_t one = 1;
    const int16_t word = int16_t(uint16_t(mask & 0xFFFF));
    return Module1::WriteRegisters(reg, one, &word);
}

// The first cycle after a start gives the controller every mask again; then the pairs the boxes
// changed. A failed write ends the cycle.
bool FormMain::runForcingStep()
{
    testtools::FrameState& s = frameState();
    const std::array<int32_t, 4>& reg = monitorModel().forcingRegisters;
    if (s.FirstCycle) {
        s.FirstCycle = vb::False;
        if (!writeForcingMask(reg[0], s.ForceInputsOff) || !writeForcingMask(reg[1], s.ForceInputsOn)
            || !writeForcingMask(reg[2], s.ForceOutputsOff) || !writeForcingMask(reg[3], s.ForceOutputsOn))
            return false;
    }
    if (s.InputForcingPending) {
        s.InputForcingPending = vb::False;
        if (!writeForcingMask(reg[0], s.ForceInputsOff) || !writeForcingMask(reg[1], s.ForceInputsOn))
            return false;
    }
    if (s.OutputForcingPending) {
        s.OutputForcingPending = vb::False;
        if (!writeForcingMask(reg[2], s.ForceOutputsOff) || !writeForcingMask(reg[3], s.ForceOutputsOn))
            return false;
    }
    return true;
}
