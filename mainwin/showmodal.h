#pragma once
// Every modal form is shown through here. Tests install a hook that runs in place of the modal
// loop, so that they drive the form from code and nothing waits for a human.
#include <QDialog>
#include <functional>

namespace mainwin {

using ModalHook = std::function<void(QDialog& form)>;

// Shows the form modally, owned by owner when given, and returns when it is closed, hidden or
// unloaded. With a hook installed the hook runs instead.
void showModal(QDialog& form, QWidget* owner = nullptr);

// Installs the hook (an empty function: the real modal loop again); returns the previous one.
ModalHook setModalHookForTests(ModalHook hook);

} // namespace mainwin
