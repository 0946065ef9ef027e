#include "link/formleggidatiplc.h"

#include "core/model_selection.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"

namespace {
std::unique_ptr<FormLeggiDatiPLC>& holder()
{
    static std::unique_ptr<FormLeggiDatiPLC> form;
    return form;
}
} // namespace

FormLeggiDatiPLC& FormLeggiDatiPLC::instance()
{
    if (!holder())
        holder() = std::make_unique<FormLeggiDatiPLC>();
    return *holder();
}

void FormLeggiDatiPLC::resetForTests()
{
    holder() = std::make_unique<FormLeggiDatiPLC>();
}

void FormLeggiDatiPLC::SetOffLine()
{
    OfflineFlag = true;
    dbsOrig.reset();
    NomeDatabase.clear();
    // The table list of the project's model: the TabellaGenerale row of IdPlc names the
    // database; a row without Dispositivo has none. A list that cannot be read leaves none.
    try {
        dbsOrig = dao::Database::Open(C_File::VarDatabasePath(), true);
        std::unique_ptr<dao::Recordset> rs = dbsOrig->OpenTable(QStringLiteral("TabellaGenerale"));
        while (!rs->EOF() && rs->Field(QStringLiteral("ID")).toInt() != core::app().IdPlc)
            rs->MoveNext();
        if (!rs->EOF() && !rs->Field(QStringLiteral("Dispositivo")).toString().isEmpty()) {
            const QString stem = rs->Field(QStringLiteral("Database")).toString();
            if (core::isPlainFileName(stem))
                NomeDatabase = stem + ModuloFS::DatabaseLanguageSuffix() + QStringLiteral(".mdb");
        }
    } catch (const vb::Error&) {
        NomeDatabase.clear();
    }
    isOpen = true;
}
