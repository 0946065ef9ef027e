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

// Copies one file into a scratch folder, as QFile::copy does (never over an existing file, with
// its permissions), but without syncing it to the disk: a scratch copy need not outlive a crash,
// and the hundreds a case's fixture makes each cost a journal commit through QFile::copy, which
// on a busy machine slows every test running beside it.
bool copyScratchFile(const QString& from, const QString& to);

// The FileInc folder of the installed tree.
QString installedFileInc();

// Copies the installation's own files of dist/FileInc that match the name patterns into target,
// without the working copies a program started from the installed tree leaves there (DBswap.mdb,
// DBswapTMP.mdb). Returns the first name that could not be copied, or an empty text.
QString copyInstalledFileInc(const QString& target, const QStringList& patterns);

} // namespace testsupport
