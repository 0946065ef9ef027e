#pragma once
// What a simulated controller's request log says of a test program's requests.
#include "tests/testtools/requests.h"
#include "tools/ctlsim/simulator.h"

#include <algorithm>
#include <vector>

namespace testtoolstest {

// The values written to reg, in order, by writes of one or more words starting there.
inline std::vector<int16_t> writesTo(const ctlsim::Simulator& sim, int reg)
{
    std::vector<int16_t> out;
    for (const ctlsim::LogEntry& e : sim.log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus && (e.function == 6 || e.function == 16) && e.first == reg)
            for (uint16_t v : e.values)
                out.push_back(int16_t(v));
    return out;
}

inline bool wrote(const ctlsim::Simulator& sim, int reg, int16_t value)
{
    const std::vector<int16_t> values = writesTo(sim, reg);
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The first registers of the requests received, or of the reads alone.
inline std::vector<int> requestedRegisters(const ctlsim::Simulator& sim, bool readsOnly = false)
{
    std::vector<int> out;
    for (const ctlsim::LogEntry& e : sim.log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus && (!readsOnly || e.function == 3))
            out.push_back(e.first);
    return out;
}

// The Modbus requests received, with function, first register and count.
inline std::vector<Req> requestsOf(const ctlsim::Simulator& sim)
{
    std::vector<Req> out;
    for (const ctlsim::LogEntry& e : sim.log())
        if (e.kind == ctlsim::LogEntry::Kind::Modbus)
            out.push_back({e.function, e.first, e.count});
    return out;
}

} // namespace testtoolstest
