#pragma once
// A scratch folder per test, removed afterwards, plus small file helpers.
#include <QByteArray>
#include <QString>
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

} // namespace testsupport
