#pragma once
// A request as the controller sees it: its function, first register and count. Poll orders are
// compared this way, so a read where a write belongs or a wrong count does not pass.
#include <ostream>
#include <vector>

namespace testtoolstest {

struct Req {
    int function = 0;
    int first = 0;
    int count = 0;
    bool operator==(const Req&) const = default;
};

inline void PrintTo(const Req& r, std::ostream* os)
{
    *os << "fn" << r.function << " " << r.first << "x" << r.count;
}

// Function 3, function 6 (one register) and function 16.
inline Req rd(int first, int count = 1)
{
    return {3, first, count};
}
inline Req wr1(int reg)
{
    return {6, reg, 1};
}
inline Req wr(int first, int count = 1)
{
    return {16, first, count};
}

// Requests one after another, each of one register from first on: "read 2010 to 2015".
inline std::vector<Req> each(Req (*one)(int), int first, int last)
{
    std::vector<Req> out;
    for (int r = first; r <= last; ++r)
        out.push_back(one(r));
    return out;
}
inline Req rd1(int reg)
{
    return rd(reg, 1);
}

inline std::vector<Req> operator+(std::vector<Req> a, const std::vector<Req>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace testtoolstest
