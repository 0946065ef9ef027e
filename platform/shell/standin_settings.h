#pragma once
// Settings of the stand-ins for outside programs, taken from the environment.
#include <QStringList>

namespace shell {

// The outside text editor with its options, and what was looked at to find it. The program runs
// without a terminal, so graphical editors come first: LADRIX_EDITOR as it stands, else $VISUAL
// or $EDITOR unless it is a terminal editor, else the first editor found on PATH among those
// that can wait for their window (with that option), else a terminal editor ($VISUAL, $EDITOR,
// or one found on PATH) run in the desktop's terminal. The words are split as a command line
// is, double quotes keeping blanks; command is empty when there is none, and tried then says
// what was looked for.
struct EditorChoice {
    QStringList command;
    QString tried;
};
EditorChoice findEditor();
QStringList editorCommand(); // findEditor().command

// Longest run of one build tool, in seconds: LADRIX_TOOL_TIMEOUT (a positive number), else 120.
double toolTimeoutSeconds();

// The build runs its tools inside DOSBox only when LADRIX_NEEDS_DOSBOX is 1: the stand-in tools
// are native programs on every processor.
bool needsDosBox();

// The program the test-program command starts for ZELTON controllers: LADRIX_ZELTON (a path, or
// a name found on PATH), empty when unset; there is no default.
QString zeltonProgram();

} // namespace shell
