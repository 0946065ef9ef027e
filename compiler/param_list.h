#pragma once
// The parameter list of an instruction cell as the rung compilers write it into a call.
#include <QString>

namespace B_Compiler {

// Slots 0 to 3 up to the first empty one: ",", the sub-range and, for an identifier below 100,
// "," and the value, all with their sign position. On a coil a slot of identifier 142 stands
// for the cell's comment as a C string.
QString ParamList(int row, int col, bool coil);

// "," and the cell's comment as a C string: the last argument of an INPUT coil.
QString CommentArgument(int row, int col);

} // namespace B_Compiler
