// The project reader (.lxp, .lx5 with the magic, auto-save backups), through the open commands.
#include "fuzz/support/harness.h"
#include "fuzz/support/project_reader.h"
#include "core/project_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The last byte's low bit chooses the backup recovery over the project open.
    const bool backup = size > 0 && (data[size - 1] & 1);
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (backup)
        fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.bkp_lxp"), ProjectCommands::MenuBackup_Click);
    else
        fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lxp"), ProjectCommands::MenuLoadFileLxp_Click);
    return 0;
}
