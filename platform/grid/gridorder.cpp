#include "platform/grid/gridorder.h"

#include "platform/vb/cp1252.h"
#include "platform/vb/numeric.h"

namespace grid {
namespace {

bool isWholeNumber(const QString& text)
{
    const qsizetype from = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == from)
        return false;
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Magnitudes of any length: fewer significant digits is smaller, then digit by digit.
int compareDigits(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

int compareWholeNumbers(const QString& a, const QString& b)
{
    const bool negA = a.startsWith(QLatin1Char('-'));
    const bool negB = b.startsWith(QLatin1Char('-'));
    const QStringView digitsA = QStringView(a).mid(negA ? 1 : 0);
    const QStringView digitsB = QStringView(b).mid(negB ? 1 : 0);
    const bool zeroA = digitsA.count(QLatin1Char('0')) == digitsA.size();
    const bool zeroB = digitsB.count(QLatin1Char('0')) == digitsB.size();
    // -0 is 0.
    const int signA = zeroA ? 0 : (negA ? -1 : 1);
    const int signB = zeroB ? 0 : (negB ? -1 : 1);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    const int magnitude = compareDigits(digitsA, digitsB);
    return signA < 0 ? -magnitude : magnitude;
}

int compareCodePage(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(vb::cp1252Byte(a[i]));
        const auto cb = static_cast<unsigned char>(vb::cp1252Byte(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int compareGeneric(const QString& a, const QString& b)
{
    const bool numberA = isWholeNumber(a);
    const bool numberB = isWholeNumber(b);
    if (numberA != numberB)
        return numberA ? -1 : 1;
    return numberA ? compareWholeNumbers(a, b) : compareCodePage(a, b);
}

int compareNumeric(const QString& a, const QString& b)
{
    const double va = vb::Val(a);
    const double vb_ = vb::Val(b);
    return va < vb_ ? -1 : (vb_ < va ? 1 : 0);
}

int compareBy(SortOrder order, const QString& a, const QString& b)
{
    return order == flexSortNumericAscending ? compareNumeric(a, b) : compareGeneric(a, b);
}

} // namespace grid
