#pragma once
// Pages to look at: the ladder they show, where their screenshots go, and what a test reads
// back from them.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <string>

namespace testsupport {

// Separators, a bookmark, a self-holding rung, parallel branches, a comparison, edge and
// negation contacts, unfinished elements and a coil of program text, with symbolic names on
// some operands. Rows 0 to 15 of the sheet.
void drawPumpStation();

// Saves an image under build/tests/screenshots; false when it cannot.
// Where a test's picture named file is kept to be looked at.
QString screenshotPath(const char* file);
bool saveScreenshot(const QImage& image, const char* file);
// A test case's name from its screenshot's file name ("page-code.png": "page_code").
std::string caseNameOfFile(const char* file);

// The pixels of a rectangle whose colour lies within tolerance (the sum of the three channel
// differences) of a colour.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 90);

} // namespace testsupport
