/*
 * Converts between texts and numbers: rounding conversions to 16- and 32-bit integers that raise
 * an overflow error, Val-style reading of a text's leading decimal, hexadecimal or octal number,
 * and a strict IsNumeric test of a whole text. InUsersNotation turns a locale's decimal mark into
 * the point and refuses texts whose marks could be read two ways. UsersNumber and UsersWholeNumber
 * run a text through InUsersNotation, then IsNumeric or the prefix pattern, then Val. None of the
 * functions keeps state.
 */
#include "platform/vb/numeric.h"

#include "platform/vb/err.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace vb {

double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    return std::nearbyint(value);
}

int16_t CInt(double value)
{
    // Rounding comes before the range test, so 32767.4 passes as 32767, 32767.5 rounds to 32768
    // and overflows, and -32768.5 rounds to the even -32768 and passes; NaN fails both comparisons
    // and raises too.
    const double r = RoundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(ErrOverflow, QStringLiteral("CInt"));
    return static_cast<int16_t>(r);
}

int32_t CLng(double value)
{
    // The same as CInt with the 32-bit range; 2.5 gives 2, 3.5 gives 4.
    const double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(ErrOverflow, QStringLiteral("CLng"));
    return static_cast<int32_t>(r);
}

QString ValBlanksRemoved(const QString& text)
{
    QString s;
    s.reserve(text.size());
    // Only space, tab and line feed are dropped, so "1 2" reads as 12 while a carriage return ends
    // the number ("1\r2" gives 1).
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);
    return s;
}

namespace {

double valOf(const QString& text, bool shortPrefixedAs16Bits)
{
    const QString s = ValBlanksRemoved(text);

    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        // The text holds at least the two prefix characters here, so s[1] exists.
        const bool hex = s[1].toUpper() == QLatin1Char('H');
        const int base = hex ? 16 : 8;
        uint64_t v = 0;
        int digits = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = s[i].isDigit() ? s[i].digitValue()
                        : (hex && s[i].toUpper() >= QLatin1Char('A') && s[i].toUpper() <= QLatin1Char('F'))
                            ? s[i].toUpper().unicode() - 'A' + 10 : -1;
            // The first character that is no digit of the base ends the number: "&H1G" gives 1,
            // and "&O8" reads no digit and gives 0.
            if (d < 0 || d >= base)
                break;
            v = v * base + d;
            ++digits;
            if (v > 0xFFFFFFFFull)
                break;
        }
        if (digits == 0)
            return 0;
        // Up to four hex digits read as a signed 16-bit value, more as signed 32-bit.
        if (shortPrefixedAs16Bits && v <= 0xFFFF && digits <= (hex ? 4 : 6))
            return static_cast<int16_t>(static_cast<uint16_t>(v));
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    }

    // Sign, digits, optional fraction, optional exponent (E or D).
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num.append(s[i++]);
    bool mantissa = false;
    while (i < s.size() && s[i].isDigit()) { num.append(s[i++]); mantissa = true; }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        num.append(s[i++]);
        while (i < s.size() && s[i].isDigit()) { num.append(s[i++]); mantissa = true; }
    }
    if (!mantissa)
        return 0;
    // An exponent mark with no digits after it is left out, so "1E" and "1E+" read as 1.
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        QString exp = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp.append(s[j++]);
        bool any = false;
        while (j < s.size() && s[j].isDigit()) { exp.append(s[j++]); any = true; }
        if (any)
            num.append(exp);
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

double Val(const QString& text)
{
    return valOf(text, true);
}

double ValLong(const QString& text)
{
    return valOf(text, false);
}

bool IsNumeric(const QString& text)
{
    // trimmed drops any whitespace at the ends, unlike Val; a blank inside the text, as in "1 2",
    // makes it no number.
    const QString s = text.trimmed();
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        // Only ASCII digits count, so digits of other scripts make the text no number.
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype mantissa = digits();
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    // "." and "-" have no digit and are refused; "-.5" and "5." pass.
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != s.size())
        return false;
    // A number too large for a double is no number.
    QString number = s;
    number.replace(QLatin1Char('D'), QLatin1Char('e')).replace(QLatin1Char('d'), QLatin1Char('e'));
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace vb

