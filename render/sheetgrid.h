#pragma once
// The painted grid of a ladder page: per index 0 to 503 (page row × 18 + column) an image and a
// label, and under index 1000 the drag image, drawn over the cells. Page writers and the cursor
// set their properties; one widget paints them all. Positions and sizes are in twips, converted
// to pixels with the grid's scale, so that what a writer set can be read without a screen.
#include "platform/imagelist/imagelist.h"

#include <QColorSpace>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>
#include <cstdint>

namespace render {

constexpr int PageRows = 28;
constexpr int PageColumns = 18;
constexpr int GridCells = PageRows * PageColumns; // indices 0 to 503
constexpr int DragImageIndex = 1000;

// A colour as the settings keep it (24-bit RGB, red in the low byte).
QColor colorOf(int32_t rgb);

class SheetGrid;

// What the images and labels of the grid share: their place and whether they are shown. A
// change makes the grid paint again what the control covered before and covers after it, and
// nothing else.
class GridControl {
public:
    virtual ~GridControl() = default;
    int32_t left() const { return left_; }
    void setLeft(int32_t twips);
    int32_t top() const { return top_; }
    void setTop(int32_t twips);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

protected:
    friend class SheetGrid;
    // The pixels the control covers on the grid now; empty while it shows nothing.
    virtual QRect extent() const = 0;
    // After a change: what it covered before and covers now is painted again.
    void changed(const QRect& before) const;
    // Sets a property; only a new value paints.
    template <class T>
    void set(T& property, const T& value)
    {
        if (property == value)
            return;
        const QRect before = extent();
        property = value;
        changed(before);
    }

    SheetGrid* grid_ = nullptr;

private:
    int32_t left_ = 0;
    int32_t top_ = 0;
    bool visible_ = false;
};

// One image of the grid (`Casella`). Border style 1 draws the single-line frame that marks the
// cursor cell on a light background.
class GridImage : public GridControl {
public:
    const imagelist::Picture& picture() const { return picture_; }
    void setPicture(const imagelist::Picture& picture);
    const QString& toolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text) { toolTip_ = text; }
    int16_t borderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t style);
    // Width and height: the images are square.
    int32_t side() const { return side_; }
    void setSide(int32_t twips);

private:
    QRect extent() const override;

    imagelist::Picture picture_;
    QString toolTip_;
    int16_t borderStyle_ = 0;
    int32_t side_ = 0;
};

// What a caption measures in a font: its size and baseline in pixels, and the caption shaped
// once for every paint (empty where a laid-out text would not look as the plain drawing does: a
// line separator).
struct CaptionMeasure {
    int widthPx = 0;
    int heightPx = 0;
    int ascentPx = 0;
    QStaticText shaped;
    bool useShaped = false;
    // Where the caption's ink may lie, from its top left: its glyphs' boxes and its advance.
    QRect inkPx;
};

// One label of the grid (`CasellaText`): it sizes itself to its caption, has a transparent
// background, does not wrap, and shows "&" as such.
class GridLabel : public GridControl {
public:
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The caption's width in twips, measured with the font the label is drawn with.
    int32_t width() const;
    int32_t height() const;
    int32_t foreColor() const { return foreColor_; }
    void setForeColor(int32_t rgb);
    const QFont& font() const { return font_; }
    void setFont(const QFont& font);

private:
    friend class SheetGrid;
    void measure();
    QRect extent() const override;

    QString caption_;
    int32_t foreColor_ = 0;
    QFont font_;
    CaptionMeasure measure_;
};

// The monitor's mark of a page cell (`Shape`): a filled square painted over the cell's picture
// and label while the cell's operand is on.
class GridMark : public GridControl {
public:
    int32_t side() const { return side_; }
    void setSide(int32_t twips);
    int32_t fillColor() const { return fillColor_; }
    void setFillColor(int32_t rgb);

private:
    QRect extent() const override;

    int32_t side_ = 0;
    int32_t fillColor_ = 0;
};

// What a pixel of the grid lies on: a shown label with a caption over a picture, else the shown
// picture of a page cell, else nothing. The drag image takes no mouse events.
struct GridHit {
    enum Kind { None, Image, Label };
    Kind kind = None;
    int index = -1;
    bool operator==(const GridHit&) const = default;
};

// Mouse buttons and keys as the handlers take them: left 1, right 2, middle 4; Shift 1, Ctrl 2,
// Alt 4.
int buttonCode(Qt::MouseButtons buttons);
int shiftCode(Qt::KeyboardModifiers modifiers);

// The grid's mouse input goes to the image or label it stands for, as the controls of a form
// would get it: a press goes to the control under the pointer, which keeps the mouse until
// the last button is released (moves and the release go to it, also outside it); X and Y are
// twips relative to that control. A press and release on one picture also click it; a double
// click raises only the double click (no second press). Moves without a button go to the
// control under the pointer.
class SheetGrid : public QWidget {
    Q_OBJECT
public:
    explicit SheetGrid(QWidget* parent = nullptr);

    // Indices 0 to 503 and DragImageIndex; any other raises error 340.
    GridImage& Casella(int index);
    const GridImage& Casella(int index) const;
    GridLabel& CasellaText(int index);
    const GridLabel& CasellaText(int index) const;
    // Indices 0 to 503; any other raises error 340.
    GridMark& Shape(int index);
    const GridMark& Shape(int index) const;

    // Twips per pixel of the screen the grid is shown on (15 at 96 dots per inch).
    double twipsPerPixel() const { return twipsPerPixel_; }
    void setTwipsPerPixel(double twips);
    // The point, in the window's twips, that lies at the grid's top left pixel (the grid sits
    // below the sheet toolbar).
    void setOrigin(int32_t leftTwips, int32_t topTwips);
    int32_t originTop() const { return originTop_; }
    // The colour around and below the pictures.
    void setBackColor(const QColor& color);

