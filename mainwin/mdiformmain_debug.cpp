// The toolbar's "Debug" switch, which starts and ends the online monitor, and what the monitor
// asks of the main window.
#include "link/formleggidatiplc.h"
#include "mainwin/formnomidescrizioni.h"
#include "mainwin/mdiformmain.h"
#include "monitor/formdebug.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

void MDIFormMain::DebugButton_Click(bool byUser)
{
    QAction* button = ToolbarButton(QStringLiteral("Debug"));
    // PressButtonBusy is set on every pass and cleared when TimerPressButton fires, so user clicks
    // within that time are undone; calls with byUser false always pass through.
    if (PressButtonBusy && byUser) {
        // A second click inside the guard is undone; setting the value raises no click.
        button->setChecked(!button->isChecked());
        return;
    }
    PressButtonBusy = true;
    TimerPressButton->start();
    // The button's state after the click decides: checked loads the monitor only if a controller
    // answers, otherwise the button is unchecked again; unchecked unloads it.
    if (button->isChecked()) {
        if (FormDebug::CheckConnectedPLC())
            FormDebug::Load();
        else
            button->setChecked(false);
    } else {
        FormDebug::Unload();
    }
}

void MDIFormMain::TimerPressButton_Timer()
{
    // Stopping the timer makes the guard last a single period.
    PressButtonBusy = false;
    TimerPressButton->stop();
}

void MDIFormMain::releaseDebugButton()
{
    // Unchecking first makes the call below take the unload branch; byUser false keeps the guard
    // from undoing it.
    ToolbarButton(QStringLiteral("Debug"))->setChecked(false);
    DebugButton_Click(false);
}

bool MDIFormMain::mainButtonEnabled(const QString& key) const
{
    const QAction* button = ToolbarButton(key);
    // A missing button reads as disabled, as does a missing menu, address list or data-table
    // window below; the setters skip what is absent.
    return button && button->isEnabled();
}

bool MDIFormMain::menuEnabled(const QString& name) const
{
    const QMenu* menu = Menu(name);
    return menu && menu->menuAction()->isEnabled();
}

void MDIFormMain::setMenuEnabled(const QString& name, bool enabled)
{
    if (QMenu* menu = Menu(name))
        menu->menuAction()->setEnabled(enabled);
}

bool MDIFormMain::addressListEnabled() const
{
    return ComboID && ComboID->isEnabled();
}

void MDIFormMain::setAddressListEnabled(bool enabled)
{
    if (ComboID)
        ComboID->setEnabled(enabled);
}

bool MDIFormMain::dataTablesEnabled() const
{
    const FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance();
    return tables && tables->isEnabled();
}

void MDIFormMain::setDataTablesEnabled(bool enabled)
{
    if (FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance())
        tables->setWindowEnabled(enabled);
}

void MDIFormMain::setVariableWindowEnabled(bool enabled)
{
    if (FormNomiDescrizioni* window = FormNomiDescrizioni::instance())
        window->setEnabled(enabled);
}

void MDIFormMain::hideVariableWindow()
{
    FormNomiDescrizioni::Hide();
}
