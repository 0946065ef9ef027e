#pragma once
// COM port numbers as the programs know them, mapped to the device paths of this machine.
#include <QString>

namespace shell {

// Device path of COM port n: the environment LADRIX_COM<n> when set, else the line
// "COM<n>=<path>" of FileInc/ports.ini under the installation root (installRoot()), else /dev/ttyS<n-1>.
// Returns an empty string for n below 1.
QString comPortPath(int n);

} // namespace shell
