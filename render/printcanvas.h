#pragma once
// The print window's canvas and scratch label. A page is drawn in twips and kept as a list of
// drawings that the print job paints onto the printer, so that texts stay text in a PDF printout.
#include "render/printpictures.h"

#include <QFont>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTransform>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace render {

// What the printer page writers draw with: the page canvas, or a recording of it in tests.
// Places are twips from the page's top left corner; colours are 24-bit RGB, red in the low byte.
class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;

    virtual int32_t foreColor() const = 0;
    virtual void setForeColor(int32_t rgb) = 0;
    // Text in the canvas font and fore colour, its top left corner at anchor, its background
    // left as it is.
    virtual void printText(QPoint anchor, const QString& text) = 0;
    // The ground of print picture `index` over one cell from `at`, laid before any text of its row.
    virtual void layGround(QPoint at, int index) = 0;
    // The strokes of print picture `index` over one cell from `at`; its white lets the page show.
    virtual void drawPicture(QPoint at, int index) = 0;
    // The width in twips of a text in the canvas font at the canvas's resolution.
    virtual double textWidth(const QString& text) const = 0;
};

// The page canvas `Picture1`: white, drawing kept until it is cleared.
class PageCanvas : public PrintCanvas {
public:
    explicit PageCanvas(const PrintPictureList& pictures);
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // The page's size in twips; the page is cleared.
    void setPageSize(int32_t widthTwips, int32_t heightTwips);
    int32_t pageWidth() const { return width_; }
    int32_t pageHeight() const { return height_; }
    // Clears the page to white; drawings are no longer scaled.
    void Cls();
    // Drawings from now on shrink by `factor` towards `origin`, page places and sizes alike, so
    // that a part laid out wider than the page fits it; 1 draws them as given.
    void scaleFrom(QPointF origin, double factor);

    // The canvas font, by its point size; texts drawn from now on use it.
    void setFont(const QFont& font);
    const QFont& font() const { return font_; }

    int32_t foreColor() const override { return foreColor_; }
    void setForeColor(int32_t rgb) override { foreColor_ = rgb; }
    void printText(QPoint anchor, const QString& text) override;
    void layGround(QPoint at, int index) override;
    void drawPicture(QPoint at, int index) override;
    double textWidth(const QString& text) const override;
    // A text cut short with an ellipsis where it would run past maxWidth twips.
    void printTextWithin(QPoint anchor, const QString& text, double maxWidth);
    // A text in the canvas font shortened with an ellipsis (at its end, middle or start) to
    // maxWidth twips; the text itself when it fits.
    QString elidedText(const QString& text, Qt::TextElideMode mode, double maxWidth) const;
    // The distance in twips from one line of text to the next in the canvas font.
    double lineSpacing() const;
    // The height in twips a line of text takes in the canvas font, from its ascent to its
    // descent: what a printed text covers below its anchor.
    double textHeight() const;
    // A thin straight line in the fore colour.
    void drawLine(QPoint from, QPoint to);

    // Paints the page onto the painter's device at (0, 0), its twips scaled to the device's
    // resolution.
    void paintOnto(QPainter& painter);
    // A white image of the page's size at a resolution, and the page drawn into one.
    QImage blankImage(int dotsPerInch) const;
    QImage toImage(int dotsPerInch);

private:
    // One drawing of the page, kept so that painting the page draws the very pictures of the
    // list: a printer or PDF file then takes each picture once per document, not once per cell.
    struct Drawing {
        enum Kind { Fill, Text, Picture, Line } kind;
        QRect rect;     // Fill, Picture
        QPointF at;     // Text; Line: from
        QPointF to;     // Line
        QString text;
        QFont font;     // Text, sized in twips
        QColor color;   // Fill, Text, Line
        int picture = 0;
        size_t frame = 0; // index of its place's scaling in frames_
    };
    // A drawing in the page's current scaling.
    void record(Drawing drawing);
    int32_t cellSide() const;
    const QPixmap* strokesOf(int index);

    const PrintPictureList& pictures_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    QFont font_;
    QFont twipsFont_; // font_ sized in twips, the canvas's unit
    int32_t foreColor_ = 0;
    std::vector<Drawing> drawings_;
    // The scalings of the page's drawings; the first one draws them as given.
    std::vector<QTransform> frames_{QTransform()};
    struct Strokes {
        bool made = false;
        bool blank = false;
        QPixmap pixmap;
    };
    std::array<Strokes, PrintPictureCount> strokes_;
};

// The scratch label `lblString`: a caption as wide as it prints in the canvas font.
class PrintLabel {
public:
    explicit PrintLabel(const PrintCanvas& canvas)
        : canvas_(&canvas)
    {
    }
    const QString& caption() const { return caption_; }
    void setCaption(const QString& text) { caption_ = text; }
    // Twips, measured on the canvas the label belongs to.
    double width() const { return canvas_->textWidth(caption_); }
    void measureOn(const PrintCanvas& canvas) { canvas_ = &canvas; }

private:
    const PrintCanvas* canvas_;
    QString caption_;
};

} // namespace render
