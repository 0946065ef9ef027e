// The older-format readers (lx2, lx3, lx4, lx5 without the magic) and the guess between them,
// through the commands that open them.
#include "fuzz/support/harness.h"
#include "fuzz/support/project_reader.h"
#include "core/project_commands.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The last byte chooses the command and the name the user picked.
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzz::bytesOf(data, size - 1);
    switch (data[size - 1] % 4) {
    case 0: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx5"), ProjectCommands::MenuLoadFileLxp_Click); break;
    case 1: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx4"), ProjectCommands::MenuLoadFile4_Click); break;
    case 2: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx3"), ProjectCommands::MenuLoadFileOld_Click); break;
    default: fuzz::openAndRoundTrip(bytes, QStringLiteral("plant.lx2"), ProjectCommands::MenuLoadFileOld_Click); break;
    }
    return 0;
}
