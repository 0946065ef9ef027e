/*
 * Reads printed PDF files back through poppler's command-line tools, each run as a child process
 * by one helper that gives its standard output only on success. The page count is parsed from
 * pdfinfo's report, and the page texts come from splitting pdftotext's output on form feeds. The
 * two image functions have pdftoppm write PNG files, either into the screenshot folder or into a
 * temporary folder that is read back as one image.
 */
#include "tests/support/pdfpages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace testsupport {
namespace {

// Standard output of a poppler tool, or nothing when it fails.
QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // Success needs the tool to finish within 60 seconds, exit normally and return 0; otherwise
    // its output is dropped.
    const bool ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = ran;
    return ran ? process.readAllStandardOutput() : QByteArray();
}

} // namespace

int pdfPageCount(const QString& path)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    // Multiline lets ^ match a line such as "Pages:   3" anywhere in the report, giving 3; with no
    // such line, or no output at all, the result is -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList pdfPageTexts(const QString& path)
{
    // Two pages come back as "one\ftwo\f", which splits into "one", "two" and an empty tail. A
    // failed run gives one empty string, which is also removed, so the list ends up empty.
    QStringList pages = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}))
                            .split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, the last one too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool savePdfPageShots(const QString& path, const QString& stem, int dotsPerInch, int lastPage)
{
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return false;
    // pdftoppm names each file <stem>-<n>.png. -l stops after lastPage; a value of 0 or less
    // leaves it out, so every page is rendered.
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch)};
    if (lastPage > 0)
        arguments << QStringLiteral("-l") << QString::number(lastPage);
    bool ok = false;
    run(QStringLiteral("pdftoppm"), arguments << path << QDir(folder).filePath(stem), &ok);
    return ok;
}

QImage pdfPageImage(const QString& path, int page, int dotsPerInch)
{
    // The temporary folder and its file go away when this returns, after the PNG has already been
    // loaded into the image.
    QTemporaryDir folder;
    const QString stem = folder.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    bool ok = false;
    // -f and -l both set to page render that page alone, and -singlefile writes stem.png with no
    // page number appended.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"), number,
         QStringLiteral("-l"), number, path, stem},
        &ok);
    return ok ? QImage(stem + QStringLiteral(".png")) : QImage();
}

} // namespace testsupport
