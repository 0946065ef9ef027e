#pragma once
// Ladder files of the older generations (lx2, lx3, lx4, and lx5 files without the project
// magic): fixed 182-byte cell records followed by a trailer with the model and protocols.
//
// Reading them is not available yet: the readers check whether the file's size and layout fit
// the older format and refuse it with error 321 either way, with a message that tells the two
// cases apart. Nothing is changed.
#include <QByteArray>
#include <cstdint>

namespace C_File {

constexpr int LegacyRecordLength = 182;
// Files longer than this have no row count in the older format.
constexpr int64_t LegacyMaxFileLength = 3000000;

// Whether bytes can be a ladder file of an older generation: whole 182-byte records, within the
// format's largest size, room for the trailer, and cell kinds of the sheet in the first records.
bool FitsLegacyLayout(const QByteArray& bytes);

void LoadFileLx2();
void LoadFileLx3();
void LoadFileLx4();

} // namespace C_File
