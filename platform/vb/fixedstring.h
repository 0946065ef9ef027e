#pragma once
// Fixed-length texts: always exactly N characters, a shorter text padded with blanks and a
// longer one cut, as the sheet cells and the file records hold them.
#include <QString>

#include <cstdint>
#include <cstring>

namespace vb {

inline QString padFixed(const QString& text, qsizetype length)
{
    if (text.size() >= length)
        return text.left(length);
    return text + QString(length - text.size(), QLatin1Char(' '));
}

// A text without its leading and trailing blanks; other characters stay, as VB's Trim leaves them.
inline QStringView trimBlanksView(QStringView text)
{
    qsizetype from = 0, to = text.size();
    // Fixed fields end in dozens of blanks: four at a time first.
    constexpr uint64_t kFourBlanks = 0x0020002000200020ULL;
    while (to - from >= 4) {
        uint64_t last;
        std::memcpy(&last, text.utf16() + to - 4, sizeof last);
        if (last != kFourBlanks)
            break;
        to -= 4;
    }
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

inline QString trimBlanks(const QString& text)
{
    return trimBlanksView(text).toString();
}

// A text without its trailing blanks, as VB's RTrim leaves it.
inline QStringView rtrimBlanksView(QStringView text)
{
    qsizetype to = text.size();
    while (to > 0 && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.left(to);
}

inline QString rtrimBlanks(const QString& text)
{
    return text.left(rtrimBlanksView(text).size());
}

template <int N>
class FixedString {
public:
    FixedString() : text_(blank()) {}
    FixedString(const QString& text) : text_(fitted(text)) {} // NOLINT: converts like the assignment
    FixedString& operator=(const QString& text) { text_ = fitted(text); return *this; }

    const QString& str() const { return text_; }
    operator const QString&() const { return text_; } // NOLINT: reads like a String
    QString trimmed() const { return text_.trimmed(); }
    // The text without its leading and trailing blanks, as trimBlanks gives it; a text never
    // written is known blank without reading it.
    QStringView trimmedView() const
    {
        return text_.constData() == blank().constData() ? QStringView() : trimBlanksView(text_);
    }
    static constexpr int length() { return N; }

    bool operator==(const FixedString& other) const { return text_ == other.text_; }
    bool operator==(const QString& other) const { return text_ == other; }

private:
    // Empty cells are the most of a sheet: they all share one blank text instead of each
    // allocating its own, which keeps growing and copying a large sheet cheap.
    static const QString& blank()
    {
        static const QString text(N, QLatin1Char(' '));
        return text;
    }
    static QString fitted(const QString& text) { return text.isEmpty() ? blank() : padFixed(text, N); }

    QString text_;
};

} // namespace vb
