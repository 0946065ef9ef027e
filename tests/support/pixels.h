#pragma once
// Reading a screenshot: how many pixels of a rectangle are close to a colour.
#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

namespace testsupport {

// Close: the red, green and blue differences add up to less than tolerance.
inline int pixelsNear(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 90)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue())
                 < tolerance;
        }
    }
    return n;
}

} // namespace testsupport
