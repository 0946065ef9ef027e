/*
 * Binds the project to a catalogue row of the model database and checks names before they become
 * paths. SelectPlcModel opens everything into locals first and moves it into the shared ModelState
 * only at the end, so an error raised on the way leaves the earlier selection intact.
 * CloseVarDatabase releases the same objects in the same order. IsKnownPlcType and isPlainFileName
 * guard model names; yesNoField reads Yes/No catalogue fields.
 */
#include "core/model_selection.h"

#include "core/model_state.h"
#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"

namespace C_File {
namespace {
const QString kSource = QStringLiteral("SelectPlcModel");
} // namespace

QString VarDatabasePath()
{
    return shell::joinPath(core::app().AppPath, QStringLiteral("fileinc\\var.mdb"));
}

void SelectPlcModel()
{
    // Held locally: if any later step raises, the new database and recordsets are destroyed and
    // the ones in ModelState stay.
    std::unique_ptr<dao::Database> db = dao::Database::Open(VarDatabasePath());
    std::unique_ptr<dao::Recordset> rs = db->OpenTable(QStringLiteral("PLC_Supportati"));
    // An empty catalogue is raised before MoveFirst, which would have no row to stand on.
    if (rs->EOF())
        vb::raise(vb::ErrNoCurrentRecord, kSource, QStringLiteral("The model catalogue PLC_Supportati is empty."));

    QString& plcType = core::settings().PlcType;
    QString folder;
    rs->MoveFirst();
    // Ends either on the matching row or, after the last row, back on the first row; the fields
    // below are read from whichever row the recordset stands on.
    for (;;) {
        if (rs->Field(QStringLiteral("NomeDIRPlc")).toString() == plcType) {
            folder = plcType;
            break;
        }
        rs->MoveNext();
        if (rs->EOF()) {
            rs->MoveFirst();
            folder = rs->Field(QStringLiteral("NomeDIRPlc")).toString();
            break;
        }
    }
    // The folder name becomes part of paths (the model folder), so the catalogue must hold a
    // plain name there.
    if (!core::isPlainFileName(folder))
        vb::raise(vb::ErrBadFileName, kSource, QStringLiteral("The model catalogue names the folder \"%1\", which is not a plain folder name.").arg(folder));

    const int32_t idPlc = rs->Field(QStringLiteral("IDPLC")).toInt();
    const QString contacts = rs->Field(QStringLiteral("Nome Tabella Contatti")).toString();
    const QString coils = rs->Field(QStringLiteral("Nome Tabella Bobine")).toString();
    const QString compiler = rs->Field(QStringLiteral("Tipo Compilatore")).toString();
    const int32_t maxNodes = rs->Field(QStringLiteral("Num Nodi")).toInt();
    const int32_t flashSize = rs->Field(QStringLiteral("Dim Flash")).toInt();
    const QString paramTable = rs->Field(QStringLiteral("Nome Tabella Parametri")).toString();

    // The parameter table is named by the catalogue row, and it is opened before rs closes; a
    // failure here still changes nothing.
    std::unique_ptr<dao::Recordset> params = db->OpenTable(paramTable);
    rs->Close();
    std::unique_ptr<dao::Recordset> lingue = db->OpenTable(QStringLiteral("Lingue"));

    // Everything opened: take it over, recordsets of the old database before the database.
    core::ModelState& m = core::model();
    plcType = folder;
    core::project().IdPlc = int32_t(idPlc);
    m.ContactsTableName = contacts;
    m.CoilsTableName = coils;
    m.CompilerType = compiler;
    m.MaxNodes = maxNodes;
    m.FlashSize = flashSize;
    // The old recordsets are replaced before the old database they belong to, which m.VarDatabase
    // still holds until the next line.
    m.ParamRecordset = std::move(params);
    Variabili_A::SetLingueRecordset(std::move(lingue));
    m.VarDatabase = std::move(db);
}

void CloseVarDatabase()
{
    core::ModelState& m = core::model();
    m.ParamRecordset.reset();
    Variabili_A::SetLingueRecordset(nullptr);
    m.VarDatabase.reset();
}

void EnsureProject()
{
    if (core::project().PlcChosen)
        return;
    core::projectUi().runNewProjectCommand();
}

bool IsKnownPlcType(const QString& name)
{
    // A name that is not plain is refused without opening the database.
    if (!core::isPlainFileName(name))
        return false;
    std::unique_ptr<dao::Database> db = dao::Database::Open(VarDatabasePath(), true);
    // The name goes in as a bound parameter, never as part of the SQL text.
    std::unique_ptr<dao::Recordset> rs = db->OpenQuery(
        QStringLiteral("SELECT NomeDIRPlc FROM PLC_Supportati WHERE NomeDIRPlc = ?"), {name});
    // SQLite compares text exactly here, as the selection does.
    return !rs->EOF();
}

} // namespace C_File

namespace core {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        // Control characters are those below code 32.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

std::optional<bool> yesNoField(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    // Numeric fields: -1 or 5 give true, 0 gives false.
    const double d = value.toDouble(&ok);
    if (ok)
        return d != 0;
    const QString t = value.toString().trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    // Any other non-empty text, such as "no", gives false.
    return t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("vero") || t == QLatin1String("si");
}

} // namespace core