namespace vb {

namespace {

bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Marks that group digits somewhere in the world and are never a decimal mark where they are
// not the locale's own.
bool groupingMark(QChar c, const QString& decimal, const QString& group)
{
    // The locale's own decimal mark is checked first, so where the comma is the decimal mark it is
    // never a grouping mark.
    if (QString(c) == decimal)
        return false;
    return c == QLatin1Char(',') || c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x02BC) || c.isSpace()
           || (QString(c) == group && c != QLatin1Char('.'));
}

} // namespace

std::optional<QString> InUsersNotation(const QString& text, const QLocale& locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ++i;
        skipBlanks();
    }
    // Prefixed texts go on untouched to Val and to the prefix checks of the callers.
    if (i < n && text[i] == QLatin1Char('&'))
        return text;
    // The run of digits and marks the number is made of; the decimal mark is a single
    // character in every locale the program meets.
    const qsizetype runStart = i;
    qsizetype decimalAt = -1;
    int marks = 0;
    bool afterDigit = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (asciiDigit(c)) {
            afterDigit = true;
            continue;
        }
        // The point always counts as a mark, and so does the locale's decimal mark, so two of them
        // in the run refuse the text: "1.234,5" in German, or "1,5,0".
        if (c == QLatin1Char('.') || QString(c) == decimal) {
            if (++marks > 1)
                return std::nullopt;
            if (QString(c) == decimal)
                decimalAt = i;
            afterDigit = false;
            continue;
        }
        if (groupingMark(c, decimal, group)) {
            qsizetype j = i;
            while (j < n && groupingMark(text[j], decimal, group))
                ++j;
            // A grouping mark, or a run of them, between digits makes the reading ambiguous:
            // "1,234" in English or "1 234" is refused, while a trailing "1," or "1 x" just ends
            // the run.
            if (afterDigit && j < n && asciiDigit(text[j]))
                return std::nullopt;
        }
        break;
    }
    static const QRegularExpression thousands(QStringLiteral(R"([0-9]\.[0-9]{3}(?![0-9]))"));
    // Only the run is searched: in Italian "1.500" is refused, while "1.5" and "1.5000" are not.
    if (decimal != QLatin1String(".") && thousands.match(text.mid(runStart, i - runStart)).hasMatch())
        return std::nullopt;
    // A point found where the locale has another decimal mark is already what Val reads, so "1.5"
    // in German comes back unchanged.
    if (decimalAt < 0 || decimal == QLatin1String("."))
        return text;
    QString s = text;
    // Only that one mark changes: German "1,5" becomes "1.5", and the rest of the text is kept for
    // the callers' IsNumeric.
    s[decimalAt] = QLatin1Char('.');
    return s;
}

std::optional<double> UsersNumber(const QString& text, const QLocale& locale)
{
    const std::optional<QString> number = InUsersNotation(text, locale);
    // IsNumeric refuses "&H"/"&O" texts, so they give none here.
    if (!number || !IsNumeric(*number))
        return std::nullopt;
    return Val(*number);
}

std::optional<double> UsersWholeNumber(const QString& text, const QLocale& locale)
{
    const std::optional<QString> number = InUsersNotation(text, locale);
    if (!number)
        return std::nullopt;
    // Val reads "&H"/"&O" digits only at the very start and keeps only their low 32 bits.
    static const QRegularExpression prefixed(QStringLiteral(R"(^\s*&(?:[hH]([0-9A-Fa-f]{1,8})|[oO]([0-7]{1,11}))\s*$)"));
    if (const QRegularExpressionMatch m = prefixed.match(*number); m.hasMatch()) {
        // Eight hex digits always fit 32 bits, but eleven octal digits reach 33 bits:
        // "&O37777777777" passes, "&O40000000000" is refused.
        if (m.capturedLength(2) > 0 && m.captured(2).toULongLong(nullptr, 8) > 0xFFFFFFFFull)
            return std::nullopt;
        // Val reads short prefixed texts as 16 bits, so "&HFFFF" yields -1.
        return Val(*number);
    }
    if (!IsNumeric(*number))
        return std::nullopt;
    const double v = Val(*number);
    // "2.5" is refused, while "2.0" and "1E3" pass as 2 and 1000.
    if (!std::isfinite(v) || v != std::floor(v))
        return std::nullopt;
    return v;
}

} // namespace vb
