// xlink [-f XCL] [OBJECT...] [-T SCRIPT | -Z(TYPE)SEGMENT=START-END] [-cCPU] -o OUTPUT [-l MAP]
// Links COFF objects for the H8S with the Debian cross linker and writes the image as
// S-records. Words may come from the command line and from command files alike. With -T the
// model folder's linker script places the sections; -Z places everything from START and stops
// before END. An object named without extension is its .r37 (or .r20) file.
//
// The map is written whenever -l is given, also when the link fails: every missing object and
// every message of the linker adds one line "Error[ld]: ..." to it, naming the objects as the
// command file names them. The output of an earlier link is removed first.
#include "tools/h8tools/toolcommon.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <utility>
#include <vector>

using namespace h8tools;

namespace {

struct Request {
    QStringList objects;    // as named
    QString script;         // -T
    QString segment;        // -Z, as given
    uint32_t zoneStart = 0; // -Z range, END excluded
    uint32_t zoneEnd = 0;
    QString output;         // -o
    QString map;            // -l
    QString commandFile;    // the first -f, for the map's heading
};

uint32_t hexNumber(const QString& text, const QString& option)
{
    bool ok = false;
    const uint32_t v = text.toUInt(&ok, 16);
    if (!ok)
        fail(CannotWork, QStringLiteral("%1: %2 is not a hexadecimal address").arg(option, text));
    return v;
}

void addWords(Request& r, const QStringList& words, int depth)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        auto next = [&]() -> QString {
            if (i + 1 >= words.size())
                fail(CannotWork, QStringLiteral("%1 lacks its value").arg(w));
            return words[++i];
        };
        if (w == QLatin1String("-f")) {
            const QString file = next();
            if (r.commandFile.isEmpty())
                r.commandFile = file;
            if (depth > 8)
                fail(CannotWork, QStringLiteral("command files nested too deep at %1").arg(file));
            addWords(r, readCommandFile(file), depth + 1);
        } else if (w == QLatin1String("-o")) {
            r.output = next();
        } else if (w == QLatin1String("-l")) {
            r.map = next();
        } else if (w == QLatin1String("-T")) {
            r.script = next();
        } else if (w.startsWith(QLatin1String("-Z"))) {
            static const QRegularExpression zone(QStringLiteral(R"(^-Z\(([A-Za-z_]+)\)([A-Za-z_0-9]+)=([0-9A-Fa-f]+)-([0-9A-Fa-f]+)$)"));
            const QRegularExpressionMatch m = zone.match(w);
            if (!m.hasMatch())
                fail(CannotWork, QStringLiteral("cannot read the placement %1").arg(w));
            r.segment = m.captured(2);
            r.zoneStart = hexNumber(m.captured(3), w);
            r.zoneEnd = hexNumber(m.captured(4), w);
            if (r.zoneEnd <= r.zoneStart)
                fail(CannotWork, QStringLiteral("%1 ends before it starts").arg(w));
        } else if (w.startsWith(QLatin1String("-c")) && w.size() > 2) {
            // The processor: H8S is the only one.
        } else if (w.startsWith(QLatin1Char('-'))) {
            fail(CannotWork, QStringLiteral("unknown option %1").arg(w));
        } else {
            r.objects << w;
        }
    }
}

// The object file of a name; empty when there is none.
QString objectFile(const QString& name)
{
    const QString path = nativePath(name);
    if (QFileInfo(path).isFile())
        return QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
        for (const char* ext : {".r37", ".r20"}) {
            const QString with = nativePath(name + QLatin1String(ext));
            if (QFileInfo(with).isFile())
                return QFileInfo(with).absoluteFilePath();
        }
    return QString();
}

// Everything from the start of the zone on, ending before its end.
QByteArray zoneScript(const Request& r)
{
    return QStringLiteral("OUTPUT_FORMAT(\"coff-h8300\")\n"
                          "OUTPUT_ARCH(h8300s)\n"
                          "__zone = 0x%1;\n"
                          "ENTRY(__zone)\n"
                          "MEMORY { zone (rx) : ORIGIN = 0x%1, LENGTH = 0x%2 }\n"
                          "SECTIONS {\n"
                          "  .%3 : { *(.text) *(.rodata) *(.strings) *(.data) } > zone\n"
                          "  .bss : { *(.bss) *(COMMON) } > zone\n"
                          "}\n")
        .arg(QString::number(r.zoneStart, 16), QString::number(r.zoneEnd - r.zoneStart, 16),
             r.segment.left(7).toLower())
        .toLatin1();
}

