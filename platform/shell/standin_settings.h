#pragma once
// Settings of the stand-ins for outside programs, taken from the environment.
#include <QStringList>

namespace shell {

// The outside text editor with its options: LADRIX_EDITOR, else $VISUAL, else $EDITOR, else the
// first editor found on PATH among those that can wait for their window (with that option).
// The words are split as a command line is, double quotes keeping blanks; empty when there is
// none.
QStringList editorCommand();

// Longest run of one build tool, in seconds: LADRIX_TOOL_TIMEOUT (a positive number), else 120.
double toolTimeoutSeconds();

// The build runs its tools inside DOSBox only when LADRIX_NEEDS_DOSBOX is 1: the stand-in tools
// are native programs on every processor.
bool needsDosBox();

// The program the test-program command starts for ZELTON controllers: LADRIX_ZELTON (a path, or
// a name found on PATH), empty when unset; there is no default.
QString zeltonProgram();

} // namespace shell
