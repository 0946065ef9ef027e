#pragma once
// The compiler's message boxes: a cell position with a numbered text.
#include <QString>

namespace B_Compiler {

// Our own texts of the stops of the compile that are not drawing faults, and the text that
// labels their position.
enum StopText : int {
    TextStopped = 2011,           // label in front of the position
    TextUnknownCode = 2012,       // a code the model's catalogue does not give this kind of element
    TextOperandRange = 2013,      // an operand number outside the element's range
    TextParameterRange = 2014,    // a parameter value outside its sub-range's range
    TextParameters = 2015,        // a parameter the element does not take, or one it lacks
    TextAreaTitle = 2016,         // a separator title that gives no area name
    TextTooManyNodes = 2017,      // more node numbers than the 16-bit counter holds
    TextTooManyStatements = 2018, // more statements in one area than the emitters count
    TextTooManyEdgeBits = 2019,   // O-SEQ: more edge bits than the 16-bit count holds
    TextSequentialGraph = 2020,   // O-SEQ: an element on a loop or on a node nothing feeds
    TextCoilProtocol = 2021,      // a coil kind neither the catalogue nor a port's protocol enables
    TextValueNotShown = 2023,     // an operand number or parameter its cell's text does not show as the whole number it compiles
};

// Text 857, ": R", row, " C", column, a line break and the text of number `text`, titled 114.
// With askGoOn the box has Yes and No and the answer is true for Yes; otherwise it has OK only
// and the answer is false.
bool ReportCell(int row, int col, int text, bool askGoOn);

// A stop that is no drawing fault: text 2011, ": R", row, " C", column, a line break, the text
// of number `text` and, after a blank, the detail when there is one; titled 114, OK only.
// Answers false, the check's answer for a stop.
bool ReportStop(int row, int col, int text, const QString& detail = QString());

} // namespace B_Compiler
