/*
 * Shows the memory card window for the project's model. memoryCardPicture finds the model's
 * photograph in a fixed table. The constructor builds the layout, and Form_Load sets the texts and
 * the picture. START sets MemoryCardFlag, runs the main window's send command, clears the flag and
 * unloads the window.
 */
#include "link/formmemorycard.h"

#include "core/state.h"
#include "core/texts.h"
#include "link/link_ui.h"
#include "platform/forms/windowfunctions.h"
#include "platform/shell/paths.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using Variabili_A::LangText;

QString memoryCardPicture(const QString& plcType)
{
    // Each row lists, separated by spaces, the models that share one picture.
    static const struct {
        const char* models;
        const char* file;
    } table[] = {
        {"KR310", "memokr310.jpg"},
        {"KR480x1 KR480x2", "memokr480.jpg"},
        {"KR470A KR470Ax1 KR470AUC", "memokr470.jpg"},
        {"JB700 QKR303", "memoJB700.jpg"},
        {"RCQ900", "memoRCQ900.jpg"},
        {"MT640", "memoMT640.jpg"},
        {"MT560", "memoMT560.jpg"},
    };
    for (const auto& row : table)
        if (!plcType.isEmpty() && QString::fromLatin1(row.models).split(QLatin1Char(' ')).contains(plcType))
            return QStringLiteral("\\fileinc\\") + QLatin1String(row.file);
    return {};
}

FormMemoryCard::FormMemoryCard()
{
    setObjectName(QStringLiteral("FormMemoryCard"));
    // The user closes it with its close box; it has no minimise or maximise button.
    setWindowFlags(Qt::Dialog);
    forms::setWindowFunctions(*this, forms::WindowFunction::Close | forms::WindowFunction::Move);
    Label1 = new QLabel(this);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    Label1->setWordWrap(true);
    Image1 = new QLabel(this);
    Image1->setScaledContents(true);
    // The picture is scaled into a fixed 320×240 frame.
    Image1->setFixedSize(320, 240);
    Command1 = new QPushButton(QStringLiteral("START"), this);
    Command1->setDefault(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Label1);
    box->addWidget(Image1, 0, Qt::AlignHCenter);
    box->addWidget(Command1, 0, Qt::AlignHCenter);
    // The window keeps the size of its contents and cannot be resized.
    box->setSizeConstraint(QLayout::SetFixedSize);
    connect(Command1, &QPushButton::clicked, this, &FormMemoryCard::Command1_Click);
}

void FormMemoryCard::Form_Load()
{
    setWindowTitle(LangText(834));
    Label1->setText(LangText(833));
    const QString picture = memoryCardPicture(core::settings().PlcType);
    // A missing or unreadable file leaves the frame empty: the text says what to do.
    Image1->setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(shell::joinPath(core::app().AppPath, picture)));
    // The frame is hidden when no picture loaded, leaving only the text and the button.
    Image1->setVisible(!Image1->pixmap().isNull());
}

void FormMemoryCard::Command1_Click()
{
    // The flag is true only while the send command runs, and the window unloads once it returns.
    core::project().MemoryCardFlag = true;
    plclink::linkUi().runSendCommand();
    core::project().MemoryCardFlag = false;
    Unload();
}
