#pragma once
// A blank sheet, a model folder under a scratch installation root, the compiler's texts and
// scripted message boxes: what every compiler test starts from.
#include "compiler/b_compiler.h"

#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/programtest.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/qstringprint.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace compilertest {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putParam;
using testsupport::putParameterText;
using testsupport::putRow;
using testsupport::putSeparator;

// The main window's status panel as the compiler writes it.
class StatusPanel : public B_Compiler::CompilerUi {
public:
    void setStatusText(const QString& text) override
    {
        shown = text;
        history << text;
    }
    void setBusyPointer(bool busy) override { busyDepth += busy ? 1 : -1; }
    void showEditor() override { ++editorRuns; }
    void setBuildRunning(bool running) override { buildRunning = running; }
    QString shown;
    QStringList history;
    int busyDepth = 0;
    int editorRuns = 0;
    bool buildRunning = false;
};

class CompilerTest : public testsupport::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString modelDir() const { return root.file(QStringLiteral("Vostek/") + core::settings().PlcType); }
    QString appDir() const { return root.file(QStringLiteral("app")); }
    void writeUserFile(const QByteArray& bytes) const;
    QByteArray readModelFile(const QString& name) const;
    // A generated file as its lines (split at CR LF).
    QStringList modelLines(const QString& name) const;
    void usePlcType(const QString& type);
    // The installed model database open as the model selection leaves it, with these catalogue
    // tables (contacts, coils, parameters); the texts stay the tests' own. With a change, a copy
    // of it changed by that statement.
    void useInstalledCatalogue(const QString& contacts, const QString& coils, const QString& params,
                               const QString& change = QString());

    testsupport::TempDir root;
    std::unique_ptr<dao::Database> db;
    dialogs::ScopedScriptedDialogs dialogs;
    StatusPanel status;
};

// Texts of the compiler's messages as the test database holds them.
inline const QString kLabel = QStringLiteral("Cell");
inline const QString kGoOn = QStringLiteral("Faulty connection, go on?");
inline const QString kStop = QStringLiteral("Compile stopped");
inline const QString kTitle = QStringLiteral("Warning");

// The prompt of a connection message at (row, col) with text 858 or 859.
QString cellPrompt(int row, int col, bool fatal);

// "[n]": the numbered text n as the compiler tests' database holds our own texts (20xx).
inline QString T(int n)
{
    return QStringLiteral("[%1]").arg(n);
}

// The prompt of a stop that is no drawing fault: text 2011, the position, text n and the detail.
QString stopPrompt(int row, int col, int text, const QString& detail = QString());

} // namespace compilertest
