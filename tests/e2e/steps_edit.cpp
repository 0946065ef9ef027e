// Steps 1 and 2: a new project drawn by keys, saved, closed and opened again.
#include "tests/e2e/scenario.h"
#include "core/state.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/mdiformmain.h"
#include "platform/forms/form.h"
#include "tests/support/sheetgrid.h"

#include <QComboBox>

namespace e2e {

// STAND-IN (steps 5-7 branch): a KR480x1 project made through the model dialog, its rows put
// directly. The owner of steps 1 and 2 replaces this file.
void Scenario::stepDrawSheet()
{
    plcMemory = work(QStringLiteral("kr480.bin"));
    plc = startController(QStringLiteral("KR480x1"), plcMemory, 1);
    ASSERT_TRUE(plc->started());
    MDIFormMain& main = startLadrix();
    forms::setModalHookForTests([](QWidget& d) {
        auto* form = qobject_cast<FormNuovoPlc*>(&d);
        ASSERT_NE(form, nullptr);
        for (size_t i = 0; i < form->Entries.size(); ++i)
            if (form->Entries[i].folder == QLatin1String("KR480x1"))
                form->ComboTipoPlc->setCurrentIndex(int(i));
        form->Command1_Click();
    });
    main.MenuNew_Click();
    forms::setModalHookForTests({});
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    core::settings().ComPortNumber = 1;
    testsupport::putSeparator(0, QStringLiteral("(Main)"));
    testsupport::putRow(2, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    testsupport::putRow(4, QStringLiteral("VCC NA:I2 WIRE BOB:Q2"));
    main.redrawPage();
    shot(1, main, QStringLiteral("started"));
}

// STAND-IN: saved under projectFile.
void Scenario::stepSaveAndReopen()
{
    projectFile = work(QStringLiteral("Plant.lxp"));
    scripted->answerFile(projectFile);
    MDIFormMain::instance()->MenuSaveFileAs_Click();
    ASSERT_EQ(core::project().ProjectFile, projectFile) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

} // namespace e2e
