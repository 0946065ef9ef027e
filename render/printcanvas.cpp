/*
 * Records a page as a list of drawings in twips and paints it later onto a printer, a PDF writer
 * or an image. Each drawing carries the index of the scaling in force when it was recorded;
 * scaleFrom adds scalings and Cls drops them. Texts keep a copy of the font sized in twips. Each
 * picture is checked once for strokes and its pixmap is kept, so blank pictures are never recorded
 * and every painting of a picture uses the same pixmap.
 */
#include "render/printcanvas.h"

#include "render/pagewriter.h"
#include "render/sheetgrid.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace render {
namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;
constexpr double kScreenTwipsPerPixel = 15.0; // a font given in pixels is taken at 96 dots per inch
} // namespace

PageCanvas::PageCanvas(const PrintPictureList& pictures)
    : pictures_(pictures)
{
    setFont(font_);
}

void PageCanvas::setPageSize(int32_t widthTwips, int32_t heightTwips)
{
    width_ = widthTwips;
    height_ = heightTwips;
    Cls();
}

void PageCanvas::Cls()
{
    drawings_.clear();
    // frames_ always keeps the identity at index 0, so drawings recorded after a clear are painted
    // unscaled.
    frames_.assign(1, QTransform());
    // Until a positive size is set, no white fill is recorded.
    if (width_ > 0 && height_ > 0)
        drawings_.push_back({Drawing::Fill, QRect(0, 0, width_, height_), {}, {}, {}, {}, Qt::white, 0, 0});
}

void PageCanvas::scaleFrom(QPointF origin, double factor)
{
    // Maps p to origin + factor × (p − origin): from origin (200, 600) at 0.5, the point (1200,
    // 1600) lands at (700, 1100).
    frames_.emplace_back(factor, 0.0, 0.0, factor, origin.x() * (1 - factor), origin.y() * (1 - factor));
}

void PageCanvas::setFont(const QFont& font)
{
    font_ = font;
    twipsFont_ = font;
    // The page is measured in twips, so the font is sized in them: a point is 20 twips.
    const double twips = font.pointSizeF() > 0 ? font.pointSizeF() * kTwipsPerPoint : font.pixelSize() * kScreenTwipsPerPixel;
    twipsFont_.setPixelSize(std::max(1, int(std::lround(twips))));
}

void PageCanvas::record(Drawing drawing)
{
    drawing.frame = frames_.size() - 1;
    drawings_.push_back(std::move(drawing));
}

int32_t PageCanvas::cellSide() const
{
    return cellSize();
}

void PageCanvas::printText(QPoint anchor, const QString& text)
{
    if (text.isEmpty())
        return;
    // The anchor is the text's top, but drawText takes a baseline, so the font's ascent is added.
    const QPointF baseline(anchor.x(), anchor.y() + QFontMetricsF(twipsFont_).ascent());
    record({Drawing::Text, {}, baseline, {}, text, twipsFont_, colorOf(foreColor_)});
}

void PageCanvas::printTextWithin(QPoint anchor, const QString& text, double maxWidth)
{
    printText(anchor, elidedText(text, Qt::ElideRight, maxWidth));
}

QString PageCanvas::elidedText(const QString& text, Qt::TextElideMode mode, double maxWidth) const
{
    return QFontMetricsF(twipsFont_).elidedText(text, mode, std::max(0.0, maxWidth));
}

double PageCanvas::lineSpacing() const
{
    return QFontMetricsF(twipsFont_).lineSpacing();
}

double PageCanvas::textHeight() const
{
    const QFontMetricsF metrics(twipsFont_);
    return metrics.ascent() + metrics.descent();
}

void PageCanvas::drawLine(QPoint from, QPoint to)
{
    record({Drawing::Line, {}, from, to, {}, {}, colorOf(foreColor_)});
}

void PageCanvas::layGround(QPoint at, int index)
{
    const QColor ground = pictures_.ground(index);
    record({Drawing::Fill, QRect(at, QSize(cellSide(), cellSide())), {}, {}, {}, {}, ground});
}

const QPixmap* PageCanvas::strokesOf(int index)
{
    const QImage& image = pictures_.Item(index).image;
    // Pictures are numbered from 1, so index runs from 1 to PrintPictureCount.
    Strokes& strokes = strokes_[size_t(index - 1)];
    if (!strokes.made) {
        // A picture without strokes (the white ones) leaves the page as it is.
        strokes.blank = image.isNull() || [&] {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) != 0)
                        return false;
            return true;
        }();
        if (!strokes.blank)
            strokes.pixmap = QPixmap::fromImage(image);
        strokes.made = true;
    }
    return strokes.blank ? nullptr : &strokes.pixmap;
}

void PageCanvas::drawPicture(QPoint at, int index)
{
    if (strokesOf(index))
        record({Drawing::Picture, QRect(at, QSize(cellSide(), cellSide())), {}, {}, {}, {}, {}, index});
}

double PageCanvas::textWidth(const QString& text) const
{
    return QFontMetricsF(twipsFont_).horizontalAdvance(text);
}

void PageCanvas::paintOnto(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPaintDevice* device = painter.device();
    // Twips to device dots: at 600 dpi the factor is 600 / 1440, so a 1440-twip line covers 600
    // dots.
    painter.scale(device->logicalDpiX() / kTwipsPerInch, device->logicalDpiY() / kTwipsPerInch);
    // Kept so that each drawing's own scaling is applied inside the page's twip scaling.
    const QTransform page = painter.worldTransform();
    size_t frame = 0;
    for (const Drawing& d : drawings_) {
        // Frame 0 is the identity and the painter already matches it, so the transform changes
        // only when a drawing's frame differs from the one before.
        if (d.frame != frame) {
            frame = d.frame;
            painter.setWorldTransform(frames_[frame] * page);
        }
        switch (d.kind) {
        case Drawing::Fill:
            painter.fillRect(d.rect, d.color);
            break;
        case Drawing::Text:
            painter.setFont(d.font);
            painter.setPen(d.color);
            painter.drawText(d.at, d.text);
            break;
        case Drawing::Picture:
            // Never null: drawPicture records only pictures whose strokes exist, and strokesOf
            // keeps its first answer.
            painter.drawPixmap(d.rect, *strokesOf(d.picture));
            break;
        case Drawing::Line:
            // One screen pixel wide, as the window's lines.
            painter.setPen(QPen(d.color, kScreenTwipsPerPixel, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(d.at, d.to);
            break;
        }
    }
    painter.restore();
}

QImage PageCanvas::blankImage(int dotsPerInch) const
{
    // Twips to pixels, rounded up and at least 1: 12240 twips at 300 dpi are 2550 pixels.
    const auto pixels = [dotsPerInch](int32_t twips) { return std::max(1, int(std::ceil(twips * dotsPerInch / kTwipsPerInch))); };
    QImage image(pixels(width_), pixels(height_), QImage::Format_RGB32);
    // 300 dpi is stored as 11811 dots per metre.
    const int perMetre = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    image.fill(Qt::white);
    return image;
}

QImage PageCanvas::toImage(int dotsPerInch)
{
    QImage image = blankImage(dotsPerInch);
    QPainter p(&image);
    paintOnto(p);
    return image;
}

} // namespace render
