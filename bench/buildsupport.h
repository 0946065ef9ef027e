#pragma once
// What the benchmarks that build share: a model folder to build in, and the compiler's window
// side that keeps the last status text.
#include "compiler/b_compiler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace benchsupport {

// A model folder of the installed tree under a scratch installation root: the tool folders linked,
// the model's files and the download kernels of Vostek/Comm copied (the build and the loaders
// write beside them), and the user C file (and a panel's message table) started from their
// templates, as a new project starts them.
inline void installModelFolder(const QString& distDir, const QString& root, const QString& model)
{
    const QString from = distDir + QStringLiteral("/Vostek/");
    const QString to = root + QStringLiteral("/Vostek/");
    for (const QString& tools : {QStringLiteral("EXE"), QStringLiteral("EXE32")}) {
        QDir().mkpath(to + tools);
        QDirIterator it(from + tools, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo tool(it.next());
            QFile::link(tool.filePath(), to + tools + QLatin1Char('/') + tool.fileName());
        }
    }
    for (const QString& folder : {QStringLiteral("Comm"), model}) {
        QDir().mkpath(to + folder);
        QDirIterator it(from + folder, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            QFile::copy(file.filePath(), to + folder + QLatin1Char('/') + file.fileName());
        }
    }
    const QString dir = to + model + QLatin1Char('/');
    if (QFileInfo::exists(dir + QStringLiteral("DefaultGr")))
        QFile::copy(dir + QStringLiteral("DefaultGr"), dir + QStringLiteral("messaggi.s20"));
    QFile::copy(dir + QStringLiteral("Default"), dir + QStringLiteral("Utente.c"));
}

// The main window's part in a build: the status text kept, nothing else shown.
class BuildStatus : public B_Compiler::CompilerUi {
public:
    void setStatusText(const QString& text) override { last = text; }
    void setBusyPointer(bool) override {}
    void showEditor() override {}
    void setBuildRunning(bool) override {}
    QString last;
};

} // namespace benchsupport
