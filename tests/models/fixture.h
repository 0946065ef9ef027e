#pragma once
// A program folder in a scratch directory with copies of the installed databases, a fresh
// program and scripted dialogs.
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/state.h"
#include "link/formleggidatiplc.h"
#include "mainwin/dlgenableinternal.h"
#include "mainwin/formnuovoplc.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "platform/shell/paths.h"
#include "tests/support/fakelinkui.h"
#include "tests/support/programtest.h"
#include "tests/support/tempdir.h"
#include "tests/support/usertable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace modeltest {

using testsupport::installedFileInc;

class ProgramFolder : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("*.mdb")}), QString());
        ASSERT_TRUE(testsupport::copyScratchFile(fileInc(QStringLiteral("UserTable.mdb")), fileInc(QStringLiteral("DBswap.mdb"))));
        core::app().AppPath = dir.path();
        // As the main window's load leaves it: the data-table window takes no model without it.
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
        shell::setExeDirForTests(dir.path());
    }

    QString fileInc(const QString& name = QString()) const
    {
        return name.isEmpty() ? dir.file(QStringLiteral("FileInc")) : dir.file(QStringLiteral("FileInc/") + name);
    }
    std::unique_ptr<dao::Database> open(const QString& name) const { return dao::Database::Open(fileInc(name)); }

    // Rows of TabUTENTE of a database of the folder, as "description@register".
    QStringList userRows(const QString& name) const { return testsupport::userRows(fileInc(name)); }
    void addUserRow(const QString& name, int index, const QString& description, int reg) const
    {
        testsupport::addUserRow(fileInc(name), index, description, reg);
    }

    // Selects a model as the start-up does and lets the data-table window know its database.
    void selectModel(const QString& folder)
    {
        core::settings().PlcType = folder;
        C_File::SelectPlcModel();
        FormLeggiDatiPLC::Load().SetOffLine();
    }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
    testsupport::FakeLinkUi mainUi;
};

} // namespace modeltest
