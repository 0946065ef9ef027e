#include "platform/shell/launcher.h"

#include "platform/shell/paths.h"
#include "platform/vb/programstate.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace shell {
namespace {

// Longest wait for the desktop's answer which program opens a type.
constexpr int kQueryMs = 3000;

// "https:", "mailto:" and the like; "c:" is a drive.
bool isAddress(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// Whether the desktop names a default program for the type; nullopt when it cannot be asked.
// The desktop's opener alone reports only whether it could be started, not whether a program
// took the file.
std::optional<bool> hasDefaultProgram(const QString& type)
{
    QProcess query;
    query.setProgram(QStringLiteral("xdg-mime"));
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
    query.setStandardInputFile(QProcess::nullDevice());
    query.start();
    if (!query.waitForStarted(kQueryMs))
        return std::nullopt;
    if (!query.waitForFinished(kQueryMs)) {
        query.kill();
        query.waitForFinished(kQueryMs);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

class DesktopLauncher : public Launcher {
public:
    Started start(const QString& program, const QStringList& arguments) override
    {
        QProcess p;
        prepareProcess(p, program, arguments);
        qint64 pid = 0;
        // A detached program runs in a session, and so a process group, of its own.
        if (!p.startDetached(&pid) || pid <= 0)
            return Started{0, p.errorString()};
        return Started{pid, QString()};
    }

    int32_t open(const QString& target, const QString& folder) override
    {
        QUrl url;
        QString type;
        if (isAddress(target)) {
            url = QUrl(target);
            type = QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
        } else {
            const QString path = folder.isEmpty() ? resolvePath(target) : joinPath(folder, target);
            if (!QFileInfo::exists(path))
                return kOpenFileNotFound;
            url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
            type = QMimeDatabase().mimeTypeForFile(path).name();
        }
        if (hasDefaultProgram(type) == false)
            return kOpenNoAssociation;
        return QDesktopServices::openUrl(url) ? kOpenDone : kOpenNoAssociation;
    }
};

} // namespace

Launcher& launcher()
{
    static DesktopLauncher desktop;
    return vb::installedOr<Launcher>(desktop);
}

void setLauncher(Launcher* l)
{
    vb::installed<Launcher>() = l;
}

void prepareProcess(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    const QString root = installRoot();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LADRIX40_ROOT"), root);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

} // namespace shell
