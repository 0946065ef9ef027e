#pragma once
// The installed Vostek folder under a scratch installation root: model folders copied (the build
// writes into them), the installed tools linked into EXE and EXE32.
#include <QString>
#include <QStringList>

namespace testsupport {

// Installs root/Vostek: the model folders named (all of them when the list is empty), the tool
// folders and an empty Comm folder. Called again, it adds model folders and keeps the rest.
void installVostek(const QString& root, const QStringList& models);

// "c:\Ladrix40\Vostek\<model>\<name>": a path as the build writes it.
QString buildPath(const QString& model, const QString& name);

// The Debian H8 cross compiler, assembler and linker are installed.
bool crossToolsInstalled();

} // namespace testsupport
