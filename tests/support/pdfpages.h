#pragma once
// A printed PDF file read back with poppler's tools: its page count, the text of each page as
// pdftotext lays it out, and its pages rendered to PNG files to look at.
#include <QImage>
#include <QString>
#include <QStringList>

namespace testsupport {

// The page count pdfinfo reports; -1 when it cannot read the file.
int pdfPageCount(const QString& path);
// The text of every page, in page order (empty when the file cannot be read).
QStringList pdfPageTexts(const QString& path);
// The pages as PNG files build/tests/screenshots/<stem>-<n>.png, up to lastPage (0: all); false
// when pdftoppm fails.
bool savePdfPageShots(const QString& path, const QString& stem, int dotsPerInch = 60, int lastPage = 0);
// Page `page` (from 1) rendered by pdftoppm; a null image when it fails.
QImage pdfPageImage(const QString& path, int page, int dotsPerInch);

} // namespace testsupport