    // The link to the controller is lost: a grey wash over the page, the text in its top line.
    // "" takes the wash away.
    void setLinkLostText(const QString& text);
    const QString& linkLostText() const { return linkLostText_; }

    // What the grid has asked to paint since it last painted, in pixels: what a change of its
    // controls costs, readable without a screen.
    QRegion pendingPaint() const;
    // A mark's square on the grid in pixels.
    QRect pixelRect(const GridMark& mark) const;

    // The shown image of a page cell (0 to 503) under a pixel of the grid; -1 over none.
    int indexAt(const QPoint& pixel) const;
    // An image's place on the grid in pixels.
    QRect pixelRect(const GridImage& image) const;
    // A label's text rectangle on the grid in pixels (empty without a caption).
    QRect pixelRect(const GridLabel& label) const;
    // The control a mouse event at the pixel goes to when no control holds the mouse.
    GridHit hitAt(const QPoint& pixel) const;
    // A pixel in twips of the window, as the controls' Left and Top count.
    QPointF twipsAt(const QPointF& pixel) const;

signals:
    void imageMouseDown(int index, int button, int shift, float x, float y);
    void imageMouseMove(int index, int button, int shift, float x, float y);
    void imageMouseUp(int index, int button, int shift, float x, float y);
    void imageClick(int index);
    void imageDblClick(int index);
    void labelMouseDown(int index, int button, int shift, float x, float y);
    void labelMouseMove(int index, int button, int shift, float x, float y);
    void labelDblClick(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class GridControl;
    friend class GridLabel;
    // Paints a rectangle again (an empty one costs nothing).
    void invalidate(const QRect& pixels);
    static int slotOf(int index);
    int toPixelsX(int32_t twips) const;
    int toPixelsY(int32_t twips) const;
    struct Canvas;
    Canvas canvasOf(QPainter& p) const;
    // The picture's opaque copy when it is copied onto the canvas whole at r; else null.
    const QImage* copiedWhole(const Canvas& canvas, const GridImage& image, const QRect& r) const;
    // Fills what the pictures copied whole leave bare; notes those pictures on the canvas.
    void paintBackground(QPainter& p, Canvas& canvas, const QRect& dirty) const;
    void paintImage(QPainter& p, Canvas& canvas, const GridImage& image, const QRect& dirty) const;
    // A picture without transparent pixels in a format that is copied, not blended; null for
    // one with transparent pixels, which is blended as it stands.
    const QImage* opaqueCopy(const QImage& picture) const;
    // The caption measured in the font, as measured before when it was.
    const CaptionMeasure& measured(const QFont& font, const QString& caption) const;
    void paintLabel(QPainter& p, Canvas& canvas, const GridLabel& label, const QRect& dirty) const;
    // Draws a shaped caption at a point onto the canvas; false when the canvas cannot take it.
    bool drawShaped(QPainter& p, Canvas& canvas, const GridLabel& label, const QPoint& at) const;
    void paintMark(QPainter& p, const GridMark& mark, const QRect& dirty) const;
    void paintLinkLost(QPainter& p) const;
    static int markSlotOf(int index);
    // X and Y of a pixel relative to a control, in twips.
    QPointF relativeTwips(const GridHit& control, const QPointF& pixel) const;
    // Raises a mouse event of the control: the label's signal or the picture's.
    using MouseSignal = void (SheetGrid::*)(int, int, int, float, float);
    void raiseMouse(const GridHit& control, MouseSignal onLabel, MouseSignal onImage, int button, const QMouseEvent* event);

    // The control that holds the mouse from a press to the last release.
    GridHit pressed_;
    // The press was a double click: its release clicks nothing.
    bool doubleClicked_ = false;

    // Slots 0 to 503 are the page cells, slot 504 the drag image.
    std::array<GridImage, GridCells + 1> images_;
    std::array<GridLabel, GridCells + 1> labels_;
    std::array<GridMark, GridCells> marks_;
    double twipsPerPixel_ = 15.0;
    int32_t originLeft_ = 0;
    int32_t originTop_ = 0;
    QColor back_ = Qt::white;
    QString linkLostText_;
    // Kept as a list: a tick adds hundreds, and joining them one by one would cost more than
    // the paint they ask for.
    std::vector<QRect> pending_;
    // The pictures of the page as opaqueCopy made them, by the picture's cache key: a page
    // shows a few dozen pictures some 500 times.
    struct Ready {
        qint64 key = 0;
        QImage image;
    };
    mutable std::vector<Ready> ready_;
    // Captions as measured, per font: a page scrolled into view shows captions that pages
    // before it showed, and measuring one shapes its text twice.
    struct FontMeasures {
        QFont font;
        QHash<QString, CaptionMeasure> captions;
    };
    mutable std::vector<FontMeasures> measures_;
    mutable qsizetype measuredCount_ = 0;
    // Each caption as last drawn: the device pixels of a box round its ink before and after.
    // Drawing text over pixels depends on nothing but those pixels, so a caption drawn again
    // over the same pixels, in the same font, colour and painter, is copied; a page draws
    // hundreds of captions, and redrawing one costs its glyphs each time.
    struct DrawnCaption {
        QFont font;
        QColor color;
        QPainter::RenderHints hints;
        QImage::Format format = QImage::Format_Invalid;
        QColorSpace colorSpace;
        QPoint offset; // of the box from the caption's top left
        QImage under;
        QImage drawn;
    };
    mutable QHash<QString, std::vector<DrawnCaption>> drawnCaptions_;
    mutable qsizetype drawnBytes_ = 0;
};

} // namespace render
