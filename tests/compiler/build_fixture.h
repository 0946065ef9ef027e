/*
 * Sets up compiler tests to run a build. It fills the Lingue table with the text numbers the build
 * shows, storing T(n) in each of the four text columns, and hands that recordset to Variabili_A.
 * It then chooses the KR470A model with the H8-2134 compiler type, 65536 bytes of flash and 1024
 * nodes, and leaves the project unbuilt with a controller chosen. Helpers read the copies the
 * build leaves in Vostek/Comm, check for files in the model folder and list the message boxes the
 * dialogs recorded.
 */
#pragma once
// The build's texts as "[n]" (T), the model of the project and the folders the build writes.
#include "tests/compiler/compiler_fixture.h"

#include "core/model_state.h"

namespace compilertest {

class BuildTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // Each number here is a text the build or its checks may show; with T(n) in every column,
        // any language gives the same "[n]" text.
        for (int n : {2, 31, 33, 66, 67, 68, 785, 786, 792, 828, 855, 878, 879, 2001, 2002, 2003, 2005, 2006, 2007, 2008,
                      2009, 2010})
            db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?, ?)"), {n, T(n), T(n), T(n), T(n)});
        Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
        useModel(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
        core::project().BuildState = core::NotBuilt;
        core::project().PlcChosen = true;
    }

    void useModel(const QString& type, const QString& compiler, int32_t flash, int32_t nodes)
    {
        usePlcType(type);
        core::model().CompilerType = compiler;
        core::model().FlashSize = flash;
        core::model().MaxNodes = nodes;
    }

    QByteArray comm(const QString& name) const { return root.read(QStringLiteral("Vostek/Comm/") + name); }
    bool commExists(const QString& name) const { return QFile::exists(root.file(QStringLiteral("Vostek/Comm/") + name)); }
    bool modelExists(const QString& name) const { return QFile::exists(modelDir() + QLatin1Char('/') + name); }

    // The message boxes shown, as prompt and title.
    std::vector<std::pair<QString, QString>> boxes()
    {
        std::vector<std::pair<QString, QString>> shown;
        for (const auto& c : dialogs->calls())
            if (c.kind == QLatin1String("MsgBox"))
                shown.emplace_back(c.prompt, c.title);
        return shown;
    }
};

} // namespace compilertest
