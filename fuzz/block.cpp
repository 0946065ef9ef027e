// The block file reader, through the insertion the sheet's press runs. A file refused inserts
// nothing; a block taken, written back by the block writer and inserted into a fresh sheet,
// gives the same cells.
#include "fuzz/support/harness.h"
#include "core/block_files.h"
#include "core/legacy_files.h"
#include "core/sheet.h"
#include "core/texts.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the row the press lands on, near the end of the sheet or not.
    if (size < 1)
        return 0;
    fuzz::freshProgram(fuzz::Fresh::Model);
    const int rows = core::sheet().SheetRows;
    const int row = (data[0] & 0x80) ? rows - 1 - (data[0] & 0x7F) % 8 : data[0] % 24;
    const QString path = QDir(fuzz::root()).filePath(QStringLiteral("block.lxl"));
    fuzz::writeFile(path, fuzz::bytesOf(data + 1, size - 1));
    const QByteArray before = fuzz::projectDigest();
    C_File::InsertBlockLxl(path, row);
    if (fuzz::statusText().startsWith(Variabili_A::LangText(974))) {
        fuzz::require(fuzz::projectDigest() == before, "a refused block file changed the sheet");
        return 0;
    }
    const int cells = std::min<int>(int((size - 1) / C_File::LegacyRecordLength), (rows - row) * core::SheetColumns);
    if (cells == 0) {
        fuzz::require(fuzz::projectDigest() == before, "an empty block file changed the sheet");
        return 0;
    }
    QStringList taken;
    for (int i = 0; i < cells; ++i)
        taken << fuzz::cellText(row + i / core::SheetColumns, i % core::SheetColumns);

    // The writer stops at the first separator cell; what it wrote must insert as it was.
    const QString again = QDir(fuzz::root()).filePath(QStringLiteral("again.lxl"));
    C_File::SaveBlockLxl(again, row, row + (cells - 1) / core::SheetColumns);
    const QByteArray block = fuzz::readFile(again);
    const int written = int(block.size() / C_File::LegacyRecordLength);
    fuzz::require(written <= (cells + core::SheetColumns - 1) / core::SheetColumns * core::SheetColumns,
                  "the writer wrote more cells than the rows hold");
    fuzz::freshProgram(fuzz::Fresh::Model);
    fuzz::writeFile(again, block);
    C_File::InsertBlockLxl(again, row);
    for (int i = 0; i < std::min(written, cells); ++i)
        fuzz::require(fuzz::cellText(row + i / core::SheetColumns, i % core::SheetColumns) == taken[i],
                      "a cell written back inserts differently", taken[i]);
    return 0;
}
