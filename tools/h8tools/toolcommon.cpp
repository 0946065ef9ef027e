#include "tools/h8tools/toolcommon.h"

#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace h8tools {

namespace {
const char* g_toolName = "h8tools"; // set by toolMain
} // namespace

void fail(int code, const QString& message)
{
    throw Failure{code, message};
}

int toolMain(int argc, char** argv, const char* name, int (*body)(const QStringList& args))
{
    // No application object: a build starts the tools a dozen times and it only adds start-up
    // time; the tools need no event loop (they wait for their programs blocking).
    g_toolName = name;
    if (qEnvironmentVariableIsEmpty("LADRIX40_ROOT")) {
        // Installed in <root>/Vostek/EXE or EXE32.
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString root = QDir::cleanPath(QFileInfo(self).absolutePath() + QStringLiteral("/../.."));
        qputenv("LADRIX40_ROOT", QFile::encodeName(root));
    }
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        return body(args);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(f.message));
        return f.code;
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(e.description()));
        return CannotWork;
    }
}

QString nativePath(const QString& windowsPath)
{
    return shell::resolvePath(windowsPath);
}

QStringList readCommandFile(const QString& windowsPath)
{
    QFile f(nativePath(windowsPath));
    if (!f.open(QIODevice::ReadOnly))
        fail(CannotWork, QStringLiteral("cannot read the command file %1").arg(windowsPath));
    QStringList words;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        QString word;
        bool inWord = false;
        bool quoted = false;
        for (const QChar ch : line) {
            if (ch == QLatin1Char('"')) {
                quoted = !quoted;
                inWord = true;
            } else if (!quoted && ch.isSpace()) {
                if (inWord)
                    words << word;
                word.clear();
                inWord = false;
            } else {
                word += ch;
                inWord = true;
            }
        }
        if (inWord)
            words << word;
    }
    return words;
}

QString crossTool(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        fail(CannotWork, QStringLiteral("%1 is not installed (Debian packages gcc-h8300-hms, binutils-h8300-hms)").arg(name));
    return path;
}

namespace {

QString commandLog()
{
    return qEnvironmentVariable(kCommandLogSetting);
}

// One JSON array a line: the folder, the program, its arguments. The tools run one after another.
void logCommand(const QString& program, const QStringList& args, const QString& workDir)
{
    const QString log = commandLog();
    if (log.isEmpty())
        return;
    QJsonArray line{QDir(workDir.isEmpty() ? QDir::currentPath() : workDir).absolutePath(), program};
    for (const QString& a : args)
        line.append(a);
    QByteArray text;
    QFile old(log);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            fail(CannotWork, QStringLiteral("cannot read the command log %1").arg(log));
        text = old.readAll();
    }
    writeOutput(log, text + QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

std::vector<LoggedCommand> readCommandLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(CannotWork, QStringLiteral("cannot read the command log %1").arg(path));
    std::vector<LoggedCommand> commands;
    int lineNo = 0;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        ++lineNo;
        if (raw.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        const QJsonArray words = doc.array();
        bool ok = doc.isArray() && words.size() >= 2;
        QStringList texts;
        for (const QJsonValue& v : words) {
            ok = ok && v.isString();
            texts << v.toString();
        }
        if (!ok)
            fail(CannotWork, QStringLiteral("%1, line %2: not a logged command").arg(path).arg(lineNo));
        commands.push_back({texts[0], texts[1], texts.mid(2)});
    }
    return commands;
}

std::unique_ptr<QTemporaryDir> workFolder()
{
    // Named after the tool, as the linker's map and the image's header record show the folder.
    auto work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + QLatin1String(g_toolName)
                                                + QStringLiteral("-XXXXXX"));
    if (!work->isValid())
        fail(CannotWork, QStringLiteral("no temporary folder"));
    work->setAutoRemove(commandLog().isEmpty());
    return work;
}

RunResult run(const QString& program, const QStringList& args, const QString& workDir)
{
    logCommand(program, args, workDir);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        fail(CannotWork, QStringLiteral("cannot start %1: %2").arg(program, p.errorString()));
    // The caller of the tool keeps the time-out; a tool waits for its own programs.
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit)
        fail(CannotWork, QStringLiteral("%1 ended abnormally").arg(QFileInfo(program).fileName()));
    return RunResult{p.exitCode(), p.readAll()};
}

void writeOutput(const QString& path, const QByteArray& bytes)
{
    try {
        vb::writeFileAtomically(path, bytes);
    } catch (const vb::Error& e) {
        fail(CannotWork, QStringLiteral("cannot write %1: %2").arg(path, e.description()));
    }
}

void removeAnyCase(const QString& path)
{
    const QFileInfo info(path);
    QDir dir = info.dir();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0 && !dir.remove(name))
            fail(CannotWork, QStringLiteral("cannot remove the old %1").arg(dir.filePath(name)));
}

QByteArray crlfLines(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace h8tools
