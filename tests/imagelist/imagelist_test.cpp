/*
 * Tests a string-keyed image list: adding, looking up, removing and overlaying pictures, and the
 * errors raised for bad keys. Each test gets a fresh list named "Pictures" on top of the program
 * test fixture. errorOf runs a lambda and returns the error it raised, so failing calls can be
 * checked without stopping the test. An overlay makes a new Picture from two stored ones and
 * leaves the stored pictures unchanged. Asking for the same overlay again gives an equal picture
 * until either key is replaced.
 */
#include "platform/imagelist/imagelist.h"
#include "platform/vb/err.h"
#include "tests/support/programtest.h"
#include "tests/support/vberror.h"

#include <gtest/gtest.h>

namespace {

using imagelist::ImageList;
using imagelist::Picture;

// The image format has alpha, so a fill with Qt::transparent gives fully clear pixels, which the
// overlay tests rely on.
QImage filled(const QColor& color, int size = 4)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

using testsupport::errorOf;

class ImageLists : public testsupport::ProgramTest {
protected:
    // Google Test builds a new fixture for each test, so no keys carry over from one test to the
    // next.
    ImageList list{QStringLiteral("Pictures")};
};

TEST_F(ImageLists, KeepPicturesUnderKeysAddedAndRemovedAtRunTime)
{
    list.Add(QStringLiteral("RED"), filled(Qt::red));
    list.Add(QStringLiteral("BLUE"), filled(Qt::blue));
    // Keys come back in the order they were added, not sorted: RED comes before BLUE.
    EXPECT_EQ(list.Keys(), (QStringList{"RED", "BLUE"}));
    EXPECT_EQ(list.Item(QStringLiteral("BLUE")).image.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(list.Item(QStringLiteral("BLUE")).name, QStringLiteral("BLUE"));
    // The list's image size matches the 4×4 default of filled().
    EXPECT_EQ(list.ImageSize(), QSize(4, 4));

    list.Remove(QStringLiteral("RED"));
    EXPECT_FALSE(list.Contains(QStringLiteral("RED")));
    // A removed key can be taken again, by another picture.
    list.Add(QStringLiteral("RED"), filled(Qt::green));
    EXPECT_EQ(list.Item(QStringLiteral("RED")).image.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ImageLists, RaiseErrorsForMissingTakenAndEmptyKeys)
{
    list.Add(QStringLiteral("A"), filled(Qt::red));
    EXPECT_EQ(errorOf([&] { list.Item(QStringLiteral("B")); }), imagelist::ErrElementNotFound);
    EXPECT_EQ(errorOf([&] { list.Remove(QStringLiteral("B")); }), imagelist::ErrElementNotFound);
    // An overlay fails if either key is missing; here only the upper key "B" is absent.
    EXPECT_EQ(errorOf([&] { list.Overlay(QStringLiteral("A"), QStringLiteral("B")); }), imagelist::ErrElementNotFound);
    EXPECT_EQ(errorOf([&] { list.Add(QStringLiteral("A"), filled(Qt::blue)); }), imagelist::ErrKeyNotUnique);
    EXPECT_EQ(errorOf([&] { list.Add(QString(), filled(Qt::blue)); }), imagelist::ErrInvalidKey);
    // The failed additions changed nothing.
    EXPECT_EQ(list.Keys(), QStringList{"A"});
    EXPECT_EQ(list.Item(QStringLiteral("A")).image.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ImageLists, OverlayDrawsTheUpperPictureWhereItIsOpaque)
{
    // The mark is clear except for a yellow pixel at (0,0), so the overlay shows yellow there and
    // the ground, for example at (2,2).
    QImage mark = filled(Qt::transparent);
    mark.setPixelColor(0, 0, Qt::yellow);
    list.Add(QStringLiteral("GROUND"), filled(Qt::darkBlue));
    list.Add(QStringLiteral("MARK"), mark);

    const Picture p = list.Overlay(QStringLiteral("GROUND"), QStringLiteral("MARK"));
    EXPECT_EQ(p.image.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(p.image.pixelColor(2, 2), QColor(Qt::darkBlue));
    // The overlay's name joins the names of the lower and upper pictures with '+'.
    EXPECT_EQ(p.name, QStringLiteral("GROUND+MARK"));
    // The stored pictures are left as they were.
    EXPECT_EQ(list.Item(QStringLiteral("GROUND")).image.pixelColor(0, 0), QColor(Qt::darkBlue));
}

// The list answers an overlay asked again with the picture it made; a picture replaced under
// either key makes it anew.
TEST_F(ImageLists, AnOverlayAskedAgainShowsTheListsPicturesAsTheyAreNow)
{
    list.Add(QStringLiteral("NEW_BLANK"), filled(Qt::white));
    QImage stroke = filled(Qt::transparent);
    stroke.setPixelColor(1, 1, Qt::black);
    list.Add(QStringLiteral("NA"), stroke);
    const Picture first = list.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA"));
    EXPECT_EQ(list.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA")), first);

    // A new sheet colour: the ground is replaced.
    list.Remove(QStringLiteral("NEW_BLANK"));
    list.Add(QStringLiteral("NEW_BLANK"), filled(Qt::darkBlue));
    const Picture dark = list.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA"));
    EXPECT_EQ(dark.image.pixelColor(0, 0), QColor(Qt::darkBlue));
    EXPECT_EQ(dark.image.pixelColor(1, 1), QColor(Qt::black));

    // The element replaced, and the overlay the other way round.
    list.Remove(QStringLiteral("NA"));
    list.Add(QStringLiteral("NA"), filled(Qt::red));
    // Order matters: a fully opaque red upper picture covers the ground, and swapping the keys
    // puts dark blue on top instead.
    EXPECT_EQ(list.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA")).image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(list.Overlay(QStringLiteral("NA"), QStringLiteral("NEW_BLANK")).image.pixelColor(0, 0),
              QColor(Qt::darkBlue));
    // What a caller does to its copy stays its own.
    Picture copy = list.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA"));
    // Filling the returned copy leaves the next overlay red, so changes to a returned picture do
    // not reach what the list keeps.
    copy.image.fill(Qt::green);
    EXPECT_EQ(list.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA")).image.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ImageLists, APictureAddedUnderAnotherKeyKeepsWhatItShows)
{
    list.Add(QStringLiteral("GROUND"), filled(Qt::white));
    list.Add(QStringLiteral("NA"), filled(Qt::transparent));
    // The stored overlay keeps its own name "GROUND+NA", not its key, and later overlays build
    // their names from it ("GROUND+NA+NA").
    list.Add(QStringLiteral("INDEX"), list.Overlay(QStringLiteral("GROUND"), QStringLiteral("NA")));
    EXPECT_EQ(list.Item(QStringLiteral("INDEX")).name, QStringLiteral("GROUND+NA"));
    EXPECT_EQ(list.Overlay(QStringLiteral("INDEX"), QStringLiteral("NA")).name, QStringLiteral("GROUND+NA+NA"));
}

} // namespace
