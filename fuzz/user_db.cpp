// The embedded user database: bytes the project file hands to the SQLite layer, in a project
// that is otherwise sound. The user table it brings is held to the round trip too.
#include "fuzz/support/harness.h"
#include "fuzz/support/project_reader.h"
#include "core/modulo_db.h"
#include "core/modulo_fs.h"
#include "core/project_commands.h"
#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"

#include <QtEndian>

namespace {

QByteArray record(int16_t type, const QByteArray& data)
{
    QByteArray header(ModuloFS::RecordHeaderLength, '#');
    qToLittleEndian<int16_t>(type, header.data() + 1);
    qToLittleEndian<int32_t>(int32_t(data.size()), header.data() + 3);
    return header + data;
}

QByteArray padded(const QByteArray& text)
{
    return text + QByteArray(32 - text.size(), ' ');
}

// Every row of the user table of the model's user-data database, in stored order.
QByteArray userTable()
{
    QByteArray out;
    try {
        auto db = dao::Database::Open(fuzz::fileInc(core::userDatabaseNameOf(core::settings().PlcType)), true);
        auto rs = db->OpenQuery(QStringLiteral("SELECT * FROM TabUTENTE ORDER BY rowid"));
        for (; !rs->EOF(); rs->MoveNext()) {
            for (int i = 0; i < rs->FieldCount(); ++i)
                out += rs->Field(i).toString().toUtf8() + '|' + rs->Field(i).typeName() + '|';
            out += '\n';
        }
    } catch (const vb::Error& e) {
        out += "unreadable: " + e.description().toUtf8();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray version(2, '\0');
    qToLittleEndian<int16_t>(ModuloFS::FileVersion(), version.data());
    const QByteArray file = QByteArray(ModuloFS::Magic, ModuloFS::MagicLength) + record(ModuloFS::VersionRecord, version)
        + record(ModuloFS::PlcRecord, padded("KR470A") + padded("MODBUS-SLAVE") + padded("MODBUS-SLAVE") + padded("MODBUS-SLAVE"))
        + record(ModuloFS::UserDbRecord, fuzz::bytesOf(data, size));
    fuzz::openAndRoundTrip(file, QStringLiteral("plant.lxp"), ProjectCommands::MenuLoadFileLxp_Click, userTable);
    return 0;
}
