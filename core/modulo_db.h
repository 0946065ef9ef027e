#pragma once
// The user's own data table TabUTENTE between databases, and the user-data database of a model.
#include <QString>

namespace Modulo_DB {

// Replaces table `table` of the destination by a copy of the source's TabUTENTE (columns and
// rows; the copy is always named TabUTENTE). The replacement is one transaction of the
// destination: when the copy fails, the destination keeps its table. Paths are full paths.
void CopyUserTable(const QString& sourcePath, const QString& destinationPath, const QString& table);

// Deletes every row of the table; a missing table raises 3078.
void EmptyTable(const QString& databasePath, const QString& table);

} // namespace Modulo_DB

namespace ModuloFS {

// The file name (no folder) of the user-data database of PlcType: field Database of its
// TabellaGenerale row, the suffix of LanguageIndex (_ita, _eng, _frn, _ted; none for another
// index) and ".mdb". Also sets PlcFileExtension from the model's catalogue row. A model that
// TabellaGenerale or PLC_Supportati lacks raises 3021.
QString GetPlcDatabaseName();

// The language suffix of LanguageIndex, shared by the user-data databases and the language
// templates Nuovo_xxx.
QString DatabaseLanguageSuffix();

} // namespace ModuloFS

namespace core {

// The file name of the user-data database of the given model (var.mdb opened read-only,
// PlcFileExtension untouched); "" when TabellaGenerale has no row for the model or names no
// database for it.
QString userDatabaseNameOf(const QString& model);

// A database of the FileInc folder of the program folder.
QString fileIncPath(const QString& fileName);

} // namespace core
