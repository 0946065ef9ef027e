/*
 * Formats doubles as fixed-point text and reads such text back. digitsOf reduces a value to at
 * most 15 significant digits and a decimal exponent, positional lays them out around the point,
 * and displayText and signText add their two sign styles. readNumber scans leniently and stops at
 * the first misfit, while isNumeric requires the whole trimmed text to be one number. The colour
 * helpers convert between packed BGR integers and QColor.
 */
#include "ostrel/numbertext.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace ostrel {
namespace {

// The 15 significant digits of x, trailing zeros dropped, and the power of ten of the first.
struct Digits {
    bool negative = false;
    std::string digits; // "0" for zero
    int exponent = 0;
};

Digits digitsOf(double x)
{
    Digits d;
    // Infinities and NaN, like zero, become digits "0" with exponent 0, so they display as "0".
    if (x == 0 || !std::isfinite(x)) {
        d.digits = "0";
        return d;
    }
    d.negative = x < 0;
    char buf[64];
    // d.dddddddddddddde±x; to_chars keeps away from the C locale's separator.
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14).ptr;
    const std::string s(buf, end);
    const size_t e = s.find('e');
    // The leading digit joined to those after the point: for 1234.5 this is "123450000000000" with
    // exponent 3, trimmed below to "12345".
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exponent = std::stoi(s.substr(e + 1));
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The digits written out around the point; "" before the point when the number is below 1.
std::string positional(const Digits& d)
{
    const int n = int(d.digits.size());
    if (d.digits == "0")
        return "0";
    // Below 1, exponent -3 with digits "5" gives ".005": -exponent-1 zeros come after the point.
    if (d.exponent < 0)
        return "." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    if (n <= d.exponent + 1)
        return d.digits + std::string(size_t(d.exponent + 1 - n), '0');
    // The point goes after exponent+1 digits: "12345" at exponent 3 gives "1234.5".
    return d.digits.substr(0, size_t(d.exponent + 1)) + "." + d.digits.substr(size_t(d.exponent + 1));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString displayText(double x)
{
    const Digits d = digitsOf(x);
    std::string s = positional(d);
    if (s.front() == '.')
        s.insert(s.begin(), '0');
    return QString::fromLatin1(d.negative ? "-" + s : s);
}

QString signText(double x)
{
    const Digits d = digitsOf(x);
    return QString::fromLatin1((d.negative ? "-" : " ") + positional(d));
}

int signLength(double x)
{
    return int(signText(x).size());
}

double readNumber(const QString& text)
{
    std::string number;
    bool negative = false, started = false, pointSeen = false, wholeDigits = false;
    for (QChar c : text) {
        if (isBlank(c))
            continue;
        // A sign counts only before any digit or separator; a later sign, or a second one after
        // the first, ends the scan.
        if (!started && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            negative = c == QLatin1Char('-');
        } else if (isAsciiDigit(c)) {
            number.push_back(char(c.unicode()));
            // Records a nonzero digit before the point, which decides what an out-of-range result
            // becomes.
            wholeDigits = wholeDigits || (!pointSeen && c != QLatin1Char('0'));
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !pointSeen) {
            number.push_back('.');
            pointSeen = true;
        } else {
            break;
        }
        started = true;
    }
    if (number.empty() || number == ".")
        return 0;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports overflow and underflow alike; with a nonzero whole part it can only be
    // overflow and becomes the largest double, otherwise a tiny fraction becomes 0.
    if (ec == std::errc::result_out_of_range)
        value = wholeDigits ? std::numeric_limits<double>::max() : 0.0;
    else if (ec != std::errc())
        return 0;
    return negative ? -value : value;
}

bool isNumeric(const QString& text)
{
    const QString t = text.trimmed();
    const QLocale locale;
    qsizetype i = 0;
    if (i < t.size()) {
        const QString first(t[i]);
        if (first == QLatin1String("-") || first == QLatin1String("+") || first == locale.negativeSign()
            || first == locale.positiveSign())
            ++i;
    }
    int digits = 0;
    bool separatorSeen = false;
    for (; i < t.size(); ++i) {
        const QString c(t[i]);
        if (isAsciiDigit(t[i]))
            ++digits;
        else if (!separatorSeen && (c == QLatin1String(".") || c == QLatin1String(",") || c == locale.decimalPoint()))
            separatorSeen = true;
        else
            return false;
    }
    // A sign or a separator alone is no number: at least one digit is needed.
    return digits > 0;
}

QColor colorFromOle(quint32 ole)
{
    // The high bit marks a system colour indexed by the low byte; an index with no palette role
    // here falls through and is read as a plain BGR value.
    if (ole & 0x80000000u) {
        // The Windows system colours with a counterpart in a Qt palette.
        const QPalette palette = QGuiApplication::palette();
        switch (ole & 0xFF) {
        case 5: return palette.color(QPalette::Base);            // window background
        case 8: return palette.color(QPalette::Text);            // window text
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);
        case 17: return palette.color(QPalette::Disabled, QPalette::Text);
        case 18: return palette.color(QPalette::ButtonText);
        case 23: return palette.color(QPalette::ToolTipText);
        case 24: return palette.color(QPalette::ToolTipBase);
        default: break;
        }
    }
    // Red is the low byte and blue the third: 0x0000FF is red.
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

quint32 oleFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | quint32(rgb.green()) << 8 | quint32(rgb.blue()) << 16;
}

} // namespace ostrel
