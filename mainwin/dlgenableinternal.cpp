#include "mainwin/dlgenableinternal.h"

#include "core/state.h"
#include "core/texts.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/showmodal.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<DlgEnableInternal>& current()
{
    static QPointer<DlgEnableInternal> form;
    return form;
}

// Compares without stopping at the first difference, so the time taken says nothing.
bool sameCode(const QString& typed, const QString& code)
{
    const QByteArray a = typed.toUtf8(), b = code.toUtf8();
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

DlgEnableInternal* DlgEnableInternal::instance()
{
    return current().data();
}

bool DlgEnableInternal::IsLoaded()
{
    return !current().isNull();
}

DlgEnableInternal& DlgEnableInternal::Load()
{
    if (!current()) {
        current() = new DlgEnableInternal;
        try {
            current()->Form_Load();
        } catch (...) {
            delete current().data();
            throw;
        }
    }
    return *current();
}

void DlgEnableInternal::Unload()
{
    DlgEnableInternal* form = current().data();
    if (!form)
        return;
    current().clear();
    form->hide();
    if (form->isModal())
        form->done(QDialog::Rejected);
    form->deleteLater();
}

void DlgEnableInternal::ShowModal(QWidget* owner)
{
    DlgEnableInternal& form = Load();
    QPointer<DlgEnableInternal> guard(&form);
    mainwin::showModal(form, owner);
    // Leaving the modal loop any other way is the close box.
    if (guard && current() == guard)
        Unload();
}

void DlgEnableInternal::Form_Load()
{
    setWindowTitle(Variabili_A::LangText(114));
    LblWarning->setText(Variabili_A::LangText(847));
}

void DlgEnableInternal::OKButton_Click()
{
    if (!sameCode(TxtPwd->text(), internalUseAccessCode()))
        return;
    bool& flag = core::settings().InternalUseFlag;
    flag = !flag;
    Unload();
    FormNuovoPlc::Unload();
}

void DlgEnableInternal::CancelButton_Click()
{
    Unload();
}

void DlgEnableInternal::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (current() == this)
        Unload();
}
