#pragma once
// Binding the project to a controller model of the catalogue (table PLC_Supportati of var.mdb).
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace C_File {

// Opens var.mdb of the program folder as VarDatabase and loads the row whose NomeDIRPlc equals
// PlcType exactly; when the catalogue has no such row, the first row is taken and PlcType
// becomes its folder name. Sets IdPlc, ContactsTableName, CoilsTableName, CompilerType,
// MaxNodes, FlashSize, ParamRecordset (the model's parameter table) and the Lingue recordset of
// the numbered texts. Replaces what an earlier selection left open. Errors reach the caller; a
// failed selection leaves the earlier one in place.
void SelectPlcModel();

// Closes VarDatabase with its parameter and text recordsets (the project commands do this
// before they select a model again).
void CloseVarDatabase();

// When no model is chosen yet (PlcChosen false), runs the new-project command
// (core::ProjectUi::runNewProjectCommand), which shows the model dialog; a cancelled dialog
// leaves PlcChosen false and ChosenPlcType "".
void EnsureProject();

// True when name is a folder name of the catalogue (exact comparison). A model name read from
// a file or the settings reaches a path only after this says yes.
bool IsKnownPlcType(const QString& name);

// The model database of the program folder.
QString VarDatabasePath();

} // namespace C_File

namespace core {

// A single file or folder name: not empty, no folder separators, drive colon or control
// characters, and not "." or "..".
bool isPlainFileName(const QString& name);

// A Yes/No field as the catalogue stores it (-1 or any non-zero number, or a true text); an
// empty field gives nullopt.
std::optional<bool> yesNoField(const QVariant& value);

} // namespace core
