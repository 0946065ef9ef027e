// Whether the last build is still the program the project makes: every edit that changes what a
// compile reads makes it stale, whichever way it was made; what a compile does not read leaves it
// current; a panel's expansion found different is told apart.
#include "core/build_inputs.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "tests/support/programtest.h"
#include "tests/support/scopedenv.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using core::BuildCurrency;

// Fixture for the build-currency cases: LADRIX40_ROOT is set to the temp directory, so every model
// file it writes lands under Vostek/<PlcType>/ inside that directory, and its helpers build,
// record and rename a project the way the program's commands leave it.
class ProjectBuild : public testsupport::ProgramTest {
public: // the cases' edits write the files
    // A built project of the model: two rungs, one a C line, and its C files.
    void builtProject(const char* plcType)
    {
        // The model is set first because the compiler choice below and every writeModelFile path
        // read PlcType.
        core::settings().PlcType = QLatin1String(plcType);
        core::ModelState& m = core::model();
        // A type starting with "MT" (MT640 and MT560 in the cases) gets H8-2148 and any other gets
        // H8-2134, so "KR480x1" compiles with H8-2134.
        m.CompilerType = core::settings().PlcType.startsWith(QLatin1String("MT")) ? QStringLiteral("H8-2148") : QStringLiteral("H8-2134");
        m.PlcFileExtension = QStringLiteral("Utente.c");
        m.ProtocolSer = {QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-SLAVE"), QString()};
        core::InizializzaMemoriaCelle();
        testsupport::putSeparator(0, QStringLiteral("(Main)"));
        // Cells the cases edit come from these rows: (2,1) holds operand I1, (2,3) the coil whose
        // parameter is set to 100, and (4,3) the coil carrying the C line "Conta++;".
        testsupport::putRow(2, QStringLiteral("VCC NA:I1 WIRE BOB:T1"));
        testsupport::putParam(2, 3, 0, 4, 1, 100);
        testsupport::putRow(4, QStringLiteral("VCC NA:I2 WIRE BOB:c"));
        testsupport::putComment(4, 3, QStringLiteral("Conta++;"));
        // These exact bytes are rewritten by the "saved as they were" case, so the two must stay
        // identical or that case stops testing an unchanged file.
        writeModelFile(QStringLiteral("Utente.c"), "void Utente(void) { }\r\n");
        writeModelFile(QStringLiteral("DefVar.h"), "#define LIMITE 10\r\n");
        writeModelFile(QStringLiteral("messaggi.s20"), "  DC.B 'Allarme'\r\n");
        // Set to 1 so that clearing it in a case is a real change of the expansion.
        core::project().FpgaImageFlag = 1;
        savedAs(QStringLiteral("/home/tecnico/impianti/Plant.lxp"));
        // Recorded last, so the snapshot includes every field and file set above.
        built();
    }

    static void built()
    {
        // Marks the project Built and stores currentBuildInputs(); buildCurrency later compares
        // the live inputs against this record.
        core::project().BuildState = core::Built;
        core::recordBuild(core::currentBuildInputs());
    }
    // As the save commands leave the project's names.
    static void savedAs(const QString& file)
    {
        // In the cases, only the file name of this path counts: a new folder with the same name
        // stays Current, while a new name makes the build Stale.
        core::project().ProjectFile = file;
        core::project().ProjectUntitled = false;
        core::project().NewProject = false;
    }
    // As New leaves them.
    static void untitled()
    {
        // The placeholder name New leaves; a build recorded under it goes stale at the first real
        // save.
        core::project().ProjectFile = QStringLiteral("/home/tecnico/impianti/*.lxp");
        core::project().ProjectUntitled = true;
        core::project().NewProject = true;
    }

    void writeModelFile(const QString& name, const QByteArray& bytes)
    {
        // The path is relative to the temp directory and includes the current model, so each model
        // keeps its own files.
        dir.write(QStringLiteral("Vostek/") + core::settings().PlcType + QLatin1Char('/') + name, bytes);
    }
    void appendToModelFile(const QString& name, const QByteArray& bytes)
    {
        // Reads the existing bytes and writes them back with the new ones added, so the file's
        // content really differs from what was recorded.
        const QString path = QStringLiteral("Vostek/") + core::settings().PlcType + QLatin1Char('/') + name;
        dir.write(path, dir.read(path) + bytes);
    }

    testsupport::TempDir dir;
    testsupport::ScopedEnv root{"LADRIX40_ROOT", dir.path()};
};

// Table-driven: each case rebuilds a fresh project on its own model, confirms it is Current,
// applies one edit and checks the result.
TEST_F(ProjectBuild, AnEditOfWhatTheCompileReadsMakesTheBuildStale)
{
    struct Case {
        const char* what;
        const char* model;
        std::function<void(ProjectBuild&)> edit;
        BuildCurrency expected;
    };
    // Captured by reference in the lambdas; edits through it go straight into the live sheet that
    // buildCurrency reads.
    core::Sheet& s = core::sheet();
    // Paired cases show that the model decides what counts: messaggi.s20 and the expansion flag
    // matter on an MT panel but leave a KR480x1 build Current, and the MT560 expansion gives
    // ExpansionChanged rather than Stale.
    const Case cases[] = {
        {"nothing", "KR480x1", [](ProjectBuild&) {}, BuildCurrency::Current},
        {"an operand number", "KR480x1", [&](ProjectBuild&) { s.NumeroFunzioneLogicaCella_RC(2, 1) = 4; }, BuildCurrency::Stale},
        {"a parameter value", "KR480x1", [&](ProjectBuild&) { s.ValoreParametro_NRC0(0, 2, 3) = 101; }, BuildCurrency::Stale},
        {"a C line's comment", "KR480x1", [&](ProjectBuild&) { s.TestoDescrizioneCella_RC(4, 3) = QStringLiteral("Conta--;"); },
         BuildCurrency::Stale},
        {"the area title", "KR480x1", [&](ProjectBuild&) { s.TestoDescrizioneCella_RC(0, 0) = QStringLiteral("(Other)"); },
         BuildCurrency::Stale},
        {"a cell cut", "KR480x1", [&](ProjectBuild&) { s.IndiceBitMapCella_RC(4, 1) = core::BLANK; }, BuildCurrency::Stale},
        {"a rung below the others", "KR480x1", [](ProjectBuild&) { testsupport::putRow(700, QStringLiteral("VCC WIRE BOB:Q1")); },
         BuildCurrency::Stale},
        {"the user C file", "KR480x1", [](ProjectBuild& t) { t.appendToModelFile(QStringLiteral("Utente.c"), "int tabella[4];\r\n"); },
         BuildCurrency::Stale},
        {"the user C file gone", "KR480x1",
         [](ProjectBuild& t) { QFile::remove(t.dir.file(QStringLiteral("Vostek/KR480x1/Utente.c"))); }, BuildCurrency::Stale},
        {"DefVar.h", "KR480x1", [](ProjectBuild& t) { t.appendToModelFile(QStringLiteral("DefVar.h"), "#define ALTRO 2\r\n"); },
         BuildCurrency::Stale},
        {"a panel's message table", "MT640", [](ProjectBuild& t) { t.appendToModelFile(QStringLiteral("messaggi.s20"), " DC.B 'x'\r\n"); },
         BuildCurrency::Stale},
        {"a port's protocol", "KR480x1", [](ProjectBuild&) { core::model().ProtocolSer[0] = QStringLiteral("FREE-PORT"); },
         BuildCurrency::Stale},
        {"the model", "KR480x1", [](ProjectBuild&) { core::settings().PlcType = QStringLiteral("KR480x2"); }, BuildCurrency::Stale},
        {"a failed build since", "KR480x1", [](ProjectBuild&) { core::project().BuildState = core::NotBuilt; }, BuildCurrency::Stale},
        {"the MT560's expansion", "MT560", [](ProjectBuild&) { core::project().FpgaImageFlag = 0; }, BuildCurrency::ExpansionChanged},
        // The program carries the project's name.
        {"a Save As", "KR480x1", [](ProjectBuild&) { savedAs(QStringLiteral("/home/tecnico/impianti/Plant v2.lxp")); },
         BuildCurrency::Stale},
        {"a Save As of a panel's project", "MT560", [](ProjectBuild&) { savedAs(QStringLiteral("/home/tecnico/Linea.lxp")); },
         BuildCurrency::Stale},
        {"the first save of a project built untitled", "KR480x1",
         [](ProjectBuild&) {
             // Recording a build under the placeholder name, then saving under a real one, must
             // leave it Stale because the program carries the project's name.
             untitled();
             built();
             savedAs(QStringLiteral("/home/tecnico/impianti/Pompa.lxp"));
         },
         BuildCurrency::Stale},

        // What no compile reads.
        {"the C files saved as they were", "KR480x1",
         [](ProjectBuild& t) {
             // Rewriting identical bytes changes the files' write times but not their content, so
             // only content is compared.
             t.writeModelFile(QStringLiteral("Utente.c"), "void Utente(void) { }\r\n");
             t.writeModelFile(QStringLiteral("DefVar.h"), "#define LIMITE 10\r\n");
         },
         BuildCurrency::Current},
        {"a Save As under the same name in another folder", "KR480x1",
         [](ProjectBuild&) { savedAs(QStringLiteral("/media/chiavetta/Plant.lxp")); }, BuildCurrency::Current},
        {"rows added to the sheet", "KR480x1", [](ProjectBuild&) { core::growSheetRows(200); }, BuildCurrency::Current},
        {"the symbol shown", "KR480x1", [&](ProjectBuild&) { s.TestoNomeFunzione_RC(2, 1) = QStringLiteral("Start"); },
         BuildCurrency::Current},
        {"a controller's message table", "KR480x1",
         [](ProjectBuild& t) { t.appendToModelFile(QStringLiteral("messaggi.s20"), " DC.B 'x'\r\n"); }, BuildCurrency::Current},
        {"the expansion flag of a controller", "KR480x1", [](ProjectBuild&) { core::project().FpgaImageFlag = 0; },
         BuildCurrency::Current},
    };
    // builtProject resets the model fields and rewrites the three model files each time, so one
    // case's edit is not carried into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        builtProject(c.model);
        // ASSERT stops the loop if a fresh build is not Current, since every expected result below
        // depends on that starting point.
        ASSERT_EQ(core::buildCurrency(), BuildCurrency::Current);
        c.edit(*this);
        EXPECT_EQ(core::buildCurrency(), c.expected);
    }
}

// A build the program never recorded (none since the start, or one that failed) is no build.
TEST_F(ProjectBuild, BuiltWithoutARecordIsStale)
{
    builtProject("KR480x1");
    // BuildState stays Built here, so the Stale result shows that a missing record alone is enough
    // to make the build stale.
    core::project().BuiltFrom = {};
    EXPECT_EQ(core::buildCurrency(), BuildCurrency::Stale);
}

} // namespace
