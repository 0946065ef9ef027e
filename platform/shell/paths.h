#pragma once
// Where the suite's files are. The installation root stands for the fixed Windows folder
// "c:\Ladrix40"; paths are written with backslashes in stored files and looked up without
// regard to case, since the Windows names of files and folders differ in case.
#include <QString>

namespace shell {

// The folder of the running executable (tests may set another).
QString exeDir();
void setExeDirForTests(const QString& dir); // empty: the real folder again

// LADRIX40_ROOT when set, else the folder that holds the executables of the installed tree.
QString installRoot();

// A Windows-style or native path made native: backslashes become '/', a leading
// "c:\Ladrix40" becomes the installation root, and every existing component is matched
// without regard to case. Components that do not exist are kept as given.
QString resolvePath(const QString& path);

// base and a relative Windows-style path, resolved as above.
QString joinPath(const QString& base, const QString& relative);

} // namespace shell
