/*
 * Decides the data-table refresh without a window. RefreshRequests turns the visible rows'
 * registers into read requests, LookupKey picks the number a lookup row searches with, and
 * RefreshNumberText scales and formats a row's value and then applies its display mode.
 */
#include "link/refreshcycle.h"

#include <algorithm>

namespace plclink {

bool IsRefreshRegister(int32_t reg)
{
    return reg >= 0 && reg <= 0xFFFF;
}

std::vector<RefreshRequest> RefreshRequests(const std::vector<int32_t>& registers)
{
    int32_t largest = 0;
    // Any valid register replaces these start values; when none lies in 0..65535, any stays false
    // and no request goes out.
    int32_t smallest = 2147483647;
    bool any = false;
    for (int32_t reg : registers) {
        if (!IsRefreshRegister(reg))
            continue;
        any = true;
        largest = std::max(largest, reg);
        smallest = std::min(smallest, reg);
    }
    if (!any)
        return {};
    std::vector<RefreshRequest> out;
    // Registers 100, 105 and 130 span 31 > 20, so each gets its own one-register request in slot
    // order, duplicates kept. 100 and 110 give a single request {100, 11}.
    if (largest - smallest + 1 > kRefreshBlockSpan) {
        for (int32_t reg : registers)
            if (IsRefreshRegister(reg))
                out.push_back({reg, 1});
    } else {
        out.push_back({smallest, int16_t(largest - smallest + 1)});
    }
    return out;
}

std::optional<int32_t> LookupKey(int16_t value, const QString& keyKind, int16_t position, const QString& bitWord,
                                 const QString& digitWord)
{
    if (keyKind.isEmpty())
        return value;
    if (keyKind == bitWord)
        return DigitOf(value, position, 2);
    if (keyKind == digitWord)
        return DigitOf(value, position, 10);
    return std::nullopt;
}

QString RefreshNumberText(int16_t value, float factor, const QString& pattern, std::optional<DisplayMode> mode, int16_t next,
                          const QLocale& locale)
{
    QString text = QString::number(value);
    double number = value;
    // A factor of 0 means no scaling: the signed value stays as both text and number.
    if (factor != 0) {
        const float product = float(value) * factor;
        text = SingleText(product, locale);
        // The pattern works on the number as shown, not on the float's binary tail.
        number = QString::number(double(product), 'g', 7).toDouble();
    }
    if (!pattern.isEmpty())
        text = FormatPattern(number, pattern, locale);
    return GridText(mode, value, next, text);
}

} // namespace plclink
