/*
 * Asks for an access code and, when the typed text matches the code in force, inverts the shared
 * InternalUseFlag setting, then unloads this dialog and FormNuovoPlc. The constructor builds the
 * widgets and wires the two buttons. Form_Load, run later, gives the title and the prompt their
 * language texts. A wrong code leaves everything as it was, the dialog included.
 */
#include "mainwin/dlgenableinternal.h"

#include "core/state.h"
#include "core/texts.h"
#include "mainwin/formnuovoplc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Compares without stopping at the first difference, so the time taken says nothing.
bool sameCode(const QString& typed, const QString& code)
{
    const QByteArray a = typed.toUtf8(), b = code.toUtf8();
    // Unequal lengths already make diff nonzero. The loop walks the typed text and wraps the index
    // over the code, so typing "12" against a three-byte code fails on the length alone.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (int i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a[i]) ^ uchar(b.isEmpty() ? 0 : b[i % b.size()]));
    return diff == 0;
}
} // namespace

QString internalUseAccessCode()
{
    const QString fromEnvironment = qEnvironmentVariable("LADRIX_INTERNAL_CODE");
    return fromEnvironment.isEmpty() ? QStringLiteral("7590") : fromEnvironment;
}

DlgEnableInternal::DlgEnableInternal()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing does not delete the dialog object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    LblWarning = new QLabel(this);
    TxtPwd = new QLineEdit(this);
    TxtPwd->setEchoMode(QLineEdit::Password);
    TxtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*", whatever the style
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Annulla"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblWarning);
    layout->addWidget(TxtPwd);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &DlgEnableInternal::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &DlgEnableInternal::CancelButton_Click);
}

void DlgEnableInternal::Form_Load()
{
    setWindowTitle(Variabili_A::LangText(114));
    LblWarning->setText(Variabili_A::LangText(847));
}

void DlgEnableInternal::OKButton_Click()
{
    // A wrong code returns without a message, leaving the dialog open with the typed text for
    // another try.
    if (!sameCode(TxtPwd->text(), internalUseAccessCode()))
        return;
    bool& flag = core::settings().InternalUseFlag;
    // This is a toggle, not a set: a second correct entry restores the previous value.
    flag = !flag;
    Unload();
    FormNuovoPlc::Unload();
}

void DlgEnableInternal::CancelButton_Click()
{
    Unload();
}
