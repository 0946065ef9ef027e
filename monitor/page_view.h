#pragma once
// What the monitor writes on the visible page of the ladder sheet, by grid index (page row × 18
// + column): the live values in the cell labels, and the state of the link. The sheet's grid
// implements it (SheetGridView); tests install a recording one. Every member this class answers
// itself (so every call while none is installed) is reported as a missing installation.
#include <QString>
#include <cstdint>

namespace render {
class SheetGrid;
class GridLabel;
}

namespace monitor {

class PageView {
public:
    virtual ~PageView() = default;
    virtual QString labelCaption(int index) const;
    virtual void setLabelCaption(int index, const QString& caption);
    // The label's width in twips, as its caption makes it.
    virtual int32_t labelWidth(int index) const;
    virtual void setLabelLeft(int index, int32_t twips);
    // The controller stopped answering: the page shows old states and says why (text); until
    // linkRestored() nothing on it is live.
    virtual void linkLost(const QString& text);
    virtual void linkRestored();
    // The activity mark of a cell shown or hidden.
    virtual void showMark(int index, bool shown);
    // The cell's picture: the element picture of key `element` over the picture `background`
    // ("ACTIVE" or "NEW_BLANK") of the picture list in use.
    virtual void setCellPicture(int index, const QString& background, const QString& element);
};

PageView& pageView();
void setPageView(PageView* view); // nullptr: none

// Where the activity mark of a page cell goes, in twips: (column + 0.33) × CellSize from the
// left, (page row + 0.37) × CellSize below the grid's top.
int32_t markLeft(int index);
int32_t markTop(int index);
// Places the mark of a page cell: a filled square of side CellSize / 3 centred in its 345-twip
// box at leftTwips, topTwips; blue on a light sheet, yellow on a dark one.
void placeMark(render::SheetGrid& grid, int index, int32_t leftTwips, int32_t topTwips, bool visible);

// The view over the painted grid of the sheet window.
class SheetGridView : public PageView {
public:
    explicit SheetGridView(render::SheetGrid& grid)
        : grid_(grid)
    {
    }
    QString labelCaption(int index) const override;
    void setLabelCaption(int index, const QString& caption) override;
    int32_t labelWidth(int index) const override;
    void setLabelLeft(int index, int32_t twips) override;
    // The grid's wash and the status bar's first panel.
    void linkLost(const QString& text) override;
    void linkRestored() override;
    void showMark(int index, bool shown) override;
    void setCellPicture(int index, const QString& background, const QString& element) override;

private:
    render::SheetGrid& grid_;
};

} // namespace monitor
