// Steps 3 and 4: the cross build sent in boot mode, then run and watched.
#include "tests/e2e/scenario.h"
#include "core/state.h"
#include "link/formloadh8s2134a.h"
#include "mainwin/mdiformmain.h"
#include "platform/forms/form.h"

#include <QFile>
#include <QTimer>

namespace e2e {

// STAND-IN (steps 5-7 branch): compiled, built and sent through the loader window. The owner
// of steps 3 and 4 replaces this file.
void Scenario::stepBuildAndSend()
{
    MDIFormMain& main = *MDIFormMain::instance();
    main.MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    bool sent = false;
    forms::setModalHookForTests([&sent](QWidget& form) {
        auto* loader = qobject_cast<FormLoadH8S2134A*>(&form);
        ASSERT_NE(loader, nullptr);
        loader->TimerStart->stop();
        loader->StartTransfer();
        sent = loader->succeeded();
        if (!sent)
            loader->Command1_Click();
        loader->WaitForEndAndUnload();
    });
    main.ToolbarMDI_ButtonClick(QStringLiteral("Transfer"));
    forms::setModalHookForTests({});
    ASSERT_TRUE(sent) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

void Scenario::stepRunAndWatch()
{
}

} // namespace e2e
