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
};

PageView& pageView();
void setPageView(PageView* view); // nullptr: none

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
    void linkLost(const QString& text) override { lostText_ = text; }
    void linkRestored() override { lostText_.clear(); }
    // "" while the link works.
    const QString& lostText() const { return lostText_; }

private:
    render::SheetGrid& grid_;
    QString lostText_;
};

} // namespace monitor
