#pragma once
// The decisions of the data-table refresh that need no window: which requests read the
// registers of the visible rows, the key a lookup row searches with, and the number text of a
// row. The tick in FormLeggiDatiPLC applies them to its grid.
#include "link/displayformats.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace plclink {

// Registers numbered above this span go one request per row.
constexpr int32_t kRefreshBlockSpan = 20;

// A register number the controller can be asked for; rows naming another show no value.
bool IsRefreshRegister(int32_t reg);

struct RefreshRequest {
    int32_t first = 0;
    int16_t count = 0;
    bool operator==(const RefreshRequest&) const = default;
};

// The requests of one tick for the registers of its slots, in slot order (the row after the
// last visible one included). Registers outside 0..65535 are left out. One request for the
// whole span when it covers at most 20 numbers, else one request of one register per slot.
std::vector<RefreshRequest> RefreshRequests(const std::vector<int32_t>& registers);

// The key a lookup row searches its table with: the value itself (no key kind), its bit
// (bitWord, text 397) or its decimal digit (digitWord, text 398) at position `position`; none
// for any other key kind, whose row shows nothing.
std::optional<int32_t> LookupKey(int16_t value, const QString& keyKind, int16_t position, const QString& bitWord,
                                 const QString& digitWord);

// The text of a row without a lookup table: the signed value, scaled by a factor other than 0
// as a single-precision product, through the pattern when there is one, then the display mode
// (next: the word of the following row, the low word of the 32-bit modes).
QString RefreshNumberText(int16_t value, float factor, const QString& pattern, std::optional<DisplayMode> mode, int16_t next,
                          const QLocale& locale = QLocale());

} // namespace plclink
