/*
 * Builds the sort keys the grid orders rows by and compares them. The constructor reads each text
 * once for its order: numeric order keeps Val's leading number, and generic order keeps a whole
 * number's text or else its code-page bytes. compare() then works on these alone, so a sort
 * converts each row's text only once. Whole numbers compare by sign, then by digit count, then
 * digit by digit, so they never overflow whatever their length.
 */
#include "platform/grid/gridorder.h"

#include "platform/vb/cp1252.h"
#include "platform/vb/numeric.h"

namespace grid {
namespace {

// Only an optional leading minus followed by at least one ASCII digit counts. "" and "-" are not
// numbers, and neither are "+5", " 5" or "1.5".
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
    // Collapses any compare result to -1, 0 or 1; 7 gives 1.
    return (v > 0) - (v < 0);
}

// Magnitudes of any length: fewer significant digits is smaller, then digit by digit.
int compareDigits(QStringView a, QStringView b)
{
    // Leading zeros are dropped but one digit always stays, so "000" becomes "0". Then the longer
    // run is larger: "0120" against "99" is "120" against "99", giving 1.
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
    // A text of only zeros, such as "0" or "-000", is zero whatever its sign.
    const bool zeroA = digitsA.count(QLatin1Char('0')) == digitsA.size();
    const bool zeroB = digitsB.count(QLatin1Char('0')) == digitsB.size();
    // -0 is 0.
    const int signA = zeroA ? 0 : (negA ? -1 : 1);
    const int signB = zeroB ? 0 : (negB ? -1 : 1);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    const int magnitude = compareDigits(digitsA, digitsB);
    // Among negatives the larger magnitude is the smaller number: -12 against -3 has magnitude 1,
    // returned as -1.
    return signA < 0 ? -magnitude : magnitude;
}

} // namespace

OrderKey::OrderKey(SortOrder order, const QString& text)
    : order_(order)
{
    // Numeric order needs only the value; text_ and bytes_ stay empty.
    if (order == flexSortNumericAscending) {
        value_ = vb::Val(text);
        return;
    }
    number_ = isWholeNumber(text);
    if (number_)
        text_ = text;
    else
        bytes_ = vb::toCp1252(text);
}

int compare(const OrderKey& a, const OrderKey& b)
{
    // The keys of one sort share one order, so a's order decides for both.
    if (a.order_ == flexSortNumericAscending)
        return a.value_ < b.value_ ? -1 : (b.value_ < a.value_ ? 1 : 0);
    // In generic order any whole number goes before any other text, so "-5" comes before "-", and
    // "10" before "A".
    if (a.number_ != b.number_)
        return a.number_ ? -1 : 1;
    if (a.number_)
        return compareWholeNumbers(a.text_, b.text_);
    // Byte by byte as unsigned codes; a text that is the start of another comes first.
    return sign(a.bytes_.compare(b.bytes_));
}

} // namespace grid
