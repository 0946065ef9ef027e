// The toolbar's "Debug" switch, which starts and ends the online monitor, and what the monitor
// asks of the main window.
#include "core/state.h"
#include "mainwin/formnomidescrizioni.h"
#include "mainwin/mdiformmain.h"
#include "monitor/formdebug.h"
#include "monitor/monitor_ui.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

class MainMonitorUi : public monitor::MonitorUi {
public:
    explicit MainMonitorUi(MDIFormMain& main)
        : main_(main)
    {
    }
    void releaseDebugButton() override
    {
        main_.ToolbarButton(QStringLiteral("Debug"))->setChecked(false);
        main_.DebugButton_Click(false);
    }
    bool mainButtonEnabled(const QString& key) const override
    {
        const QAction* button = main_.ToolbarButton(key);
        return button && button->isEnabled();
    }
    void setMainButtonEnabled(const QString& key, bool enabled) override
    {
        if (QAction* button = main_.ToolbarButton(key))
            button->setEnabled(enabled);
    }
    bool menuEnabled(const QString& name) const override
    {
        const QMenu* menu = main_.Menu(name);
        return menu && menu->menuAction()->isEnabled();
    }
    void setMenuEnabled(const QString& name, bool enabled) override
    {
        if (QMenu* menu = main_.Menu(name))
            menu->menuAction()->setEnabled(enabled);
    }
    bool variableWindowLoaded() const override { return core::variableWindow().FormNomiDescrizioniCaricato; }
    void pressVariableUpdate() override { FormNomiDescrizioni::CmdUpdate_Press(); }
    void setVariableWindowEnabled(bool enabled) override
    {
        if (FormNomiDescrizioni* window = FormNomiDescrizioni::instance())
            window->setEnabled(enabled);
    }
    void hideVariableWindow() override { FormNomiDescrizioni::Hide(); }
    void unloadVariableWindow() override { FormNomiDescrizioni::Unload(); }

private:
    MDIFormMain& main_;
};

} // namespace

void MDIFormMain::installMonitorUi(bool install)
{
    static std::unique_ptr<MainMonitorUi> ui;
    if (install) {
        ui = std::make_unique<MainMonitorUi>(*this);
        monitor::setMonitorUi(ui.get());
    } else if (ui && &monitor::monitorUi() == ui.get()) {
        monitor::setMonitorUi(nullptr);
        ui.reset();
    }
}

void MDIFormMain::DebugButton_Click(bool byUser)
{
    QAction* button = ToolbarButton(QStringLiteral("Debug"));
    if (PressButtonBusy && byUser) {
        // A second click inside the guard is undone; setting the value raises no click.
        button->setChecked(!button->isChecked());
        return;
    }
    PressButtonBusy = true;
    TimerPressButton->start();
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
    PressButtonBusy = false;
    TimerPressButton->stop();
}
