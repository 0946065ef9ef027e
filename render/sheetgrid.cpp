#include "render/sheetgrid.h"

#include "platform/vb/err.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

QColor colorOf(int32_t rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

namespace {
// Sets a property; true when its value changed, so that the grid is painted again.
template <class T>
bool assign(T& property, const T& value)
{
    if (property == value)
        return false;
    property = value;
    return true;
}

// The painter draws on whole pixels of its device: pictures and texts land where they would on
// any other whole pixel.
bool onWholePixels(const QPainter& p)
{
    const QTransform& device = p.deviceTransform();
    return device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx())
           && device.dy() == std::floor(device.dy());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Images and labels

void GridControl::changed(const QRect& before) const
{
    if (!grid_)
        return;
    grid_->invalidate(before);
    grid_->invalidate(extent());
}

void GridControl::setLeft(int32_t twips)
{
    set(left_, twips);
}

void GridControl::setTop(int32_t twips)
{
    set(top_, twips);
}

void GridControl::setVisible(bool visible)
{
    set(visible_, visible);
}

void GridImage::setPicture(const imagelist::Picture& picture)
{
    set(picture_, picture);
}

void GridImage::setBorderStyle(int16_t style)
{
    set(borderStyle_, style);
}

void GridImage::setSide(int32_t twips)
{
    set(side_, twips);
}

QRect GridImage::extent() const
{
    return grid_ && isVisible() ? grid_->pixelRect(*this) : QRect();
}

void GridMark::setSide(int32_t twips)
{
    set(side_, twips);
}

void GridMark::setFillColor(int32_t rgb)
{
    set(fillColor_, rgb);
}

QRect GridMark::extent() const
{
    return grid_ && isVisible() ? grid_->pixelRect(*this) : QRect();
}

namespace {

CaptionMeasure measureCaption(const QFont& font, const QString& caption)
{
    CaptionMeasure m;
    const QFontMetrics metrics(font);
    m.widthPx = metrics.horizontalAdvance(caption);
    m.heightPx = metrics.height();
    m.ascentPx = metrics.ascent();
    // A page paints some 500 labels; shaping each caption again every time was most of it.
    m.useShaped = !caption.isEmpty() && std::none_of(caption.cbegin(), caption.cend(), [](QChar ch) {
        return ch.unicode() < 0x20 || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
    });
    m.shaped = m.useShaped ? QStaticText(caption) : QStaticText();
    m.shaped.setTextFormat(Qt::PlainText);
    m.inkPx = m.useShaped
                  ? metrics.boundingRect(caption).translated(0, m.ascentPx).united(QRect(0, 0, m.widthPx, m.heightPx))
                  : QRect();
    return m;
}

} // namespace

void GridLabel::measure()
{
    measure_ = grid_ ? grid_->measured(font_, caption_) : measureCaption(font_, caption_);
}

QRect GridLabel::extent() const
{
    if (!grid_ || !isVisible())
        return QRect();
    // Glyphs may reach a pixel or two past their advance (italics, antialiasing).
    const QRect text = grid_->pixelRect(*this);
    return text.isEmpty() ? text : text.adjusted(-2, 0, 2, 0);
}

void GridLabel::setCaption(const QString& caption)
{
    const QRect before = extent();
    if (assign(caption_, caption)) {
        measure();
        changed(before);
    }
}

int32_t GridLabel::width() const
{
    return int32_t(std::lround(measure_.widthPx * (grid_ ? grid_->twipsPerPixel() : 15.0)));
}

int32_t GridLabel::height() const
{
    return int32_t(std::lround(measure_.heightPx * (grid_ ? grid_->twipsPerPixel() : 15.0)));
}

void GridLabel::setForeColor(int32_t rgb)
{
    set(foreColor_, rgb);
}

void GridLabel::setFont(const QFont& font)
{
    const QRect before = extent();
    if (assign(font_, font)) {
        measure();
        changed(before);
    }
}

// ---------------------------------------------------------------------------------------------
// The grid

SheetGrid::SheetGrid(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    for (GridImage& image : images_)
        image.grid_ = this;
    for (GridLabel& label : labels_) {
        label.grid_ = this;
        label.measure();
    }
    for (GridMark& mark : marks_)
        mark.grid_ = this;
}

int SheetGrid::markSlotOf(int index)
{
    if (index >= 0 && index < GridCells)
        return index;
    vb::raise(340, QStringLiteral("SheetGrid"), QStringLiteral("Control array element %1 doesn't exist.").arg(index));
}

GridMark& SheetGrid::Shape(int index)
{
    return marks_[size_t(markSlotOf(index))];
}

const GridMark& SheetGrid::Shape(int index) const
{
    return marks_[size_t(markSlotOf(index))];
}

int SheetGrid::slotOf(int index)
{
    if (index >= 0 && index < GridCells)
        return index;
    if (index == DragImageIndex)
        return GridCells;
    vb::raise(340, QStringLiteral("SheetGrid"), QStringLiteral("Control array element %1 doesn't exist.").arg(index));
}

GridImage& SheetGrid::Casella(int index)
{
    return images_[size_t(slotOf(index))];
}

const GridImage& SheetGrid::Casella(int index) const
{
    return images_[size_t(slotOf(index))];
}

GridLabel& SheetGrid::CasellaText(int index)
{
    return labels_[size_t(slotOf(index))];
}

const GridLabel& SheetGrid::CasellaText(int index) const
{
    return labels_[size_t(slotOf(index))];
}

void SheetGrid::setTwipsPerPixel(double twips)
{
    if (twips > 0 && twips != twipsPerPixel_) {
        twipsPerPixel_ = twips;
        invalidate(rect());
    }
}

void SheetGrid::setOrigin(int32_t leftTwips, int32_t topTwips)
{
    originLeft_ = leftTwips;
    originTop_ = topTwips;
    invalidate(rect());
}

void SheetGrid::setBackColor(const QColor& color)
{
    if (back_ != color) {
        back_ = color;
        invalidate(rect());
    }
}

void SheetGrid::setLinkLostText(const QString& text)
{
    if (linkLostText_ != text) {
        linkLostText_ = text;
        invalidate(rect());
    }
}

void SheetGrid::invalidate(const QRect& pixels)
{
    if (pixels.isEmpty())
        return;
    pending_.push_back(pixels);
    update(pixels);
}

QRegion SheetGrid::pendingPaint() const
{
    QRegion region;
    for (const QRect& r : pending_)
        region += r;
    return region;
}

namespace {
// Rounds half away from zero exactly as std::lround, inline: a page rounds some 4,000
// coordinates. Adding the largest double below one half never carries a fraction under one
// half over to the next whole number.
int roundHalfAway(double v)
{
    return int(v + std::copysign(0.49999999999999994, v));
}
} // namespace

int SheetGrid::toPixelsX(int32_t twips) const
{
    return roundHalfAway((twips - originLeft_) / twipsPerPixel_);
}

int SheetGrid::toPixelsY(int32_t twips) const
{
    return roundHalfAway((twips - originTop_) / twipsPerPixel_);
}

QRect SheetGrid::pixelRect(const GridImage& image) const
{
    const int x = toPixelsX(image.left());
    const int y = toPixelsY(image.top());
    // Both edges are rounded, so neighbouring cells meet without gaps or overlaps.
    return QRect(QPoint(x, y), QPoint(toPixelsX(image.left() + image.side()) - 1, toPixelsY(image.top() + image.side()) - 1));
}

int SheetGrid::indexAt(const QPoint& pixel) const
{
    for (int k = 0; k < GridCells; ++k)
        if (images_[size_t(k)].isVisible() && pixelRect(images_[size_t(k)]).contains(pixel))
            return k;
    return -1;
}

QRect SheetGrid::pixelRect(const GridLabel& label) const
{
    if (label.caption().isEmpty())
        return QRect();
    return QRect(QPoint(toPixelsX(label.left()), toPixelsY(label.top())), QSize(label.measure_.widthPx, label.measure_.heightPx));
}

GridHit SheetGrid::hitAt(const QPoint& pixel) const
{
    // Labels are painted in index order over the pictures: the last one painted lies on top.
    for (int k = GridCells - 1; k >= 0; --k) {
        const GridLabel& label = labels_[size_t(k)];
        if (label.isVisible() && pixelRect(label).contains(pixel))
            return {GridHit::Label, k};
    }
    const int k = indexAt(pixel);
    return k >= 0 ? GridHit{GridHit::Image, k} : GridHit{};
}

QPointF SheetGrid::twipsAt(const QPointF& pixel) const
{
    return QPointF(originLeft_ + pixel.x() * twipsPerPixel_, originTop_ + pixel.y() * twipsPerPixel_);
}

QPointF SheetGrid::relativeTwips(const GridHit& control, const QPointF& pixel) const
{
    const GridControl& c = control.kind == GridHit::Label ? static_cast<const GridControl&>(labels_[size_t(control.index)])
                                                          : images_[size_t(control.index)];
    return twipsAt(pixel) - QPointF(c.left(), c.top());
}

QRect SheetGrid::pixelRect(const GridMark& mark) const
{
    if (mark.side() <= 0)
        return QRect();
    const int side = std::max(1, int(mark.side() / twipsPerPixel_));
    return QRect(toPixelsX(mark.left()), toPixelsY(mark.top()), side, side);
}

void SheetGrid::paintMark(QPainter& p, const GridMark& mark, const QRect& dirty) const
{
    if (!mark.isVisible() || mark.side() <= 0)
        return;
    const QRect r = pixelRect(mark);
    if (r.intersects(dirty))
        p.fillRect(r, colorOf(mark.fillColor()));
}

// The image a paint writes into, where it can be written directly: a raster painter on whole
// pixels of a 32-bit image, without other effects, and the parts of the image the paint may
// change. Pictures and captions are copied onto it row by row, as drawing them gives the same
// pixels; a page copies some 600 of them, and the painter's work per call was most of that.
struct SheetGrid::Canvas {
    bool wholePixels = false;
    // Null where everything is drawn through the painter. Written through the painter's own
    // pixels, never a detached copy.
    const QImage* image = nullptr;
    QPoint shift; // of the grid's pixels on the image
    std::vector<QRect> open;
    // Per page cell, its place and whether its picture is copied whole, as the background found.
    std::array<QRect, GridCells> place;
    std::array<bool, GridCells> whole{};
    // The painter's font, last found to have the metrics of the labels' font.
    QFont fontChecked;
    int ascentChecked = -1;
    int heightChecked = -1;

    bool holds(const QRect& onImage) const
    {
        return image && std::any_of(open.cbegin(), open.cend(), [&](const QRect& r) {
                   return r.left() <= onImage.left() && onImage.right() <= r.right() && r.top() <= onImage.top()
                          && onImage.bottom() <= r.bottom() && !onImage.isEmpty();
               });
    }

    // An image without transparent pixels put at a point of the grid, as drawing it does.
    bool copy(const QImage& opaque, const QPoint& at) const
    {
        const QRect onImage(at + shift, opaque.size());
        if (!holds(onImage) || opaque.depth() != 32)
            return false;
        const size_t bytes = size_t(onImage.width()) * 4;
        const qsizetype toStride = image->bytesPerLine();
        const qsizetype fromStride = opaque.bytesPerLine();
        auto* to = const_cast<uchar*>(image->constBits()) + onImage.y() * toStride + qsizetype(onImage.x()) * 4;
        const uchar* from = opaque.constBits();
        // The cells' own width is copied without a call per row.
        constexpr size_t kCellRow = 32 * 4;
        if (bytes == kCellRow) {
            for (int y = 0; y < onImage.height(); ++y, to += toStride, from += fromStride)
                std::memcpy(to, from, kCellRow);
        } else {
            for (int y = 0; y < onImage.height(); ++y, to += toStride, from += fromStride)
                std::memcpy(to, from, bytes);
        }
        return true;
    }
};

SheetGrid::Canvas SheetGrid::canvasOf(QPainter& p) const
{
    Canvas c;
    c.wholePixels = onWholePixels(p);
    const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (!c.wholePixels || !device || device->devType() != QInternal::Image || p.hasClipping())
        return c;
    const auto* image = static_cast<const QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return c;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
        return c;
    c.shift = QPoint(int(p.deviceTransform().dx()), int(p.deviceTransform().dy()));
    // Nothing is painted outside the grid, nor outside what the paint was asked for.
    const QRect grid = rect().translated(c.shift) & image->rect();
    const QRegion clip = p.paintEngine()->systemClip();
    if (clip.isEmpty())
        c.open.push_back(grid);
    for (const QRect& r : clip)
        c.open.push_back(r & grid);
    c.image = image;
    return c;
}

const QImage* SheetGrid::copiedWhole(const Canvas& canvas, const GridImage& image, const QRect& r) const
{
    const QImage& pic = image.picture().image;
    if (!canvas.image || !image.isVisible() || pic.isNull() || pic.size() != r.size())
        return nullptr;
    const QImage* opaque = opaqueCopy(pic);
    return opaque && canvas.holds(r.translated(canvas.shift)) ? opaque : nullptr;
}

void SheetGrid::paintBackground(QPainter& p, Canvas& canvas, const QRect& dirty) const
{
    // Under the pictures copied whole the background would only be painted over. They lie in
    // rows: each row's run of neighbours is taken out at once.
    QRegion bare(dirty);
    QRect run;
    for (int k = 0; k < GridCells; ++k) {
        const GridImage& image = images_[size_t(k)];
        const QRect r = image.isVisible() ? pixelRect(image) : QRect();
        canvas.place[size_t(k)] = r;
        canvas.whole[size_t(k)] = copiedWhole(canvas, image, r) != nullptr;
        if (!canvas.whole[size_t(k)])
            continue;
        if (!run.isEmpty() && r.top() == run.top() && r.height() == run.height() && r.left() == run.right() + 1) {
            run.setRight(r.right());
            continue;
        }
        bare -= run;
        run = r;
    }
    bare -= run;
    for (const QRect& r : bare)
        p.fillRect(r, back_);
}

void SheetGrid::paintImage(QPainter& p, Canvas& canvas, const GridImage& image, const QRect& dirty) const
{
    if (!image.isVisible())
        return;
    const size_t slot = size_t(&image - images_.data());
    const QRect r = slot < GridCells ? canvas.place[slot] : pixelRect(image);
    if (!r.intersects(dirty))
        return;
    const QImage& pic = image.picture().image;
    const QImage* whole = slot >= GridCells || canvas.whole[slot] ? copiedWhole(canvas, image, r) : nullptr;
    if (whole) {
        canvas.copy(*whole, r.topLeft());
    } else if (!pic.isNull()) {
        if (pic.size() == r.size()) {
            // A picture without transparent pixels is copied rather than blended: the same
            // pixels, as long as it lands on whole device pixels.
            const QImage* opaque = canvas.wholePixels ? opaqueCopy(pic) : nullptr;
            p.drawImage(r.topLeft(), opaque ? *opaque : pic);
        } else {
            p.drawImage(r, pic);
        }
    }
    if (image.borderStyle() == 1) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

namespace {

bool noTransparentPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

const QImage* SheetGrid::opaqueCopy(const QImage& picture) const
{
    const qint64 key = picture.cacheKey();
    for (const Ready& made : ready_)
        if (made.key == key)
            return made.image.isNull() ? nullptr : &made.image;
    // Pictures replaced over a long session would pile up; a page needs far fewer than this.
    if (ready_.size() >= 256)
        ready_.clear();
    QImage image;
    const QImage::Format format = picture.format();
    if (format == QImage::Format_RGB32)
        image = picture;
    else if ((format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32)
             && noTransparentPixel(picture))
        image = picture.convertToFormat(QImage::Format_RGB32);
    ready_.push_back({key, image});
    return ready_.back().image.isNull() ? nullptr : &ready_.back().image;
}

const CaptionMeasure& SheetGrid::measured(const QFont& font, const QString& caption) const
{
    auto fontAt = std::find_if(measures_.begin(), measures_.end(), [&](const FontMeasures& m) { return m.font == font; });
    if (fontAt != measures_.end()) {
        const auto found = fontAt->captions.constFind(caption);
        if (found != fontAt->captions.constEnd())
            return found.value();
    }
    // Some thousands of captions; past that, a long session's are measured anew.
    if (measuredCount_ >= 16384) {
        measures_.clear();
        measuredCount_ = 0;
        fontAt = measures_.end();
    }
    if (fontAt == measures_.end()) {
        measures_.push_back({font, {}});
        fontAt = measures_.end() - 1;
    }
    ++measuredCount_;
    return fontAt->captions.insert(caption, measureCaption(font, caption)).value();
}

void SheetGrid::paintLabel(QPainter& p, Canvas& canvas, const GridLabel& label, const QRect& dirty) const
{
    if (!label.isVisible() || label.caption().isEmpty())
        return;
    const QPoint at(toPixelsX(label.left()), toPixelsY(label.top()));
    const CaptionMeasure& m = label.measure_;
    if (!QRect(at, QSize(m.widthPx, m.heightPx)).intersects(dirty))
        return;
    // Most labels share the font and colour of the one before: setting them again costs the
    // painter as much as a change.
    if (p.font() != label.font())
        p.setFont(label.font());
    const QColor color = colorOf(label.foreColor());
    if (p.pen().color() != color || p.pen().style() != Qt::SolidLine)
        p.setPen(color);
    // Plain text drawing: an ampersand stays an ampersand. The shaped caption is drawn from its
    // top left and gives the same pixels as the plain drawing on its baseline; a painter that
    // scales or turns draws the plain way.
    if (m.useShaped && p.transform().type() <= QTransform::TxTranslate) {
        if (!drawShaped(p, canvas, label, at))
            p.drawStaticText(at, m.shaped);
    } else {
        p.drawText(at.x(), at.y() + m.ascentPx, label.caption());
    }
}

namespace {

bool samePixels(const QImage& device, const QRect& box, const QImage& saved)
{
    const size_t bytes = size_t(box.width()) * 4;
    const qsizetype deviceStride = device.bytesPerLine();
    const qsizetype savedStride = saved.bytesPerLine();
    const uchar* line = device.constBits() + box.y() * deviceStride + qsizetype(box.x()) * 4;
    const uchar* kept = saved.constBits();
    for (int y = 0; y < box.height(); ++y, line += deviceStride, kept += savedStride)
        if (std::memcmp(line, kept, bytes) != 0)
            return false;
    return true;
}

// The box's frame of pixels is the same in both: the drawing stayed inside it.
bool sameFrame(const QImage& a, const QImage& b)
{
    const int w = a.width();
    const int h = a.height();
    const auto* firstA = reinterpret_cast<const QRgb*>(a.constScanLine(0));
    const auto* firstB = reinterpret_cast<const QRgb*>(b.constScanLine(0));
    const auto* lastA = reinterpret_cast<const QRgb*>(a.constScanLine(h - 1));
    const auto* lastB = reinterpret_cast<const QRgb*>(b.constScanLine(h - 1));
    if (std::memcmp(firstA, firstB, size_t(w) * 4) != 0 || std::memcmp(lastA, lastB, size_t(w) * 4) != 0)
        return false;
    for (int y = 0; y < h; ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        if (lineA[0] != lineB[0] || lineA[w - 1] != lineB[w - 1])
            return false;
    }
    return true;
}

} // namespace

bool SheetGrid::drawShaped(QPainter& p, Canvas& canvas, const GridLabel& label, const QPoint& at) const
{
    // A box round the caption's ink with a margin, on the grid (no ink is painted outside it).
    const CaptionMeasure& m = label.measure_;
    const QRect box = m.inkPx.translated(at).adjusted(-3, -3, 3, 3) & rect();
    const QRect onDevice = box.translated(canvas.shift);
    // Only what the painter may draw on is read and kept: a clipped drawing is not the caption.
    if (box.isEmpty() || !canvas.holds(onDevice))
        return false;
    const QImage* target = canvas.image;

    // The box was measured in the label's font; the painter's must be the same size (a screen
    // of another resolution would draw other glyphs, reaching past it).
    if (canvas.fontChecked != p.font()) {
        const QFontMetrics painted = p.fontMetrics();
        canvas.fontChecked = p.font();
        canvas.ascentChecked = painted.ascent();
        canvas.heightChecked = painted.height();
    }
    if (canvas.ascentChecked != m.ascentPx || canvas.heightChecked != m.heightPx)
        return false;

    const QColor color = p.pen().color();
    const auto found = drawnCaptions_.constFind(label.caption());
    const std::vector<DrawnCaption> none;
    for (const DrawnCaption& d : found != drawnCaptions_.constEnd() ? found.value() : none) {
        if (d.offset == box.topLeft() - at && d.under.size() == box.size() && d.font == p.font() && d.color == color
            && d.hints == p.renderHints() && d.format == target->format() && d.colorSpace == target->colorSpace()
            && samePixels(*target, onDevice, d.under)) {
            canvas.copy(d.drawn, box.topLeft());
            return true;
        }
    }
    QImage under = target->copy(onDevice);
    p.drawStaticText(at, m.shaped);
    QImage drawn = target->copy(onDevice);
    // Kept only over opaque pixels (copied, not blended, when drawn again) and when no ink
    // reached the box's edge.
    if (!noTransparentPixel(under) || !sameFrame(under, drawn))
        return true;
    drawn.reinterpretAsFormat(QImage::Format_RGB32);
    const qsizetype bytes = under.sizeInBytes() + drawn.sizeInBytes();
    // A caption shown over a few different grounds keeps each; more replace the oldest.
    std::vector<DrawnCaption>* kept = &drawnCaptions_[label.caption()];
    if (kept->size() >= 4) {
        drawnBytes_ -= kept->front().under.sizeInBytes() + kept->front().drawn.sizeInBytes();
        kept->erase(kept->begin());
    }
    // Some thousands of drawings; past that, a long session's captions are drawn anew.
    if (drawnBytes_ + bytes > 16 * 1024 * 1024) {
        drawnCaptions_.clear();
        drawnBytes_ = 0;
        kept = &drawnCaptions_[label.caption()];
    }
    kept->push_back(DrawnCaption{p.font(), color, p.renderHints(), target->format(), target->colorSpace(),
                                 box.topLeft() - at, std::move(under), std::move(drawn)});
    drawnBytes_ += bytes;
    return true;
}

void SheetGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    Canvas canvas = canvasOf(p);
    paintBackground(p, canvas, dirty);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int k = 0; k < GridCells; ++k)
        paintImage(p, canvas, images_[size_t(k)], dirty);
    // Labels lie over the pictures and run on over the cells to their right.
    for (int k = 0; k < GridCells; ++k)
        paintLabel(p, canvas, labels_[size_t(k)], dirty);
    for (int k = 0; k < GridCells; ++k)
        paintMark(p, marks_[size_t(k)], dirty);
    paintImage(p, canvas, images_[GridCells], dirty);
    paintLabel(p, canvas, labels_[GridCells], dirty);
    if (!linkLostText_.isEmpty())
        paintLinkLost(p);
    pending_.clear();
}

void SheetGrid::paintLinkLost(QPainter& p) const
{
    // Grey over the old states, which are not live any more; the reason on a solid band.
    p.fillRect(rect(), QColor(128, 128, 128, 140));
    const QFontMetrics metrics(font());
    const QRect band(0, 0, width(), metrics.height() + 6);
    p.fillRect(band, QColor(96, 96, 96));
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, linkLostText_);
}

int buttonCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) | (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

void SheetGrid::mousePressEvent(QMouseEvent* event)
{
    // The first button down takes the control under the pointer. A press that finds a control
    // still holding the mouse after its release went elsewhere (a modal window took it) starts
    // afresh too.
    if (event->buttons() == event->button() || pressed_.kind == GridHit::None) {
        pressed_ = hitAt(event->position().toPoint());
        doubleClicked_ = false;
    }
    if (pressed_.kind != GridHit::None)
        raiseMouse(pressed_, &SheetGrid::labelMouseDown, &SheetGrid::imageMouseDown, buttonCode(event->button()), event);
}

void SheetGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        pressed_ = GridHit{};
    const GridHit target = pressed_.kind != GridHit::None ? pressed_ : hitAt(event->position().toPoint());
    if (target.kind != GridHit::None)
        raiseMouse(target, &SheetGrid::labelMouseMove, &SheetGrid::imageMouseMove, buttonCode(event->buttons()), event);
}

void SheetGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const GridHit target = pressed_;
    if (target.kind == GridHit::None)
        return;
    const bool last = event->buttons() == Qt::NoButton;
    const bool clicks = last && !doubleClicked_ && target.kind == GridHit::Image
                        && pixelRect(images_[size_t(target.index)]).contains(event->position().toPoint());
    if (last) {
        pressed_ = GridHit{};
        doubleClicked_ = false;
    }
    // The cell labels have no release handler: theirs ends here.
    if (target.kind != GridHit::Image)
        return;
    raiseMouse(target, nullptr, &SheetGrid::imageMouseUp, buttonCode(event->button()), event);
    if (clicks)
        emit imageClick(target.index);
}

void SheetGrid::raiseMouse(const GridHit& control, MouseSignal onLabel, MouseSignal onImage, int button,
                           const QMouseEvent* event)
{
    const QPointF at = relativeTwips(control, event->position());
    const MouseSignal signal = control.kind == GridHit::Label ? onLabel : onImage;
    (this->*signal)(control.index, button, shiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void SheetGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const GridHit target = pressed_.kind != GridHit::None ? pressed_ : hitAt(event->position().toPoint());
    if (target.kind == GridHit::None)
        return;
    pressed_ = target;
    doubleClicked_ = true;
    if (target.kind == GridHit::Label)
        emit labelDblClick(target.index);
    else
        emit imageDblClick(target.index);
}

bool SheetGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int k = indexAt(help->pos());
        const QString text = k >= 0 ? images_[size_t(k)].toolTipText() : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace render
