// hexbin2 IN OUT M START END 2: turns the S-records of IN into the bytes of the addresses from
// START up to the highest address below END that holds data (END itself never), holes 0xFF.
// Every record's length and checksum is checked. No data in the range: nothing is written.
#include "tools/h8tools/toolcommon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace h8tools;

namespace {

const char kUsage[] = "usage: hexbin2 INPUT OUTPUT M START END 2 (addresses in hexadecimal)";

uint32_t address(const std::string& text)
{
    unsigned v = 0;
    if (!parseHex32(text, v))
        fail(CannotWork, text + " is not a hexadecimal address; " + kUsage);
    return v;
}

// The data of the records in file order: each run of bytes from its address on. A later
// record's byte at an address replaces an earlier one's. A record that goes on where the one
// before it ended extends its run, so an image of ten thousand records keeps a handful of runs.
struct Run {
    uint32_t at;
    size_t offset; // into Records::data
    size_t length;
};
struct Records {
    std::string data;
    std::vector<Run> runs;

    void add(uint32_t at, const uint8_t* bytes, size_t length)
    {
        // Addresses wrap past the top of the 32-bit range: the bytes beyond go on from 0.
        const uint64_t room = (uint64_t(1) << 32) - uint64_t(at);
        const size_t here = size_t(std::min<uint64_t>(length, room));
        if (here > 0) {
            if (!runs.empty() && uint64_t(runs.back().at) + uint64_t(runs.back().length) == at
                && runs.back().offset + runs.back().length == data.size())
                runs.back().length += here;
            else
                runs.push_back({at, data.size(), here});
            data.append(reinterpret_cast<const char*>(bytes), here);
        }
        if (here < length)
            add(0, bytes + here, length - here);
    }
};

// The data of the records; InputErrors at the first bad record. Lines are read where they lie.
Records readRecords(const std::string& text, const std::string& input)
{
    Records records;
    records.data.reserve(text.size() / 2);
    // A record's count byte allows 255 more bytes; a longer line fails its length check.
    uint8_t rec[256];
    int lineNo = 0;
    for (size_t from = 0; from <= text.size();) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        size_t first = from;
        size_t last = to;
        from = to + 1;
        while (first < last && isBlank(text[first]))
            ++first;
        while (last > first && isBlank(text[last - 1]))
            --last;
        const char* line = text.data() + first;
        const size_t size = last - first;
        ++lineNo;
        if (size == 0)
            continue;
        auto bad = [&](const char* why) {
            fail(InputErrors, input + ", line " + std::to_string(lineNo) + ": bad S-record (" + why + ")");
        };
        if (size < 4 || (line[0] != 'S' && line[0] != 's'))
            bad("not a record");
        const char type = line[1];
        size_t count = 0;
        uint8_t sum = 0;
        for (size_t i = 2; i < size; i += 2) {
            if (i + 1 >= size)
                bad("odd number of digits");
            const int hi = hexDigit(line[i]);
            const int lo = hexDigit(line[i + 1]);
            if (hi < 0 || lo < 0)
                bad("not hexadecimal");
            const auto b = uint8_t(hi * 16 + lo);
            if (count < sizeof rec)
                rec[count] = b;
            ++count;
            sum = uint8_t(sum + b);
        }
        if (count == 0 || rec[0] != count - 1)
            bad("length");
        if (sum != 0xFF)
            bad("checksum");
        size_t addressBytes = 0;
        switch (type) {
        case '1': addressBytes = 2; break;
        case '2': addressBytes = 3; break;
        case '3': addressBytes = 4; break;
        case '0': case '5': case '6': case '7': case '8': case '9': continue;
        default: bad("type");
        }
        if (count < 2 + addressBytes)
            bad("length");
        uint32_t at = 0;
        for (size_t i = 0; i < addressBytes; ++i)
            at = (at << 8) | rec[1 + i];
        const size_t firstData = 1 + addressBytes;
        records.add(at, rec + firstData, count - 1 - firstData);
    }
    return records;
}

int convert(const Args& args)
{
    if (args.size() != 6 || !equalsIgnoringCase(args[2], "M"))
        fail(CannotWork, kUsage);
    const uint32_t start = address(args[3]);
    const uint32_t end = address(args[4]);
    if (end <= start)
        fail(CannotWork, "the range " + args[3] + "-" + args[4] + " is empty");
    std::string text;
    if (!readFile(nativePath(args[0]), text))
        fail(CannotWork, "cannot read " + args[0]);
    const Records records = readRecords(text, args[0]);

    // The part of each run inside the range; the image ends at the highest byte found there.
    auto inRange = [&](const Run& run) {
        const uint64_t from = std::max<uint64_t>(run.at, start);
        const uint64_t to = std::min<uint64_t>(uint64_t(run.at) + uint64_t(run.length), end);
        return std::pair<uint64_t, uint64_t>(from, to);
    };
    uint64_t top = 0;
    bool any = false;
    for (const Run& run : records.runs) {
        const auto [from, to] = inRange(run);
        if (from < to) {
            top = std::max(top, to);
            any = true;
        }
    }
    if (!any)
        fail(InputErrors, args[0] + " holds no data from " + args[3] + " to " + args[4]);
    std::string image(size_t(top - start), char(0xFF));
    for (const Run& run : records.runs) {
        const auto [from, to] = inRange(run);
        if (from < to)
            std::memcpy(image.data() + (from - start), records.data.data() + run.offset + size_t(from - run.at),
                        size_t(to - from));
    }
    writeOutput(nativePath(args[1]), image);
    return Done;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "hexbin2", convert);
}
