#include "mainwin/showmodal.h"

#include <QPointer>

namespace mainwin {
namespace {
ModalHook& hook()
{
    static ModalHook h;
    return h;
}
} // namespace

void showModal(QDialog& form, QWidget* owner)
{
    if (hook()) {
        // Copied: the hook may install another hook for a nested form.
        ModalHook h = hook();
        h(form);
        return;
    }
    QPointer<QDialog> guard(&form);
    if (owner && form.parentWidget() != owner)
        form.setParent(owner, form.windowFlags() | Qt::Dialog);
    form.setWindowModality(Qt::ApplicationModal);
    form.exec();
}

ModalHook setModalHookForTests(ModalHook h)
{
    ModalHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace mainwin
