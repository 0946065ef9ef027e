/*
 * Keeps one QPrinter for the whole run, made on first use at high resolution and switched to PDF
 * output when the system names no printers. notePrinterChoice remembers whether an accepted dialog
 * named a PDF file; jobPdfPath takes that file, else defaultPdfPath. PrintDocument paints either
 * onto the printer itself or onto a QPdfWriter over an in-memory buffer, which end writes to the
 * job's PDF path. painter_ is made only by begin, so begin must come before painter, newPage and
 * end.
 */
#include "render/printer.h"

#include "core/state.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace render {
namespace {

constexpr double kTwipsPerPoint = 20.0;

struct ProgramPrinter {
    std::unique_ptr<QPrinter> printer;
    bool fileNamedByUser = false;
};

ProgramPrinter& state()
{
    return vb::programWide<ProgramPrinter>(vb::ResetStage::Platform);
}

// A folder of a stored path, which may be a Windows path padded with blanks.
QString folderOf(const QString& path)
{
    const QString native = shell::resolvePath(path.trimmed());
    return QFileInfo(native).absolutePath();
}

} // namespace

QPrinter& programPrinter()
{
    ProgramPrinter& s = state();
    if (!s.printer) {
        s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            s.printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *s.printer;
}

void notePrinterChoice(bool accepted)
{
    if (!accepted)
        return;
    const QPrinter& printer = programPrinter();
    // An accepted dialog on a printer or on an unnamed PDF entry clears this again, so later jobs
    // go back to the default path.
    state().fileNamedByUser = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

QSize printerPaperTwips()
{
    const QSizeF points = programPrinter().pageLayout().fullRect(QPageLayout::Point).size();
    // A4's 595.28 × 841.89 points come to 11906 × 16838 twips.
    return QSize(qRound(points.width() * kTwipsPerPoint), qRound(points.height() * kTwipsPerPoint));
}

QString printerPaperName()
{
    return programPrinter().pageLayout().pageSize().name();
}

QString defaultPdfPath()
{
    const core::ProjectState& project = core::project();
    const QString file = project.ProjectFile.trimmed();
    // A project file name holding '*' is handled like an untitled project.
    if (!project.ProjectUntitled && !file.isEmpty() && !file.contains(QLatin1Char('*'))) {
        const QFileInfo info(shell::resolvePath(file));
        // completeBaseName drops only the last suffix: "a.b.lad" gives "a.b.pdf" beside it.
        return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    }
    const QString last = core::settings().LastProjectPath.trimmed();
    // With no last project, the installation root is used.
    const QString folder = last.isEmpty() ? shell::installRoot() : folderOf(last);
    return QDir(folder).filePath(QStringLiteral("Ladrix.pdf"));
}

QString jobPdfPath()
{
    const QPrinter& printer = programPrinter();
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return QString();
    return state().fileNamedByUser ? printer.outputFileName() : defaultPdfPath();
}

PrintDocument::PrintDocument() = default;

PrintDocument::~PrintDocument()
{
    // A document that did not reach end(): the pages handed to a printer stay handed; a PDF
    // kept aside is dropped.
    if (painter_ && painter_->isActive())
        painter_->end();
}

void PrintDocument::begin(const QString& title)
{
    QPrinter& printer = programPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Fixed for this document; toFile and pdfPath read it, and it stays empty when the job
        // goes to a printer.
        pdfPath_ = jobPdfPath();
        buffer_ = std::make_unique<QBuffer>();
        buffer_->open(QIODevice::WriteOnly);
        pdf_ = std::make_unique<QPdfWriter>(buffer_.get());
        // The printer's resolution, so the page paints at the same dot density it would have on
        // the printer.
        pdf_->setResolution(printer.resolution());
        pdf_->setTitle(title);
        pdf_->setCreator(QStringLiteral("Ladrix40"));
        QPageLayout layout = printer.pageLayout();
        // No margins: the whole page is printable and the canvas maps one to one.
        layout.setMinimumMargins(QMarginsF());
        layout.setMargins(QMarginsF());
        pdf_->setPageLayout(layout);
        device_ = pdf_.get();
    } else {
        printer.setDocName(title);
        device_ = &printer;
    }
    painter_ = std::make_unique<QPainter>();
    // A failed begin raises 482 with painter_ inactive, so the destructor leaves it alone.
    if (!painter_->begin(device_))
        vb::raise(ErrPrinter, QStringLiteral("Printer"), QStringLiteral("The printer cannot start the document."));
}

QPainter& PrintDocument::painter()
{
    return *painter_;
}

void PrintDocument::newPage()
{
    if (!device_->newPage())
        vb::raise(ErrPrinter, QStringLiteral("Printer"), QStringLiteral("The printer refused a new page."));
}

void PrintDocument::end()
{
    // The painter ends first, closing the last page on the device.
    if (!painter_->end())
        vb::raise(ErrPrinter, QStringLiteral("Printer"), QStringLiteral("The printer cannot end the document."));
    if (pdf_) {
        // The writer goes before the buffer's bytes are read out.
        pdf_.reset();
        vb::writeFileAtomically(pdfPath_, buffer_->data());
    }
}

} // namespace render
