#pragma once
// Where the suite's files are. The installation root stands for the fixed Windows folder
// "c:\Ladrix40"; paths are written with backslashes in stored files and looked up without
// regard to case, since the Windows names of files and folders differ in case. A path of this
// system (absolute, from a dialog or the command line) is taken as it is: a backslash is an
// ordinary character of its names, and its case is the user's.
#include <QString>

namespace shell {

// The folder of the running executable (tests may set another).
QString exeDir();
void setExeDirForTests(const QString& dir); // empty: the real folder again

// LADRIX40_ROOT when set, else the folder that holds the executables of the installed tree.
QString installRoot();

// A path made native. An absolute path of this system is returned as it is. A Windows-style
// path is mapped: backslashes become '/', a leading "c:\Ladrix40" becomes the installation
// root, and every existing component after it is matched without regard to case; components
// that do not exist are kept as given.
QString resolvePath(const QString& path);

// base (resolved as above) and a relative Windows-style path, mapped under it.
QString joinPath(const QString& base, const QString& relative);

} // namespace shell
