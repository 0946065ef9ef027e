#pragma once
// Block files (.lxl): rows of the sheet as the older files' cell records, 18 a row, with no
// trailer, so that users keep libraries of ladder fragments. The sheet's block copy and cut
// write the scratch block file, the export copies it to a file the user names, and the import
// arms the sheet: the next press on a row inserts the chosen file there.
#include <QString>
#include <cstdint>

namespace vb { class Error; }

namespace C_File {

// The scratch block file in the installation root, whatever the program folder is.
QString ScratchBlockFile();

// Writes rows first to last into the block file named path with "lxl" as its last three
// characters, numbering records from first; the first separator cell ends the block there.
// The new file replaces an earlier one only once it is complete; errors reach the caller.
void SaveBlockLxl(const QString& path, int32_t first, int32_t last);

// Copies the scratch block file to target, replacing a file of that name only once the copy is
// complete; errors reach the caller.
void CopyBlockFile(const QString& target);

// Inserts the block file at path from startRow on, cell by cell while the target cells are
// empty (blank, no comment) and the sheet has rows. A file that holds a record no sheet cell can
// take inserts nothing (text 974 and a beep). Otherwise: text 788 at the end of the file or the
// sheet, or text 789 and a beep at the first target that is not empty, the cells stored so far
// staying; the page and the project tree redrawn, the program not built, and the project
// modified once a cell was stored. A missing or unreadable file raises.
void InsertBlockLxl(const QString& path, int32_t startRow);

// Tells the user that a block file could not be written: a beep and text 973 with the reason.
void ReportBlockWriteFailure(const vb::Error& error);

} // namespace C_File

// The main window's block commands; its handlers call these one to one.
namespace BlockCommands {

// Import: the user chooses a block file, and the sheet waits for the press on the row where it
// goes (sheetView().InsertFilePending, InsertFileName). A cancelled dialog beeps.
void menuimporta_Click();

// Export: copies the scratch block file to a file the user names, once per block copy or cut
// (sheetView().BlockClipValid).
void MenuSalvaLib_Click();

} // namespace BlockCommands
