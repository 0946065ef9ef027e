#pragma once
// Ladder files of the older generations (lx2, lx3, lx4, and lx5 files without the project
// magic): fixed 182-byte cell records, one per cell row by row, then 19 unread records and a
// trailer with the model and the port protocols. The block files (block_files.h) hold the same
// cell records without a trailer.
//
// A reader checks the whole file before it changes anything: a file it refuses (error 321, with
// the reason) leaves the sheet, the model and the variable table as they were.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace vb { class RecordReader; class RecordWriter; }

namespace C_File {

constexpr int LegacyRecordLength = 182;
// Above this length an lx4 file is taken only when its length is exactly that of a whole file.
constexpr int64_t LegacyMaxFileLength = 3000000;
// Records between a sheet's last cell and its trailer: 19 unread, then the trailer.
constexpr int LegacyTrailerGap = 20;
// Cell kinds a record may hold; 0 is a record that was never written.
constexpr int16_t LegacyHighestKind = 23;

// One LegacyCellRecord as stored.
struct LegacyCell {
    int16_t kind = 0;
    QString code;    // 16 characters
    int16_t type = 0;
    QString params;  // 64 characters
    QString comment; // 64 characters
    int16_t number = 0;
    std::array<float, 4> values{};
    std::array<int16_t, 4> ids{};
    std::array<int16_t, 4> subRanges{};
};

// Reads the next record. Zero bytes in its texts (fields never written) read as blanks.
LegacyCell ReadLegacyCell(vb::RecordReader& r);
// Writes the cell (row, col) of the sheet as a record; the values go to the nearest float.
void WriteLegacyCell(vb::RecordWriter& w, int row, int col);

// Stores a record into the cell (row, col): every field, the comment without its outer blanks,
// the values through ModuloFS::SingleToLong. Kind 0, and kind 1 when blankRule is set (lx4),
// give a blank cell that keeps only the record's code and comment.
void StoreLegacyCell(const LegacyCell& cell, int row, int col, bool blankRule);

// Why a record cannot go into the sheet ("" when it can): a kind outside 0 to 23, or a
// parameter identifier the parameter definitions do not have. recordNumber counts from 1.
QString LegacyCellFault(const LegacyCell& cell, qsizetype recordNumber, bool blankRule);

// The rows of an lx4 file of the given length: the format's bands up to 2,000,000 bytes; above,
// the file's own row count when the length is exactly that of a whole file within the row
// limit, else sheetRows up to 3,000,000 bytes; 0 when the length gives no row count.
int Lx4RowCount(int64_t length, int sheetRows);

// Whether bytes pass the checks of LoadFileLx4 with the current sheet.
bool FitsLegacyLayout(const QByteArray& bytes);

// Read ProjectFile into the sheet arrays (lx2 and lx3 twelve rows down), take the model and,
// by generation, the protocols from the trailer, select the model, redraw and mark the program
// not built. The caller clears the sheet before and sets the project state after. lx4 also
// empties the variable table and sets the caption; a file larger than the sheet grows it.
void LoadFileLx2();
void LoadFileLx3();
void LoadFileLx4();

} // namespace C_File
