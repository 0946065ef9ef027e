#pragma once
// Picture lists: pictures kept under text keys, added and removed at run time, and the overlay
// of one list picture over another. A picture carries its mask as alpha: where it is
// transparent, what lies below shows through.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace imagelist {

// The errors the lists raise (vb::Error), with the numbers the platform control used.
constexpr int32_t ErrElementNotFound = 35601;
constexpr int32_t ErrKeyNotUnique = 35602;
constexpr int32_t ErrInvalidKey = 35603;

// A picture and what it shows: the key it was first stored under, or for an overlay the names
// of its two pictures joined by "+" ("NEW_BLANK+NA"), so that what a control shows can be read
// without a screen.
struct Picture {
    QImage image;
    QString name;

    bool isNull() const { return image.isNull(); }
    bool operator==(const Picture& other) const { return name == other.name && image == other.image; }
};

class ImageList {
public:
    // The name appears as the source of the errors the list raises.
    explicit ImageList(QString name = QStringLiteral("ImageList"));

    // Adds a picture under key; it keeps its own name, or takes the key when it has none. An
    // empty key raises ErrInvalidKey, a key already present ErrKeyNotUnique.
    void Add(const QString& key, const Picture& picture);
    void Add(const QString& key, const QImage& image);
    // Removes the picture under key; a missing key raises ErrElementNotFound.
    void Remove(const QString& key);
    // The picture under key; a missing key raises ErrElementNotFound.
    const Picture& Item(const QString& key) const;
    bool Contains(const QString& key) const;
    QStringList Keys() const; // in the order they were added
    int Count() const { return int(items_.size()); }

    // The picture under upper drawn over the one under lower, upper's transparent parts letting
    // lower show; the result has lower's size. Either key missing raises ErrElementNotFound.
    // Asked again while both keys hold the same pictures, it answers the same image (not a copy
    // drawn anew), so that showing it again on a control compares and paints as unchanged.
    Picture Overlay(const QString& lower, const QString& upper) const;

    // The size of the list's pictures in pixels: the size of the first picture added (empty
    // while the list has never held one).
    QSize ImageSize() const { return imageSize_; }

private:
    struct Entry {
        QString key;
        Picture picture;
    };
    const Entry* find(const QString& key) const;
    [[noreturn]] void notFound(const QString& key) const;

    QString name_;
    std::vector<Entry> items_;
    QSize imageSize_;
    // The overlays made so far, under their lower and upper keys; every Add and Remove forgets
    // them. A page asks for the same few hundreds of times.
    struct Made {
        QString lower;
        QString upper;
        Picture picture;
    };
    mutable std::vector<Made> overlays_;
};

} // namespace imagelist
