/*
 * Builds one fixed ladder page on the shared sheet for tests to render, and helps with their
 * screenshots: where they are written, the case name a file name gives, and how many pixels of a
 * region lie near a colour. drawPumpStation writes cells, comments, parameters and names into rows
 * 0 to 15. The other functions touch only files and images.
 */
#include "tests/support/pageshots.h"

#include "core/sheet.h"
#include "tests/support/sheetgrid.h"

#include <QDir>
#include <cstdlib>

namespace testsupport {
namespace {

// Fills the columns from `from` to `to` of one row, both ends included, with WIRE cells; wires(2,
// 4, 16) writes 13 cells.
void wires(int row, int from, int to)
{
    for (int c = from; c <= to; ++c)
        putCell(row, c, "WIRE");
}

// Writes text into the TestoNomeFunzione_RC entry of one cell on the sheet.
void name(int row, int col, const QString& text)
{
    core::sheet().TestoNomeFunzione_RC(row, col) = text;
}

} // namespace

void drawPumpStation()
{
    core::Sheet& s = core::sheet();
    testsupport::putSeparator(0, "(Main) Pump station");
    putComment(1, 0, "Start and stop of pump P1, held by its own contact");
    putRow(2, "VCC NA:I1 NODO NC:I2");
    wires(2, 4, 16);
    putCell(2, 17, "BOB:Q1");
    putComment(2, 1, "Start");
    putComment(2, 3, "Stop");
    putComment(2, 17, "Pump P1");
    putRow(3, "VCC NA:Q1 CURVA1");

    putRow(5, "VCC IFF:IF WIRE NAP:I3");
    // The comparison's parameter text and its three TestoNomeParametro_NRC entries, indexes 0 to
    // 2, all belong to the same cell, row 5 column 1.
    s.TestoParametriFunzioneLogica_RC(5, 1) = "(AI1>500)";
    s.TestoNomeParametro_NRC(0, 5, 1) = "Level";
    s.TestoNomeParametro_NRC(1, 5, 1) = ">";
    s.TestoNomeParametro_NRC(2, 5, 1) = "500";
    putComment(5, 1, "High level");
    wires(5, 4, 16);
    putCell(5, 17, "BOB:M1");
    putComment(5, 17, "Alarm");

    putRow(6, "VCC NA:T1 NODO NOTT");
    s.TestoParametriFunzioneLogica_RC(6, 1) = "K100";
    s.TestoNomeParametro_NRC(0, 6, 1) = "Delay";
    s.TestoNomeParametro_NRC(1, 6, 1) = "=100";
    wires(6, 4, 16);
    putCell(6, 17, "BOB:Q2");
    putRow(7, "VCC NAN:I5 NODOV");
    putRow(8, "VCC NA:I6 CURVA1");
    putComment(9, 5, "Pressure switch, checked every cycle");
    putRow(10, "VCC NA");
    wires(10, 2, 16);
    putCell(10, 17, "BOB");

    testsupport::putSeparator(11, "(Sub) Alarms & counters");
    putRow(12, "VCC NC:I7");
    wires(12, 2, 16);
    putCell(12, 17, "BOB:c");
    putComment(12, 17, "counter++;");
    putRow(13, "VCC NA:I12 NODO");
    wires(13, 3, 16);
    putCell(13, 17, "BOB:Q3");
    putCell(14, 2, "NODOVD");
    wires(14, 3, 16);
    putCell(14, 17, "BOB:Q4");
    putCell(15, 2, "CURVA2");
    wires(15, 3, 16);
    putCell(15, 17, "BOB:Q5");

    // The coil at row 2 column 17 and its holding contact at row 3 column 1 both get the name
    // PumpP1.
    name(2, 1, "StartBtn");
    name(2, 3, "StopBtn");
    name(2, 17, "PumpP1");
    name(3, 1, "PumpP1");
    name(5, 17, "Alarm");
    name(6, 1, "DelayT1");
}

QString screenshotPath(const char* file)
{
    // The folder comes from the build's LADRIX_SCREENSHOT_DIR and is made on every call, so the
    // returned path can be written at once.
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(file));
}

bool saveScreenshot(const QImage& image, const char* file)
{
    return image.save(screenshotPath(file));
}

std::string caseNameOfFile(const char* file)
{
    std::string n = file;
    // Everything from the first dot is cut: "page-code.png" gives "page-code", and then
    // "page_code"; a name with no dot is kept whole.
    n = n.substr(0, n.find('.'));
    for (char& ch : n)
        if (ch == '-')
            ch = '_';
    return n;
}

int pixelsNear(const QImage& image, const QRect& rect, const QColor& color, int tolerance)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each pixel adds 1 when its summed difference is below tolerance: (200,100,50)
            // against (230,100,50) sums to 30 and counts under the default 90. Both edges of rect
            // are included.
            n += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue())
                 < tolerance;
        }
    }
    return n;
}

} // namespace testsupport
