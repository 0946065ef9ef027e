#pragma once
// A scratch folder per test, removed afterwards, plus small file helpers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const; // absolute path inside the folder
    void write(const QString& relative, const QByteArray& bytes) const; // makes folders too
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

// The installed tree the build made (build/dist), for tests over the real installation data.
QString distDir();
// The source tree the build was made from.
QString sourceDir();

// The FileInc folder of the installed tree.
QString installedFileInc();

// Copies the installation's own files of dist/FileInc that match the name patterns into target,
// without the working copies a program started from the installed tree leaves there (DBswap.mdb,
// DBswapTMP.mdb). Returns the first name that could not be copied, or an empty text.
QString copyInstalledFileInc(const QString& target, const QStringList& patterns);

} // namespace testsupport
