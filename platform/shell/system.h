#pragma once
// Facts about the machine that the programs decide on.
#include <QString>

namespace shell {

// The user's locale language is Italian (stands for the Windows "c:\Programmi" test).
bool isItalianSystem();

// The processor identifier (the machine name of the running system, e.g. "x86_64").
QString processorIdentifier();

// The system counts as Windows 9x (not the NT family) when the setting LADRIX_WIN9X is 1; the
// windows then draw with their older writers.
bool isWin9xSystem();

// Twips (1/1440 inch) per screen pixel at a logical resolution: 15 at 96 dots per inch.
double twipsPerPixel(double logicalDpi);

// Called first by every program that writes the user's files: a write past the process's
// file-size limit (ulimit -f) then fails with its cause, told as any failed write is, instead of
// ending the program with the user's work.
void keepRunningPastFileSizeLimit();

} // namespace shell
