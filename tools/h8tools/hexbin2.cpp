// hexbin2 IN OUT M START END 2: turns the S-records of IN into the bytes of the addresses from
// START up to the highest address below END that holds data (END itself never), holes 0xFF.
// Every record's length and checksum is checked. No data in the range: nothing is written.
#include "tools/h8tools/toolcommon.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace h8tools;

namespace {

const char kUsage[] = "usage: hexbin2 INPUT OUTPUT M START END 2 (addresses in hexadecimal)";

uint32_t address(const QString& text)
{
    bool ok = false;
    const uint32_t v = text.toUInt(&ok, 16);
    if (!ok)
        fail(CannotWork, QStringLiteral("%1 is not a hexadecimal address; %2").arg(text, QString::fromLatin1(kUsage)));
    return v;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The data of the records in file order: each run of bytes from its address on. A later
// record's byte at an address replaces an earlier one's. A record that goes on where the one
// before it ended extends its run, so an image of ten thousand records keeps a handful of runs.
struct Run {
    uint32_t at;
    qsizetype offset; // into Records::data
    qsizetype length;
};
struct Records {
    QByteArray data;
    std::vector<Run> runs;

    void add(uint32_t at, const uint8_t* bytes, qsizetype length)
    {
        // Addresses wrap past the top of the 32-bit range: the bytes beyond go on from 0.
        const qsizetype room = qsizetype(uint64_t(1) << 32) - qsizetype(at);
        const qsizetype here = std::min(length, room);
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
Records readRecords(QByteArrayView text, const QString& input)
{
    Records records;
    records.data.reserve(text.size() / 2);
    // A record's count byte allows 255 more bytes; a longer line fails its length check.
    uint8_t rec[256];
    int lineNo = 0;
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype to = text.indexOf('\n', from);
        if (to < 0)
            to = text.size();
        const QByteArrayView line = text.sliced(from, to - from).trimmed();
        from = to + 1;
        ++lineNo;
        if (line.isEmpty())
            continue;
        auto bad = [&](const char* why) {
            fail(InputErrors, QStringLiteral("%1, line %2: bad S-record (%3)").arg(input).arg(lineNo).arg(QLatin1String(why)));
        };
        if (line.size() < 4 || (line[0] != 'S' && line[0] != 's'))
            bad("not a record");
        const char type = line[1];
        qsizetype count = 0;
        uint8_t sum = 0;
        for (qsizetype i = 2; i < line.size(); i += 2) {
            if (i + 1 >= line.size())
                bad("odd number of digits");
            const int hi = hexValue(line[i]);
            const int lo = hexValue(line[i + 1]);
            if (hi < 0 || lo < 0)
                bad("not hexadecimal");
            const auto b = uint8_t(hi * 16 + lo);
            if (count < qsizetype(sizeof rec))
                rec[count] = b;
            ++count;
            sum = uint8_t(sum + b);
        }
        if (count == 0 || rec[0] != count - 1)
            bad("length");
        if (sum != 0xFF)
            bad("checksum");
        int addressBytes = 0;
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
        for (int i = 0; i < addressBytes; ++i)
            at = (at << 8) | rec[1 + i];
        const qsizetype first = 1 + addressBytes;
        records.add(at, rec + first, count - 1 - first);
    }
    return records;
}

int convert(const QStringList& args)
{
    if (args.size() != 6 || args[2].compare(QLatin1String("M"), Qt::CaseInsensitive) != 0)
        fail(CannotWork, QString::fromLatin1(kUsage));
    const uint32_t start = address(args[3]);
    const uint32_t end = address(args[4]);
    if (end <= start)
        fail(CannotWork, QStringLiteral("the range %1-%2 is empty").arg(args[3], args[4]));
    QFile in(nativePath(args[0]));
    if (!in.open(QIODevice::ReadOnly))
        fail(CannotWork, QStringLiteral("cannot read %1").arg(args[0]));
    // Mapped rather than read: the text is looked at once, and a copy of it costs more than the
    // conversion.
    QByteArray copy;
    QByteArrayView text;
    if (const qint64 size = in.size(); size > 0) {
        if (const uchar* mapped = in.map(0, size))
            text = QByteArrayView(mapped, size);
        else if (copy = in.readAll(); in.error() == QFileDevice::NoError)
            text = copy;
        else
            fail(CannotWork, QStringLiteral("cannot read %1").arg(args[0]));
    }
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
        fail(InputErrors, QStringLiteral("%1 holds no data from %2 to %3").arg(args[0], args[3], args[4]));
    QByteArray image(qsizetype(top - start), char(0xFF));
    for (const Run& run : records.runs) {
        const auto [from, to] = inRange(run);
        if (from < to)
            std::memcpy(image.data() + (from - start), records.data.constData() + run.offset + qsizetype(from - run.at),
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
