// The element pictures drawn in code: every key in every list, strokes that stand out from the
// background they are made for, and unfinished elements in grey.
#include "render/elementpictures.h"
#include "tests/support/programtest.h"

#include <gtest/gtest.h>

namespace {

using render::PictureSet;

struct Ink {
    int pixels = 0;
    int darkest = 255;
    int lightest = 0;
    bool grey = true; // every pixel without colour and mid-bright
};

// The strokes of a picture: its opaque pixels, or on an opaque white ground the pixels that are
// not close to white.
Ink inkOf(const QImage& image, bool onWhite)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (onWhite ? c.value() > 200 : c.alpha() < 200)
                continue;
            ++ink.pixels;
            const int v = c.value();
            ink.darkest = std::min(ink.darkest, v);
            ink.lightest = std::max(ink.lightest, v);
            if (c.saturation() > 10 || v < 90)
                ink.grey = false;
        }
    }
    return ink;
}

class ElementPictures : public testsupport::ProgramTest {};

TEST_F(ElementPictures, EveryListHoldsTheTwentyKeysDrawnToBeSeenOnItsBackground)
{
    for (PictureSet set : {PictureSet::Light, PictureSet::Dark, PictureSet::Win9x}) {
        imagelist::ImageList list;
        render::addElementPictures(list, set);
        QStringList expected = render::elementKeys();
        if (set == PictureSet::Dark)
            expected << "SELECTED";
        ASSERT_EQ(list.Keys(), expected);
        EXPECT_EQ(list.ImageSize(), QSize(32, 32));
        for (const QString& key : render::elementKeys()) {
            const QImage& image = list.Item(key).image;
            const std::string name = key.toStdString() + " in set " + std::to_string(int(set));
            const Ink ink = inkOf(image, set == PictureSet::Win9x);
            if (set == PictureSet::Win9x) { // shown as they are: no transparency
                EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255) << name;
            }
            if (key == "BLANK") {
                EXPECT_EQ(ink.pixels, 0) << name;
                continue;
            }
            EXPECT_GT(ink.pixels, 20) << name;
            if (key.endsWith("_NEW")) {
                EXPECT_TRUE(ink.grey) << name;
                EXPECT_LE(ink.lightest, 200) << name;
            } else if (set == PictureSet::Dark) {
                EXPECT_GT(ink.darkest, 180) << name;
            } else if (set == PictureSet::Light) {
                EXPECT_LT(ink.lightest, 60) << name;
            } else {
                EXPECT_LT(ink.darkest, 60) << name;
            }
        }
    }
}

// The contacts, coils and the unfinished ones differ from each other: a reader tells them apart.
TEST_F(ElementPictures, EveryKeyHasAPictureOfItsOwn)
{
    imagelist::ImageList list;
    render::addElementPictures(list, PictureSet::Light);
    const QStringList keys = render::elementKeys();
    for (int a = 0; a < keys.size(); ++a)
        for (int b = a + 1; b < keys.size(); ++b)
            EXPECT_NE(list.Item(keys[a]).image, list.Item(keys[b]).image) << keys[a].toStdString() << " " << keys[b].toStdString();
}

TEST_F(ElementPictures, TheCursorMarkLeavesTheCellVisible)
{
    imagelist::ImageList list;
    render::addElementPictures(list, PictureSet::Dark);
    const QImage& mark = list.Item("SELECTED").image;
    EXPECT_EQ(mark.pixelColor(16, 16).alpha(), 0);
    EXPECT_EQ(mark.pixelColor(1, 16).alpha(), 255);
}

} // namespace
