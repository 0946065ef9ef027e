#pragma once
// A program folder in a scratch directory with copies of the installed databases, the shared
// state reset, scripted dialogs and the modal hook cleared.
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/state.h"
#include "link/formleggidatiplc.h"
#include "mainwin/dlgenableinternal.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/showmodal.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "tests/support/tempdir.h"
#include "tests/support/usertable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace modeltest {

using testsupport::installedFileInc;

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetState();
        core::resetModelState();
        FormLeggiDatiPLC::resetForTests();
        mainwin::setModalHookForTests({});
        ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("*.mdb")}), QString());
        ASSERT_TRUE(QFile::copy(fileInc(QStringLiteral("UserTable.mdb")), fileInc(QStringLiteral("DBswap.mdb"))));
        core::app().AppPath = dir.path();
        shell::setExeDirForTests(dir.path());
    }
    void TearDown() override
    {
        FormNuovoPlc::Unload();
        DlgEnableInternal::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainwin::setModalHookForTests({});
        FormLeggiDatiPLC::resetForTests();
        core::resetModelState();
        shell::setExeDirForTests(QString());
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
        FormLeggiDatiPLC::instance().SetOffLine();
    }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
};

} // namespace modeltest
