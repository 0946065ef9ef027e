#pragma once
// A control placed in twips, as the forms' code places its controls. The twips stay as set, so
// what the code reads back is what it wrote, and the widget's frame is their whole pixels.
// Until the code places it, the control reads its frame back in twips.
#include "platform/forms/form.h"

#include <cstdint>

namespace forms {

template <class Base>
class Placed : public Base {
public:
    using Base::Base;

    int32_t Left() const { return placed_ ? left_ : twips(Base::x()); }
    int32_t Top() const { return placed_ ? top_ : twips(Base::y()); }
    int32_t Width() const { return placed_ ? width_ : twips(Base::width()); }
    int32_t Height() const { return placed_ ? height_ : twips(Base::height()); }
    void setLeft(int32_t v) { Move(v, Top(), Width(), Height()); }
    void setTop(int32_t v) { Move(Left(), v, Width(), Height()); }
    void setWidth(int32_t v) { Move(Left(), Top(), v, Height()); }
    void setHeight(int32_t v) { Move(Left(), Top(), Width(), v); }
    void Move(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        placed_ = true;
        Base::setGeometry(pixelRect(left, top, width, height));
    }
    // The control's own visibility, whatever its window shows.
    bool Visible() const { return !Base::isHidden(); }

private:
    static int32_t twips(int pixels) { return screenTwips(pixels); }
    bool placed_ = false;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace forms
