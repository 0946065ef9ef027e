/*
 * Lets the user pick the auto-save interval from the eight fixed entries of kIntervals and stores
 * it, in seconds, in the shared AutoSaveSeconds setting. The combo box's entry index is the index
 * into kIntervals. EntryOf maps the stored seconds to an entry when the form loads, and SecondsOf
 * maps the chosen entry back when OK is pressed. An event filter drops printable keys typed into
 * the box or its open list, so only the arrows or the mouse pick an entry.
 */
#include "mainwin/formautosave.h"

#include "core/state.h"
#include "core/texts.h"
#include "mainwin/mdiformmain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {
// One list entry: the text shown in the box and the seconds it stores. 3600 is the largest value
// and fits in int16_t.
struct Interval {
    const char* text;
    int16_t seconds;
};
// The one-digit entries carry three blanks before "min".
constexpr std::array<Interval, 8> kIntervals = {{
    {"30 sec", 30}, {"1   min", 60}, {"3   min", 180}, {"5   min", 300},
    {"10 min", 600}, {"15 min", 900}, {"30 min", 1800}, {"60 min", 3600},
}};
// This is an index into kIntervals, the "1 min" entry, not a count of minutes.
constexpr int kOneMinute = 1;
} // namespace

FormAutoSave::FormAutoSave()
{
    // No control box: the buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    LabelAutoSave = new QLabel(this);
    ComboAuto = new QComboBox(this);
    LabelAutoSave->setBuddy(ComboAuto);
    for (const Interval& i : kIntervals)
        ComboAuto->addItem(QString::fromLatin1(i.text));
    // No entry shows until Form_Load selects the stored interval.
    ComboAuto->setCurrentIndex(-1);
    ComboAuto->installEventFilter(this);
    // The open popup list receives its keys itself, so it needs the filter as well as the closed
    // box.
    ComboAuto->view()->installEventFilter(this);
    CmdOK = new QPushButton(this);
    CmdOK->setDefault(true);
    CmdCancel = new QPushButton(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelAutoSave);
    layout->addWidget(ComboAuto);
    layout->addLayout(buttons);

    connect(CmdOK, &QPushButton::clicked, this, &FormAutoSave::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FormAutoSave::CmdCancel_Click);
}

void FormAutoSave::Form_Load()
{
    setWindowTitle(Variabili_A::LangText(781));
    LabelAutoSave->setText(Variabili_A::LangText(782));
    CmdOK->setText(Variabili_A::LangText(432));
    CmdCancel->setText(Variabili_A::LangText(56));
    // A stored value not in the list, such as 120, gives -1 and leaves the box empty.
    ComboAuto->setCurrentIndex(EntryOf(core::settings().AutoSaveSeconds));
    // Kept above the main window, as its own dialog.
    if (MDIFormMain* main = MDIFormMain::instance())
        setParent(main, windowFlags());
    adjustSize();
    // Wide enough for its whole title, also under a window manager that puts its icon and
    // buttons on the title bar all the same.
    QFont titleFont = font();
    titleFont.setBold(true);
    // This leaves 130 pixels of room for the icon and the title-bar buttons: a 200-pixel title
    // asks for at least 330 pixels.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 130;
    // Only the width can grow; the height stays as adjustSize made it.
    setFixedSize(qMax(width(), titleWidth), height());
}

// This is a linear search that returns the first match, so 300 gives entry 3.
int FormAutoSave::EntryOf(int16_t seconds)
{
    for (size_t i = 0; i < kIntervals.size(); ++i)
        if (kIntervals[i].seconds == seconds)
            return int(i);
    return -1;
}

int16_t FormAutoSave::SecondsOf(int entry)
{
    // An entry outside the list, such as -1, gives 0.
    return entry >= 0 && entry < int(kIntervals.size()) ? kIntervals[size_t(entry)].seconds : int16_t(0);
}

int FormAutoSave::ComboAuto_KeyPress(int)
{
    return 0;
}

bool FormAutoSave::eventFilter(QObject* watched, QEvent* event)
{
    // Characters would pick an entry by its first letters; the arrow keys still choose.
    if ((watched == ComboAuto || watched == ComboAuto->view()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Enter and Esc carry non-printable text and the arrows carry none, so they pass on to the
        // box and the dialog.
        if (!text.isEmpty() && text.at(0).isPrint() && ComboAuto_KeyPress(text.at(0).unicode()) == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FormAutoSave::CmdOK_Click()
{
    // With nothing chosen, the one-minute entry is selected and stored at once, and the dialog
    // stays up showing it until OK is pressed again.
    if (ComboAuto->currentIndex() < 0) {
        ComboAuto->setCurrentIndex(kOneMinute);
        core::settings().AutoSaveSeconds = SecondsOf(kOneMinute);
        return;
    }
    core::settings().AutoSaveSeconds = SecondsOf(ComboAuto->currentIndex());
    Hide();
}

void FormAutoSave::CmdCancel_Click()
{
    Hide();
}

void FormAutoSave::reject()
{
    // Esc is routed to Cancel instead of the base reject.
    CmdCancel_Click();
}
