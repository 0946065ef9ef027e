#include "link/datafile.h"

#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QDir>
#include <algorithm>

namespace plclink {

namespace {

constexpr int kZoneWidth = 14;

// A number as a print statement writes it: sign position, digits, one blank.
QByteArray printed(int32_t n)
{
    QByteArray s = n < 0 ? QByteArray("-") : QByteArray(" ");
    s += QByteArray::number(n < 0 ? -n : n);
    s += ' ';
    return s;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// A whole number with an optional sign. Out-of-range magnitudes saturate so that a run of digits
// never overflows; the caller's range check refuses them.
bool wholeNumber(const QByteArray& token, int64_t& out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    if (i == token.size())
        return false;
    int64_t n = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9')
            return false;
        n = std::min<int64_t>(n * 10 + (c - '0'), 1000000);
    }
    out = negative ? -n : n;
    return true;
}

} // namespace

QByteArray formatDataFile(const DataPairs& pairs)
{
    QByteArray text;
    text.reserve(qsizetype(pairs.size()) * 24);
    for (const DataPair& p : pairs) {
        // An address is a register number, 0 to 65535: printed signed, one above 32767 would be
        // refused by the reader and the backup lost.
        QByteArray address = printed(uint16_t(p.address));
        if (address.size() < kZoneWidth)
            address.append(kZoneWidth - address.size(), ' ');
        text += address;
        text += printed(p.value);
        text += "\r\n";
    }
    return text;
}

DataFileParse parseDataFile(const QByteArray& text)
{
    DataFileParse result;
    auto refuse = [&result](int line, DataFileFault fault, const QString& reason, const QString& detail = QString()) {
        result.ok = false;
        result.pairs.clear();
        result.line = line;
        result.fault = fault;
        result.detail = detail;
        result.reason = reason;
        return result;
    };

    DataPairs pairs;
    int line = 1;
    int64_t address = 0;
    bool haveAddress = false;
    int addressLine = 0;
    // After a comma a number must follow before the next comma or line end.
    bool fieldOpen = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (isLineEnd(c)) {
            if (fieldOpen)
                return refuse(line, DataFileFault::EmptyFieldAtLineEnd, QStringLiteral("empty field before the line end"));
            // CR LF is one line end.
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
            ++line;
            continue;
        }
        if (c == ',') {
            if (fieldOpen)
                return refuse(line, DataFileFault::EmptyFieldAtComma, QStringLiteral("empty field between two commas"));
            fieldOpen = true;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !isBlank(text[i]) && !isLineEnd(text[i]) && text[i] != ',')
            ++i;
        const QByteArray token = text.mid(start, i - start);
        int64_t number = 0;
        const auto shown = [&token] { return QString::fromLatin1(token.left(20)); };
        if (!wholeNumber(token, number))
            return refuse(line, DataFileFault::NotAWholeNumber, QStringLiteral("\"%1\" is not a whole number").arg(shown()), shown());
        fieldOpen = false;
        if (!haveAddress) {
            if (number < 0 || number > 65535)
                return refuse(line, DataFileFault::AddressOutOfRange, QStringLiteral("address %1 outside 0 to 65535").arg(shown()), shown());
            address = number;
            addressLine = line;
            haveAddress = true;
        } else {
            if (number < -32768 || number > 65535)
                return refuse(line, DataFileFault::ValueOutOfRange, QStringLiteral("value %1 outside -32768 to 65535").arg(shown()), shown());
            pairs.push_back({int16_t(uint16_t(address)), int16_t(uint16_t(number & 0xFFFF))});
            haveAddress = false;
        }
    }
    if (fieldOpen)
        return refuse(line, DataFileFault::EmptyFieldAtFileEnd, QStringLiteral("empty field at the end of the file"));
    if (haveAddress)
        return refuse(addressLine, DataFileFault::AddressWithoutValue, QStringLiteral("address without a value"));
    // The writer ends every line with CR LF, a line-end conversion leaves LF: a file that ends
    // otherwise (a CR alone may be a CR LF cut in two) was cut inside its last line, whose number
    // may have lost digits.
    if (!text.isEmpty() && !text.endsWith('\n')) {
        const bool endsOnLineEnd = isLineEnd(text.back());
        return refuse(endsOnLineEnd ? line - 1 : line, DataFileFault::CutShort,
                      QStringLiteral("the last line has no line end: the file is cut short"));
    }
    result.ok = true;
    result.pairs = std::move(pairs);
    return result;
}

bool writeDataFile(const QString& path, const DataPairs& pairs, QString* reason)
{
    try {
        vb::writeFileAtomically(path, formatDataFile(pairs));
        return true;
    } catch (const vb::Error& e) {
        if (reason)
            *reason = QDir::toNativeSeparators(path) + QStringLiteral(": ") + e.description();
        return false;
    }
}

DataFileParse readDataFile(const QString& path)
{
    QByteArray text;
    try {
        text = vb::readWholeFile(path);
    } catch (const vb::Error& e) {
        DataFileParse refused;
        refused.fault = DataFileFault::Unreadable;
        refused.detail = QDir::toNativeSeparators(path) + QStringLiteral(": ")
                         + (e.description().isEmpty() ? QStringLiteral("file not found") : e.description());
        refused.reason = refused.detail;
        return refused;
    }
    return parseDataFile(text);
}

} // namespace plclink
