// ah8 [-r] [-vN] SOURCE -o OBJECT: assembles an H8S source with the Debian cross assembler into
// a COFF object. The cross assembler has no MRI mode for the H8, so the constant lines of the
// system's own files (DC.B, DC.W, DC.L) become GNU directives first: DC.B numbers .byte and its
// quoted texts .ascii, DC.W .word, DC.L .long; hexadecimal numbers written 0FFH become 0xFF.
// Messages name the source and its own line numbers.
#include "tools/h8tools/toolcommon.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace h8tools;

namespace {

const char kUsage[] = "usage: ah8 [-r] [-vN] SOURCE -o OBJECT";

// The items of an operand list, split at commas outside quotes; the comment after ';' dropped.
QStringList operandItems(const QString& operands)
{
    QStringList items;
    QString item;
    QChar quote;
    for (const QChar ch : operands) {
        if (!quote.isNull()) {
            item += ch;
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            item += ch;
        } else if (ch == QLatin1Char(';')) {
            break;
        } else if (ch == QLatin1Char(',')) {
            items << item.trimmed();
            item.clear();
        } else {
            item += ch;
        }
    }
    if (!item.trimmed().isEmpty() || !items.isEmpty())
        items << item.trimmed();
    return items;
}

QString gnuNumber(const QString& item)
{
    static const QRegularExpression hexH(QStringLiteral(R"(\b([0-9][0-9A-Fa-f]*)[Hh]\b)"));
    QString out = item;
    out.replace(hexH, QStringLiteral("0x\\1"));
    return out;
}

// A quoted text as the body of .ascii.
QString asciiText(const QString& quoted)
{
    QString body = quoted.mid(1, quoted.size() - 2);
    QString out;
    for (const QChar ch : body) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The GNU lines of one source line (one line, or more for a DC.B mixing texts and numbers).
QStringList translate(const QString& line)
{
    static const QRegularExpression dc(QStringLiteral(R"(^(\s*)(?:([A-Za-z_.$][\w.$]*:?)\s+)?DC\.([BWL])\b(.*)$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dc.match(line);
    if (!m.hasMatch() || line.trimmed().startsWith(QLatin1Char(';')))
        return {line};
    QStringList out;
    QString label = m.captured(2);
    if (!label.isEmpty()) {
        if (!label.endsWith(QLatin1Char(':')))
            label += QLatin1Char(':');
        out << m.captured(1) + label;
    }
    const QChar size = m.captured(3).at(0).toUpper();
    const QString directive = size == QLatin1Char('B') ? QStringLiteral(".byte")
                              : size == QLatin1Char('W') ? QStringLiteral(".word")
                                                         : QStringLiteral(".long");
    QStringList numbers;
    auto flush = [&] {
        if (!numbers.isEmpty())
            out << QLatin1Char('\t') + directive + QLatin1Char('\t') + numbers.join(QLatin1Char(','));
        numbers.clear();
    };
    for (const QString& item : operandItems(m.captured(4))) {
        const bool text = item.size() >= 2 && (item.startsWith(QLatin1Char('\'')) || item.startsWith(QLatin1Char('"')))
                          && item.endsWith(item.at(0));
        if (text && size == QLatin1Char('B')) {
            flush();
            out << QStringLiteral("\t.ascii\t") + asciiText(item);
        } else {
            numbers << gnuNumber(item);
        }
    }
    flush();
    if (out.isEmpty())
        out << QString();
    return out;
}

int assemble(const QStringList& args)
{
    QString source, object;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size())
            object = args[++i];
        else if (args[i] == QLatin1String("-r") || QRegularExpression(QStringLiteral("^-v\\d$")).match(args[i]).hasMatch())
            continue; // listing and processor variant: the H8S only
        else if (source.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            source = args[i];
        else
            fail(CannotWork, QString::fromLatin1(kUsage));
    }
    if (source.isEmpty() || object.isEmpty())
        fail(CannotWork, QString::fromLatin1(kUsage));
    const QString objectFile = nativePath(object);
    removeAnyCase(objectFile);
    QFile in(nativePath(source));
    if (!in.open(QIODevice::ReadOnly))
        fail(CannotWork, QStringLiteral("cannot read %1").arg(source));
    const QString as = crossTool(QStringLiteral("h8300-hms-as"));

    // Line 1 chooses the H8S; every other line remembers the source line it came from.
    QStringList lines{QStringLiteral("\t.h8300s")};
    std::vector<int> sourceLine{0};
    int n = 0;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        ++n;
        QString line = QString::fromLatin1(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        for (const QString& gnu : translate(line)) {
            lines << gnu;
            sourceLine.push_back(n);
        }
    }

    const std::unique_ptr<QTemporaryDir> work = workFolder();
    const QString translated = work->filePath(QStringLiteral("source.s"));
    const QString tmpObject = work->filePath(QStringLiteral("object.r37"));
    writeOutput(translated, lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    const RunResult r = run(as, {translated, QStringLiteral("-o"), tmpObject});

    static const QRegularExpression at(QStringLiteral(R"(^(.*source\.s):(\d+):)"));
    QStringList messages;
    for (const QString& line : QString::fromLocal8Bit(r.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = at.match(line);
        if (line.contains(QLatin1String("Assembler messages:")))
            messages << source + QStringLiteral(": Assembler messages:");
        else if (m.hasMatch()) {
            const size_t i = size_t(m.captured(2).toInt() - 1);
            const int original = i < sourceLine.size() ? sourceLine[i] : 0;
            messages << source + QLatin1Char(':') + QString::number(original) + QLatin1Char(':') + line.mid(m.capturedEnd());
        } else
            messages << line;
    }
    if (!messages.isEmpty())
        std::fprintf(stdout, "%s\n", qPrintable(messages.join(QLatin1Char('\n'))));
    if (r.exitCode != 0 || !QFileInfo(tmpObject).isFile())
        return InputErrors;
    QFile o(tmpObject);
    if (!o.open(QIODevice::ReadOnly))
        fail(CannotWork, QStringLiteral("cannot read the assembled object"));
    writeOutput(objectFile, o.readAll());
    return Done;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "ah8", assemble);
}
