// Draws the DIP-switch pictures of the calibration windows from their text description:
// mkdip <dip.txt> <folder>. Each line names a bitmap and the switches of its bank that are on;
// each picture is written to a temporary file and renamed into place.
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// Each dot of a glyph is drawn as a 2 by 2 pixel square, so a glyph covers 8 by 10 pixels.
constexpr int kScale = 2;  // pixels per dot of the lettering
constexpr int kPitch = 20; // pixels from one switch to the next
constexpr int kMargin = 12;
constexpr int kHeight = 84;

// 4 by 5 dots, rows from the top, bit 3 the left column.
const uint8_t kGlyphs[][5] = {
    {14, 10, 10, 10, 14}, // 0
    {4, 12, 4, 4, 14},    // 1
    {14, 2, 14, 8, 14},   // 2
    {14, 2, 14, 2, 14},   // 3
    {10, 10, 14, 2, 2},   // 4
    {14, 8, 14, 2, 14},   // 5
    {14, 8, 14, 10, 14},  // 6
    {14, 2, 2, 2, 2},     // 7
    {14, 10, 14, 10, 14}, // 8
    {14, 10, 14, 2, 14},  // 9
    {6, 9, 9, 9, 6},      // O
    {9, 13, 11, 9, 9},    // N
};

// Column col tests bit 8 >> col, so column 0 reads bit 3; a row value of 14 (binary 1110) fills
// columns 0 to 2 and leaves column 3 empty.
void drawGlyph(QPainter& p, int glyph, int left, int top, const QColor& colour)
{
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col)
            if (kGlyphs[glyph][row] & (8 >> col))
                p.fillRect(left + col * kScale, top + row * kScale, kScale, kScale, colour);
}

QImage drawBank(const QString& switches)
{
    const int count = int(switches.size());
    // The width grows with the bank: four switches give 12 * 2 + 20 * 4 = 104 pixels, always 84
    // high.
    QImage image(kMargin * 2 + kPitch * count, kHeight, QImage::Format_RGB888);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    const QColor body(0xB0, 0x10, 0x10);
    const QColor white(Qt::white);
    const QRect bodyRect(kMargin / 2, 4, image.width() - kMargin, kHeight - 8);
    p.fillRect(bodyRect, body);
    drawGlyph(p, 10, kMargin, 8, white);      // O
    // The N starts 10 pixels after the O: its 8 pixels of glyph plus a 2 pixel gap.
    drawGlyph(p, 11, kMargin + 10, 8, white); // N
    for (int i = 0; i < count; ++i) {
        const int left = kMargin + i * kPitch + 4;
        // Each slot is 20 - 8 = 12 pixels wide, from y 22 to y 58, leaving 4 pixels of body on
        // each side within its pitch.
        const QRect slot(left, 22, kPitch - 8, 36);
        p.fillRect(slot, QColor(0x30, 0x30, 0x30));
        const bool on = switches[i] == QLatin1Char('1');
        // An on lever fills the upper half of the slot from one pixel below its top; an off lever
        // starts at the slot's middle (y 40). Both are 17 pixels high.
        const QRect lever(slot.left() + 1, on ? slot.top() + 1 : slot.top() + slot.height() / 2, slot.width() - 2,
                          slot.height() / 2 - 1);
        p.fillRect(lever, white);
        // Switches are numbered 1 to 9, then 0 for the tenth. The digits use only three dot
        // columns, so centring on 3 * kScale puts them 3 pixels into the slot.
        drawGlyph(p, (i + 1) % 10, left + (slot.width() - 3 * kScale) / 2, 64, white);
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 is for a wrong call, 1 for every failure after that.
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdip <dip.txt> <folder>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "mkdip: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QTextStream in(&source);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A line must be exactly a name and a string of only 0 and 1. Names holding a slash or
        // backslash are refused, so each picture stays inside the folder.
        const bool bank = words.size() == 2 && !words[1].isEmpty()
                          && words[1].count(QLatin1Char('0')) + words[1].count(QLatin1Char('1')) == words[1].size();
        if (!bank || words[0].contains(QLatin1Char('/')) || words[0].contains(QLatin1Char('\\'))) {
            std::fprintf(stderr, "mkdip: %s:%d: expected a file name and a bank of 0 and 1\n", argv[1], lineNumber);
            return 1;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is encoded into memory first, so a failed encoding stops the run before any
        // file is written.
        if (!drawBank(words[1]).save(&buffer, "BMP")) {
            std::fprintf(stderr, "mkdip: cannot encode %s\n", qPrintable(words[0]));
            return 1;
        }
        try {
            vb::writeFileAtomically(folder + QLatin1Char('/') + words[0], bytes);
        } catch (const vb::Error& e) {
            std::fprintf(stderr, "mkdip: cannot write %s: %s\n", qPrintable(words[0]), qPrintable(e.description()));
            return 1;
        }
    }
    return 0;
}
