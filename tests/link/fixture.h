#pragma once
// A program folder in a scratch directory with copies of the installed databases and pictures,
// the texts of the installed model database open, a fresh program and scripted dialogs.
#include "core/model_selection.h"
#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "tests/support/fakelinkui.h"
#include "tests/support/programtest.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace linktest {

class ProgramFolder : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("*.mdb"), QStringLiteral("*.bmp")}), QString());
        core::app().AppPath = dir.path();
        // As the main window's load leaves it: the data-table window takes no model without it.
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
        shell::setExeDirForTests(dir.path());
        selectModel(QStringLiteral("KR470A"));
    }

    // Selects a model as the start-up does: its identifier and the texts of the model database.
    void selectModel(const QString& folder)
    {
        core::settings().PlcType = folder;
        C_File::SelectPlcModel();
    }

    QString fileInc(const QString& name = QString()) const
    {
        return name.isEmpty() ? dir.file(QStringLiteral("FileInc")) : dir.file(QStringLiteral("FileInc/") + name);
    }
    std::unique_ptr<dao::Database> open(const QString& name) const { return dao::Database::Open(fileInc(name)); }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
    testsupport::FakeLinkUi mainUi;
};

// The scripted boxes, with a look at the window while a box is up.
class WatchingDialogs : public dialogs::ScriptedDialogs {
public:
    int MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title) override
    {
        if (whileShown)
            whileShown();
        return ScriptedDialogs::MsgBox(prompt, buttonsAndIcon, title);
    }
    std::function<void()> whileShown;
};

} // namespace linktest
