#pragma once
// The installed model database open read-only with its table Lingue handed to the texts, as
// the model selection leaves them, and the language of the texts set. Keep the database until
// the program is reset.
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <memory>

namespace testsupport {

inline std::unique_ptr<dao::Database> openInstalledTexts(int16_t language)
{
    auto db = dao::Database::Open(QDir(installedFileInc()).filePath(QStringLiteral("var.mdb")), true);
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    core::settings().LanguageIndex = language;
    return db;
}

} // namespace testsupport
