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

PageCanvas::~PageCanvas()
{
    finish();
}

void PageCanvas::setPageSize(int32_t widthTwips, int32_t heightTwips)
{
    width_ = widthTwips;
    height_ = heightTwips;
    Cls();
}

void PageCanvas::Cls()
{
    finish();
    pieces_.clear();
    if (width_ > 0 && height_ > 0)
        painter().fillRect(QRect(0, 0, width_, height_), Qt::white);
}

void PageCanvas::setFont(const QFont& font)
{
    font_ = font;
    twipsFont_ = font;
    // The page is measured in twips, so the font is sized in them: a point is 20 twips.
    const double twips = font.pointSizeF() > 0 ? font.pointSizeF() * kTwipsPerPoint : font.pixelSize() * kScreenTwipsPerPixel;
    twipsFont_.setPixelSize(std::max(1, int(std::lround(twips))));
    if (painter_)
        painter_->setFont(twipsFont_);
}

QPainter& PageCanvas::painter()
{
    if (!painter_) {
        recording_ = QPicture();
        painter_ = std::make_unique<QPainter>(&recording_);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        painter_->setFont(twipsFont_);
    }
    return *painter_;
}

void PageCanvas::finish()
{
    if (!painter_)
        return;
    painter_->end();
    painter_.reset();
    pieces_.push_back(recording_);
}

int32_t PageCanvas::cellSide() const
{
    return cellSize();
}

void PageCanvas::printText(QPoint anchor, const QString& text)
{
    if (text.isEmpty())
        return;
    QPainter& p = painter();
    p.setPen(colorOf(foreColor_));
    p.drawText(QPointF(anchor.x(), anchor.y() + QFontMetricsF(twipsFont_).ascent()), text);
}

void PageCanvas::printTextWithin(QPoint anchor, const QString& text, double maxWidth)
{
    printText(anchor, QFontMetricsF(twipsFont_).elidedText(text, Qt::ElideRight, maxWidth));
}

void PageCanvas::drawLine(QPoint from, QPoint to)
{
    QPainter& p = painter();
    // One screen pixel wide, as the window's lines.
    p.setPen(QPen(colorOf(foreColor_), kScreenTwipsPerPixel, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to);
}

void PageCanvas::layGround(QPoint at, int index)
{
    const QColor ground = pictures_.ground(index);
    painter().fillRect(QRect(at, QSize(cellSide(), cellSide())), ground);
}

void PageCanvas::drawPicture(QPoint at, int index)
{
    const QImage& image = pictures_.Item(index).image;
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
    if (!strokes.blank)
        painter().drawPixmap(QRect(at, QSize(cellSide(), cellSide())), strokes.pixmap);
}

double PageCanvas::textWidth(const QString& text) const
{
    return QFontMetricsF(twipsFont_).horizontalAdvance(text);
}

void PageCanvas::paintOnto(QPainter& painter)
{
    finish();
    for (const QPicture& piece : pieces_) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Playing a picture scales it from its own resolution to the device's, so twips are
        // taken at the picture's resolution.
        painter.scale(piece.logicalDpiX() / kTwipsPerInch, piece.logicalDpiY() / kTwipsPerInch);
        painter.drawPicture(0, 0, piece);
        painter.restore();
    }
}

QImage PageCanvas::blankImage(int dotsPerInch) const
{
    const auto pixels = [dotsPerInch](int32_t twips) { return std::max(1, int(std::ceil(twips * dotsPerInch / kTwipsPerInch))); };
    QImage image(pixels(width_), pixels(height_), QImage::Format_RGB32);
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
