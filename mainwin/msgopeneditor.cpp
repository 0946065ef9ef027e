/*
 * Builds the editor notice as a fixed-size dialog: a wrapping label, a check box and a
 * right-aligned default OK button. Form_Load fills the captions from the language texts, and OK
 * stores the check box's choice in the settings before it unloads the form.
 */
#include "mainwin/msgopeneditor.h"

#include "core/state.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MsgOpenEditor::MsgOpenEditor()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    LblMsg = new QLabel(this);
    LblMsg->setWordWrap(true);
    LblMsg->setMinimumWidth(320);
    CheckShow = new QCheckBox(this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblMsg);
    layout->addWidget(CheckShow);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &MsgOpenEditor::OKButton_Click);
}

void MsgOpenEditor::Form_Load()
{
    setWindowTitle(Variabili_A::LangText(837));
    LblMsg->setText(Variabili_A::LangText(854));
    CheckShow->setText(Variabili_A::LangText(853));
    // The size is measured only after the captions are set, so the fixed size fits the translated
    // texts.
    adjustSize();
    setFixedSize(size());
    dialogs::current().Beep();
}

void MsgOpenEditor::OKButton_Click()
{
    if (CheckShow->isChecked())
        core::settings().ShowEditorNotice = false;
    Unload();
}