// The map heading, one line per error and warning, then the linker's own map. Without -l the
// errors go to standard error.
void writeMap(const Request& r, const QStringList& errors, const QStringList& warnings, bool linked, const QByteArray& ldMap)
{
    if (r.map.isEmpty()) {
        for (const QString& e : errors)
            std::fprintf(stderr, "Error[ld]: %s\n", qPrintable(e));
        return;
    }
    QStringList lines{QStringLiteral("Ladrix40 H8 linker"),
                      QStringLiteral("Command file: ") + (r.commandFile.isEmpty() ? QStringLiteral("(none)") : r.commandFile),
                      QStringLiteral("Output: ") + r.output, QString()};
    for (const QString& e : errors)
        lines << QStringLiteral("Error[ld]: ") + e;
    for (const QString& w : warnings)
        lines << QStringLiteral("Warning[ld]: ") + w;
    lines << (linked ? QStringLiteral("Linked without errors.") : QStringLiteral("No image written.")) << QString();
    writeOutput(nativePath(r.map), crlfLines(lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n' + ldMap));
}

int linkRequest(const Request& r);

int link(const QStringList& args)
{
    Request r;
    addWords(r, args, 0);
    try {
        return linkRequest(r);
    } catch (const Failure& f) {
        // The map tells why there is no image, so the build never reads an earlier link's map.
        if (!r.map.isEmpty())
            writeMap(r, {f.message}, {}, false, QByteArray());
        throw;
    }
}

int linkRequest(const Request& r)
{
    if (r.output.isEmpty())
        fail(CannotWork, QStringLiteral("no output file (-o)"));
    if (r.script.isEmpty() && r.segment.isEmpty())
        fail(CannotWork, QStringLiteral("no placement (-T script or -Z range)"));
    if (r.objects.isEmpty())
        fail(CannotWork, QStringLiteral("no objects to link"));
    const QString output = nativePath(r.output);
    removeAnyCase(output);

    QStringList errors;
    std::vector<std::pair<QString, QString>> named; // native file, name as given
    for (const QString& o : r.objects) {
        const QString file = objectFile(o);
        if (file.isEmpty())
            errors << QStringLiteral("cannot find the object %1").arg(o);
        else
            named.emplace_back(file, o);
    }
    QString scriptFile;
    if (!r.script.isEmpty()) {
        scriptFile = nativePath(r.script);
        if (!QFileInfo(scriptFile).isFile())
            fail(CannotWork, QStringLiteral("no linker script %1").arg(r.script));
    }
    const QString ld = crossTool(QStringLiteral("h8300-hms-ld"));
    const QString objcopy = crossTool(QStringLiteral("h8300-hms-objcopy"));

    const std::unique_ptr<QTemporaryDir> work = workFolder();
    if (scriptFile.isEmpty()) {
        scriptFile = work->filePath(QStringLiteral("zone.ld"));
        writeOutput(scriptFile, zoneScript(r));
    }

    QByteArray ldMap;
    QStringList warnings;
    bool linked = false;
    if (errors.isEmpty()) {
        const QString coff = work->filePath(QStringLiteral("image.coff"));
        const QString mapFile = work->filePath(QStringLiteral("ld.map"));
        // The linker's file-name patterns never reach past a '/': it gets every object under its
        // own file name (called from a folder of links), so the scripts place them by name.
        const QString objects = work->filePath(QStringLiteral("objects"));
        QDir().mkpath(objects);
        QStringList ldArgs{QStringLiteral("-mh8300s"), QStringLiteral("-T"), scriptFile, QStringLiteral("-Map"), mapFile,
                           QStringLiteral("-o"), coff};
        std::vector<std::pair<QString, QString>> given; // name the linker gets, name as given
        for (const auto& [file, name] : named) {
            const QString base = QFileInfo(file).fileName();
            const QString alias = objects + QLatin1Char('/') + base;
            if (!QFileInfo::exists(alias) && (QFile::link(file, alias) || QFile::copy(file, alias))) {
                ldArgs << base;
                given.emplace_back(base, name);
            } else {
                ldArgs << file;
                given.emplace_back(file, name);
            }
        }
        const RunResult result = run(ld, ldArgs, objects);
        QString messages = QString::fromLocal8Bit(result.output);
        for (const auto& [file, name] : given)
            messages.replace(QRegularExpression(QStringLiteral("(?<![\\w./-])") + QRegularExpression::escape(file)
                                                + QStringLiteral("(?![\\w.])")),
                             name);
        for (QString line : messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            line = line.trimmed();
            static const QRegularExpression tool(QStringLiteral("^\\S*h8300-hms-ld: "));
            line.remove(tool);
            (result.exitCode == 0 ? warnings : errors) << line;
        }
        QFile m(mapFile);
        if (m.open(QIODevice::ReadOnly))
            ldMap = m.readAll();
        if (result.exitCode == 0) {
            const QString srec = work->filePath(QStringLiteral("image.a20"));
            const RunResult copy = run(objcopy, {QStringLiteral("-O"), QStringLiteral("srec"), coff, srec});
            QFile s(srec);
            if (copy.exitCode != 0 || !s.open(QIODevice::ReadOnly))
                errors << QStringLiteral("no S-records: %1").arg(QString::fromLocal8Bit(copy.output).trimmed());
            else {
                writeOutput(output, s.readAll());
                linked = true;
            }
        }
    }

    writeMap(r, errors, warnings, linked, ldMap);
    return linked ? Done : InputErrors;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "xlink", link);
}
