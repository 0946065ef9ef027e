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

// The installation's own files of dist/FileInc matching the name patterns, without the working
// copies a program started from the installed tree leaves there (DBswap.mdb, DBswapTMP.mdb).
QStringList installedFileIncFiles(const QStringList& patterns);

} // namespace testsupport
