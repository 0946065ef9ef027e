#include "platform/vb/format.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vb {
namespace {

// A decimal text of digits with its point moved to `decimals` places, halves rounded away from
// zero on the digits themselves, so 0.15 stays a half and does not become 0.1499....
struct Rounded {
    QString integer;  // without leading zeros; "0" for none
    QString fraction; // exactly `decimals` digits
    bool negative = false;
};

Rounded roundDecimal(double value, int decimals)
{
    Rounded r;
    r.negative = value < 0;
    QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    bool carry = fraction.size() > decimals && fraction[decimals] >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString digits = integer + fraction;
    for (qsizetype i = digits.size() - 1; carry && i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            carry = false;
        }
    }
    if (carry)
        digits.prepend(QLatin1Char('1'));
    r.integer = digits.left(digits.size() - decimals);
    r.fraction = digits.right(decimals);
    while (r.integer.size() > 1 && r.integer.startsWith(QLatin1Char('0')))
        r.integer.remove(0, 1);
    if (r.integer.isEmpty())
        r.integer = QStringLiteral("0");
    const bool zero = r.integer == QLatin1String("0")
        && std::all_of(r.fraction.begin(), r.fraction.end(), [](QChar c) { return c == QLatin1Char('0'); });
    if (zero)
        r.negative = false; // no "-0,0"
    return r;
}

bool isDigitPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

} // namespace

QString Format(double value, const QString& pattern, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString::number(value).toUpper(); // an overflowing scale: no digits to place
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);

    int decimals = 0;
    for (QChar c : fractionPattern)
        decimals += isDigitPlaceholder(c) ? 1 : 0;
    const Rounded r = roundDecimal(value, decimals);

    // Integer part: the digits fill the placeholders from the right, the leftmost placeholder
    // takes what is left; zeros are kept from the leftmost "0" on.
    std::vector<qsizetype> places;
    bool grouping = false;
    qsizetype firstZero = -1;
    for (qsizetype i = 0; i < integerPattern.size(); ++i) {
        const QChar c = integerPattern[i];
        if (isDigitPlaceholder(c)) {
            if (c == QLatin1Char('0') && firstZero < 0)
                firstZero = qsizetype(places.size());
            places.push_back(i);
        } else if (c == QLatin1Char(',')) {
            grouping = true;
        }
    }
    const int minDigits = firstZero < 0 ? 0 : int(places.size() - size_t(firstZero));
    QString digits = r.integer == QLatin1String("0") ? QString() : r.integer;
    digits = digits.rightJustified(minDigits, QLatin1Char('0'));

    const QString group = locale.groupSeparator();
    // Digit k from the right, with the group separator in front of every third.
    auto withGroup = [&](qsizetype k) {
        QString out(digits[digits.size() - 1 - k]);
        if (grouping && k > 0 && k % 3 == 0)
            out += group;
        return out;
    };

    QString integerText;
    qsizetype k = 0; // digits written so far, from the right
    qsizetype placeIndex = qsizetype(places.size()) - 1;
    for (qsizetype i = integerPattern.size() - 1; i >= 0; --i) {
        const QChar c = integerPattern[i];
        if (isDigitPlaceholder(c)) {
            QString here;
            const bool leftmost = placeIndex == 0;
            if (k < digits.size())
                here = withGroup(k++);
            while (leftmost && k < digits.size())
                here = withGroup(k++) + here;
            integerText.prepend(here);
            --placeIndex;
        } else if (c != QLatin1Char(',')) {
            integerText.prepend(c);
        }
    }
    if (places.empty()) {
        QString all;
        while (k < digits.size())
            all = withGroup(k++) + all;
        integerText.append(all);
    }

    QString fractionText;
    if (point >= 0) {
        // Optional places drop their trailing zeros.
        QString fraction = r.fraction;
        int lastPlace = decimals - 1;
        for (qsizetype i = fractionPattern.size() - 1; i >= 0 && lastPlace >= 0; --i) {
            if (!isDigitPlaceholder(fractionPattern[i]))
                continue;
            if (fractionPattern[i] != QLatin1Char('#') || fraction[lastPlace] != QLatin1Char('0'))
                break;
            fraction.chop(1);
            --lastPlace;
        }
        fractionText = locale.decimalPoint();
        int next = 0;
        for (QChar c : fractionPattern) {
            if (isDigitPlaceholder(c)) {
                if (next < fraction.size())
                    fractionText += fraction[next];
                ++next;
            } else {
                fractionText += c;
            }
        }
    }
    return (r.negative ? QStringLiteral("-") : QString()) + integerText + fractionText;
}

} // namespace vb
