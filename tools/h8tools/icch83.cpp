// icch83 SRC -f XCL [> OUT]: compiles one C source of a model folder for the H8S with the Debian
// cross compiler into the COFF object <source name in lower case>.r20 beside it. The command
// file holds the compiler options (-O, -D, -U, -I). Seven banner lines, then the compiler's
// messages as it gave them, go to OUT or to standard output.
#include "tools/h8tools/toolcommon.h"

#include "platform/shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

using namespace h8tools;

namespace {

const char kUsage[] = "usage: icch83 SOURCE -f COMMANDFILE [> OUTPUT]";

// Headers that the sources name in another spelling than the files have ("defvar.h" for
// DefVar.h) get an alias under the name written, in a folder searched after all others.
class IncludeAliases {
public:
    IncludeAliases(QStringList dirs, QString aliasDir) : dirs_(std::move(dirs)), aliasDir_(std::move(aliasDir)) {}

    void scan(const QString& file)
    {
        if (scanned_.contains(file))
            return;
        scanned_.insert(file);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*["<]([^">]+)[">])"));
        const QString here = QFileInfo(file).absolutePath();
        const QByteArray text = f.readAll();
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = text.indexOf('\n', from);
            if (to < 0)
                to = text.size();
            const QByteArrayView line(text.constData() + from, to - from);
            from = to + 1;
            // Only a line with a '#' can include; a generated source has thousands without.
            if (!line.contains('#'))
                continue;
            const QRegularExpressionMatch m = include.match(QString::fromLocal8Bit(line));
            if (m.hasMatch())
                find(m.captured(1), here);
        }
    }

private:
    void find(const QString& name, const QString& includerDir)
    {
        QStringList dirs = dirs_;
        dirs.prepend(includerDir);
        for (const QString& dir : dirs)
            if (QFileInfo(dir + QLatin1Char('/') + name).isFile()) {
                scan(QFileInfo(dir + QLatin1Char('/') + name).absoluteFilePath());
                return;
            }
        for (const QString& dir : dirs) {
            const QString found = shell::joinPath(dir, name);
            if (!QFileInfo(found).isFile())
                continue;
            const QString alias = aliasDir_ + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
            QDir().mkpath(QFileInfo(alias).absolutePath());
            if (!QFileInfo::exists(alias))
                QFile::link(QFileInfo(found).absoluteFilePath(), alias);
            scan(QFileInfo(found).absoluteFilePath());
            return;
        }
    }

    QStringList dirs_;
    QString aliasDir_;
    QSet<QString> scanned_;
};

struct Options {
    QStringList compiler; // -O, -D, -U as given
    QStringList includeDirs;
};

Options parseCommandFile(const QStringList& words, const QString& xcl)
{
    Options o;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        auto value = [&](const QString& option) {
            if (w.size() > 2)
                return w.mid(2);
            if (i + 1 >= words.size())
                fail(CannotWork, QStringLiteral("%1 in %2 lacks its value").arg(option, xcl));
            return words[++i];
        };
        if (w == QLatin1String("-O") || QRegularExpression(QStringLiteral("^-O[0-3s]$")).match(w).hasMatch())
            o.compiler << w;
        else if (w.startsWith(QLatin1String("-D")))
            o.compiler << QStringLiteral("-D") + value(QStringLiteral("-D"));
        else if (w.startsWith(QLatin1String("-U")))
            o.compiler << QStringLiteral("-U") + value(QStringLiteral("-U"));
        else if (w.startsWith(QLatin1String("-I")))
            o.includeDirs << nativePath(value(QStringLiteral("-I")));
        else
            fail(CannotWork, QStringLiteral("unknown option %1 in %2").arg(w, xcl));
    }
    return o;
}

int compileSource(const QString& source, const QString& xcl, const QString& out);

// Exactly seven banner lines (the build skips them to show the messages), then the messages.
QByteArray listingOf(const QString& source, const QString& xcl, const QString& options, const QByteArray& messages)
{
    const QStringList banner = {
        QStringLiteral("Ladrix40 H8 C compiler"),
        QStringLiteral("Cross compiler: h8300-hms-gcc -ms -std=gnu89"),
        QStringLiteral("Source: ") + source,
        QStringLiteral("Command file: ") + xcl,
        QStringLiteral("Options: ") + options,
        QStringLiteral("Object: ") + QFileInfo(source.section(QLatin1Char('\\'), -1)).completeBaseName().toLower() + QStringLiteral(".r20"),
        QStringLiteral("--------------------------------------------------"),
    };
    return crlfLines(banner.join(QLatin1Char('\n')).toLocal8Bit() + '\n' + messages);
}

int compile(const QStringList& args)
{
    QString source, xcl, out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-f") && i + 1 < args.size())
            xcl = args[++i];
        else if (args[i] == QLatin1String(">") && i + 1 < args.size())
            out = args[++i];
        else if (source.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            source = args[i];
        else
            fail(CannotWork, QString::fromLatin1(kUsage));
    }
    if (source.isEmpty() || xcl.isEmpty())
        fail(CannotWork, QString::fromLatin1(kUsage));

    try {
        return compileSource(source, xcl, out);
    } catch (const Failure& f) {
        // The listing tells what went wrong too, so no earlier listing is taken for this run's.
        if (!out.isEmpty())
            writeOutput(nativePath(out), listingOf(source, xcl, QString(), f.message.toLocal8Bit() + '\n'));
        throw;
    }
}

int compileSource(const QString& source, const QString& xcl, const QString& out)
{
    const QFileInfo src(nativePath(source));
    const QString object = src.absolutePath() + QLatin1Char('/') + src.completeBaseName().toLower() + QStringLiteral(".r20");
    // A failed compile never leaves the object of an earlier one for the linker.
    removeAnyCase(object);
    const Options options = parseCommandFile(readCommandFile(xcl), xcl);
    if (!src.isFile())
        fail(CannotWork, QStringLiteral("no source file %1").arg(source));
    const QString gcc = crossTool(QStringLiteral("h8300-hms-gcc"));

    const std::unique_ptr<QTemporaryDir> work = workFolder();
    const QString aliasDir = work->filePath(QStringLiteral("include"));
    QStringList dirs = options.includeDirs;
    dirs.prepend(src.absolutePath());
    IncludeAliases(dirs, aliasDir).scan(src.absoluteFilePath());

    QStringList gccArgs{QStringLiteral("-ms"), QStringLiteral("-std=gnu89")};
    gccArgs << options.compiler;
    for (const QString& dir : dirs)
        gccArgs << QStringLiteral("-I") << dir;
    gccArgs << QStringLiteral("-idirafter") << aliasDir;
    const QString tmpObject = work->filePath(QStringLiteral("object.r20"));
    gccArgs << QStringLiteral("-c") << src.fileName() << QStringLiteral("-o") << tmpObject;
    const RunResult r = run(gcc, gccArgs, src.absolutePath());

    const QByteArray listing = listingOf(source, xcl, options.compiler.join(QLatin1Char(' ')), r.output);

    const bool compiled = r.exitCode == 0 && QFileInfo(tmpObject).isFile();
    if (compiled) {
        QFile f(tmpObject);
        if (!f.open(QIODevice::ReadOnly))
            fail(CannotWork, QStringLiteral("cannot read the compiled object"));
        writeOutput(object, f.readAll());
    }
    if (out.isEmpty()) {
        std::fwrite(listing.constData(), 1, size_t(listing.size()), stdout);
    } else {
        writeOutput(nativePath(out), listing);
    }
    return compiled ? Done : InputErrors;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "icch83", compile);
}
