#pragma once
// The controller model the project is bound to: what the model selection loads from the
// catalogue row, what the model dialog sets from the chosen entry and protocols, and the
// intents the project commands pass to the dialog. One program-wide instance.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace dao { class Database; class Recordset; }

namespace core {

struct ModelState {
    // Loaded by C_File::SelectPlcModel; the database and recordset stay open until the next
    // selection replaces them.
    std::unique_ptr<dao::Database> VarDatabase;
    std::unique_ptr<dao::Recordset> ParamRecordset;
    QString ContactsTableName;
    QString CoilsTableName;
    QString CompilerType;
    int32_t MaxNodes = 0;
    int32_t FlashSize = 0;

    // Set by the model dialog from its selected entry (and by ModuloFS::GetPlcDatabaseName for
    // PlcFileExtension).
    QString PlcDescription;
    QString ManualPdfName;
    QString PlcFileExtension;
    // NomeFilePDFManuale and NomeFileEstensione of every listed model, in list order; as long
    // as the list.
    QStringList ManualPdfNames;
    QStringList PlcFileExtensions;

    // Serial ports SER1..SER3 (index 0..2) of the project: the chosen protocol ("" none), its
    // library and target paths relative to the installation root, the coil position it enables,
    // and the port's caption.
    std::array<QString, 3> ProtocolSer;
    std::array<QString, 3> ProtocolLibSer;
    std::array<QString, 3> ProtocolDestSer;
    std::array<int16_t, 3> EnabledCoilSer{0, 0, 0};
    std::array<QString, 3> PortLabelSer;

    // The model dialog's answer: the chosen folder name, "" when no choice was made.
    QString ChosenPlcType;
    // Set by the callers before every load of the model dialog: load it without showing it.
    bool SilentPlcSetup = false;
    // The main window's intent for the next OK of the model dialog: empty the new model's user
    // table (a new project) instead of carrying the current one over.
    bool DeleteUserTable = true;
};

ModelState& model();


} // namespace core
