/*
 * Keeps pictures in insertion order under unique, non-empty keys and raises the list's errors
 * under its own name. Add brings each picture to one pixel format and takes the list's image size
 * from the first picture that has one. Overlay draws one stored picture over another and caches
 * the result by key pair. Every Add or Remove clears that cache, so no overlay outlives the
 * pictures it was drawn from.
 */
#include "platform/imagelist/imagelist.h"

#include "platform/vb/err.h"

#include <QPainter>

namespace imagelist {

ImageList::ImageList(QString name)
    : name_(std::move(name))
{
}

const ImageList::Entry* ImageList::find(const QString& key) const
{
    // This is a linear search with case-sensitive key comparison. Add refuses duplicates, so the
    // first match is the only one.
    for (const Entry& e : items_)
        if (e.key == key)
            return &e;
    return nullptr;
}

void ImageList::notFound(const QString& key) const
{
    vb::raise(ErrElementNotFound, name_, QStringLiteral("Element not found: \"%1\".").arg(key));
}

void ImageList::Add(const QString& key, const Picture& picture)
{
    if (key.isEmpty())
        vb::raise(ErrInvalidKey, name_, QStringLiteral("Invalid key."));
    if (find(key))
        vb::raise(ErrKeyNotUnique, name_, QStringLiteral("Key is not unique in collection: \"%1\".").arg(key));
    Entry e{key, picture};
    // A picture given without a name takes the key, so an overlay made from it is named after the
    // key.
    if (e.picture.name.isEmpty())
        e.picture.name = key;
    // One pixel format for every picture: overlays and painting need no conversion later.
    if (e.picture.image.format() != QImage::Format_ARGB32_Premultiplied)
        e.picture.image = e.picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The size is set only while none is set, so removing every picture keeps it.
    if (imageSize_.isEmpty())
        imageSize_ = e.picture.image.size();
    items_.push_back(std::move(e));
    overlays_.clear();
}

void ImageList::Add(const QString& key, const QImage& image)
{
    // Here the picture's name is always the key.
    Add(key, Picture{image, key});
}

void ImageList::Remove(const QString& key)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->key == key) {
            items_.erase(it);
            overlays_.clear();
            return;
        }
    }
    notFound(key);
}

const Picture& ImageList::Item(const QString& key) const
{
    const Entry* e = find(key);
    if (!e)
        notFound(key);
    return e->picture;
}

bool ImageList::Contains(const QString& key) const
{
    return find(key) != nullptr;
}

QStringList ImageList::Keys() const
{
    QStringList keys;
    for (const Entry& e : items_)
        keys << e.key;
    return keys;
}

Picture ImageList::Overlay(const QString& lower, const QString& upper) const
{
    // Both lookups come before the cache, so a missing key raises ErrElementNotFound even on a
    // repeat request.
    const Picture& below = Item(lower);
    const Picture& above = Item(upper);
    // A cached overlay returns the stored Picture, whose QImage shares its data, so nothing is
    // drawn again.
    for (const Made& made : overlays_)
        if (made.lower == lower && made.upper == upper)
            return made.picture;
    // copy() gives the drawing its own pixels, so the stored lower picture stays untouched. The
    // result keeps lower's size, and any part of upper beyond it is cut off. Keys "A" and "B" give
    // the name "A+B".
    Picture result{below.image.copy(), below.name + QLatin1Char('+') + above.name};
    // A null lower image has nothing to paint on; the overlay stays null but is still named and
    // cached.
    if (!result.image.isNull()) {
        QPainter p(&result.image);
        p.drawImage(0, 0, above.image);
    }
    // The cache grows by one entry per new key pair until the next Add or Remove.
    overlays_.push_back({lower, upper, result});
    return result;
}

} // namespace imagelist
