#pragma once
// The program's printer and one printed document on it. The printer lasts the whole run: it
// starts on the system's default printer, and a printer chosen in the printer dialog stays the
// program's for later jobs; the system's default is never changed. A machine without printers
// prints to a PDF file beside the project.
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QBuffer;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace render {

// The error a printer that refuses a document or a page raises.
constexpr int32_t ErrPrinter = 482;

QPrinter& programPrinter();
// After the printer dialog: when it was accepted on its PDF-file entry, the file it names is
// where later jobs go.
void notePrinterChoice(bool accepted);
// The printer's paper in twips (its page layout's full page, margins included).
QSize printerPaperTwips();
// The name of the printer's paper, as its page-size list shows it.
QString printerPaperName();
// The PDF file a job goes to when the printer is a PDF file the user did not name: the project's
// name with ".pdf" beside it; an untitled project's "Ladrix.pdf" in the last project's folder.
QString defaultPdfPath();
// The PDF file a job on the program's printer goes to now; "" when it goes to a printer.
QString jobPdfPath();

// One document on the program's printer. Nothing reaches the printer before begin(); a document
// to a PDF file is kept aside and written over its target only by end(), so a job that fails
// leaves no file behind.
class PrintDocument {
public:
    PrintDocument();
    ~PrintDocument();
    PrintDocument(const PrintDocument&) = delete;
    PrintDocument& operator=(const PrintDocument&) = delete;

    // Starts the document; error 482 when the printer cannot start it.
    void begin(const QString& title);
    // The painter of the page being printed, its origin at the printable area's corner.
    QPainter& painter();
    // Error 482 when the printer refuses the page.
    void newPage();
    // Ends the document: the PDF file is written. When it cannot be: error 75 whose source is the
    // file and whose description is the system's reason; an existing file stays as it was.
    void end();

    bool toFile() const { return !pdfPath_.isEmpty(); }
    // The PDF file, "" for a printer.
    const QString& pdfPath() const { return pdfPath_; }

private:
    QString pdfPath_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
    QPagedPaintDevice* device_ = nullptr;
};

} // namespace render
