#pragma once
// The compiler's message boxes: a cell position with a numbered text.
#include <QString>

namespace B_Compiler {

// Text 857, ": R", row, " C", column, a line break and the text of number `text`, titled 114.
// With askGoOn the box has Yes and No and the answer is true for Yes; otherwise it has OK only
// and the answer is false.
bool ReportCell(int row, int col, int text, bool askGoOn);

} // namespace B_Compiler
