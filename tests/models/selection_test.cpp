// Binding the project to a catalogue row.
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/plc_ids.h"
#include "core/state.h"
#include "core/texts.h"
#include "fixture.h"

#include "core/project_ui.h"
#include "platform/vb/err.h"

#include <gtest/gtest.h>

namespace {

class Selection : public modeltest::ProgramFolder {};

// A model name from the settings or a project file that the catalogue does not hold, however
// it is spelled, never survives the selection: the first row takes its place.
TEST_F(Selection, UnknownModelFallsBackToTheFirstRow)
{
    for (const char* name : {"", "NOPE", "kr470a", "KR470A ", "../../etc", "..\\Vostek\\KR310", "MT560/"}) {
        core::settings().PlcType = QString::fromLatin1(name);
        C_File::SelectPlcModel();
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A")) << name;
        EXPECT_EQ(core::project().IdPlc, plc_ids::KR470A);
        EXPECT_EQ(core::model().ContactsTableName, QStringLiteral("Contatti_KR470"));
    }
}

TEST_F(Selection, KnownModelKeepsItsName)
{
    core::settings().PlcType = QStringLiteral("MT560");
    C_File::SelectPlcModel();
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    EXPECT_EQ(core::project().IdPlc, plc_ids::MT560);
    EXPECT_EQ(core::model().CompilerType, QStringLiteral("H8-2148"));
    EXPECT_EQ(core::model().CoilsTableName, QStringLiteral("Bobine_MT"));
    EXPECT_EQ(Variabili_A::LangText(351), QStringLiteral("Selezionare il tipo di PLC"));
}

// A selection that cannot finish leaves the earlier one working.
TEST_F(Selection, FailedSelectionKeepsTheEarlierOne)
{
    selectModel(QStringLiteral("KR310"));
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("DROP TABLE Parametri_MT"));
    core::settings().PlcType = QStringLiteral("MT640");
    EXPECT_THROW(C_File::SelectPlcModel(), vb::Error);
    EXPECT_EQ(core::project().IdPlc, plc_ids::KR310);
    ASSERT_TRUE(core::model().ParamRecordset);
    core::model().ParamRecordset->MoveFirst();
    EXPECT_FALSE(core::model().ParamRecordset->EOF());
    EXPECT_FALSE(Variabili_A::LangText(343).isEmpty());
}

// A catalogue whose folder name would lead out of the model folders is refused.
TEST_F(Selection, FolderNamesOfTheCatalogueMustBePlain)
{
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("UPDATE PLC_Supportati SET NomeDIRPlc = '../KR470A' WHERE ID = 1"));
    core::settings().PlcType = QStringLiteral("anything");
    EXPECT_THROW(C_File::SelectPlcModel(), vb::Error);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("anything"));
}

TEST_F(Selection, KnownModelNames)
{
    EXPECT_TRUE(C_File::IsKnownPlcType(QStringLiteral("ZELTON")));
    for (const char* name : {"zelton", "", "..", "KR470A/..", "KR470A\\x", "C:KR470A"})
        EXPECT_FALSE(C_File::IsKnownPlcType(QString::fromLatin1(name))) << name;
}

TEST_F(Selection, EnsureProjectRunsNewOnlyWithoutAModel)
{
    struct NewCommand : core::ProjectUi {
        void runNewProjectCommand() override { ++runs; }
        int runs = 0;
    } ui;
    core::setProjectUi(&ui);
    C_File::EnsureProject();
    core::project().PlcChosen = true;
    C_File::EnsureProject();
    EXPECT_EQ(ui.runs, 1);
}

} // namespace
