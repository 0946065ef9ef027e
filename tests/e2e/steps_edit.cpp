// Steps 1 and 2: a new project drawn by keys, saved, closed and opened again.
//
// STAND-IN for steps 3 and 4 to work on until the owner's version lands: New through the model
// dialog, the contract's sheet put into the cell arrays (not typed), saved as projectFile.
#include "tests/e2e/scenario.h"

#include "core/sheet.h"
#include "core/state.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/mdiformmain.h"
#include "platform/forms/form.h"
#include "tests/support/sheetgrid.h"

#include <QComboBox>

namespace e2e {

void Scenario::stepDrawSheet()
{
    plcMemory = work(QStringLiteral("kr480.bin"));
    plc = startController(QStringLiteral("KR480x1"), plcMemory, 1);
    ASSERT_TRUE(plc->started());
    MDIFormMain& main = startLadrix();

    forms::setModalHookForTests([](QWidget& d) {
        auto* form = qobject_cast<FormNuovoPlc*>(&d);
        if (!form)
            return;
        for (size_t i = 0; i < form->Entries.size(); ++i)
            if (form->Entries[i].folder == QLatin1String("KR480x1"))
                form->ComboTipoPlc->setCurrentIndex(int(i));
        form->Command1_Click();
    });
    main.MenuNew_Click();
    forms::setModalHookForTests({});
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    core::settings().ComPortNumber = 1;

    using testsupport::putCell;
    testsupport::putSeparator(0, QStringLiteral("(Main)"));
    testsupport::putComment(1, 0, QStringLiteral("Pump P1"));
    testsupport::putRow(2, QStringLiteral("VCC NA:I1 NODO NA:I2"));
    for (int c = 4; c < 17; ++c)
        putCell(2, c, QStringLiteral("WIRE"));
    putCell(2, 17, QStringLiteral("BOB:Q1"));
    testsupport::putRow(3, QStringLiteral("VCC NA:I3 CURVA1"));
    // VW3 > 100 -> Q2
    putCell(5, 0, QStringLiteral("VCC"));
    putCell(5, 1, QStringLiteral("IFF:IF"));
    core::sheet().NumeroFunzioneLogicaCella_RC(5, 1) = -1;
    core::sheet().IndiceTipoFunzioneLogicaCella_RC(5, 1) = 14;
    testsupport::putParam(5, 1, 0, 1, 1, 3);
    testsupport::putParam(5, 1, 1, 103, 2, 0);
    testsupport::putParam(5, 1, 2, 1, 0, 100);
    for (int c = 2; c < 17; ++c)
        putCell(5, c, QStringLiteral("WIRE"));
    putCell(5, 17, QStringLiteral("BOB:Q2"));
    core::project().SheetModified = true;
    main.redrawPage();
    shot(1, main, QStringLiteral("started"));
}

void Scenario::stepSaveAndReopen()
{
    projectFile = work(QStringLiteral("Plant.lxp"));
    scripted->answerFile(projectFile);
    MDIFormMain::instance()->MenuSaveFileAs_Click();
    ASSERT_EQ(core::project().ProjectFile, projectFile) << scripted->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

} // namespace e2e
