#pragma once
// The memory backup file (.df): one line per register, address and value as signed decimal in
// print zones of 14 columns, lines ended by CR LF. No window and no port here: the backup window
// and the fuzz target use the same reader.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace plclink {

// One register of a backup: its Modbus address and value, both as 16-bit signed numbers.
struct DataPair {
    int16_t address = 0;
    int16_t value = 0;
    bool operator==(const DataPair& o) const { return address == o.address && value == o.value; }
};
using DataPairs = std::vector<DataPair>;

// The file's text, byte for byte: address 1000 with value 5 gives " 1000          5 \r\n".
QByteArray formatDataFile(const DataPairs& pairs);

// What was wrong with a refused file; the window words it in the interface's language.
enum class DataFileFault {
    None,
    Unreadable,           // detail: the file and the system's reason
    EmptyFieldAtLineEnd,
    EmptyFieldAtComma,
    NotAWholeNumber,      // detail: the token
    AddressOutOfRange,    // detail: the token
    ValueOutOfRange,      // detail: the token
    EmptyFieldAtFileEnd,
    AddressWithoutValue,
    CutShort,
};

// What the reader made of a file's text. On refusal pairs is empty, line is the 1-based line of
// the offending number (or of the file's end), fault and detail say what was wrong with it and
// reason says it in English (for logs and the fuzz targets).
struct DataFileParse {
    bool ok = false;
    DataPairs pairs;
    int line = 0;
    DataFileFault fault = DataFileFault::None;
    QString detail;
    QString reason;
};

// Whole numbers separated by blanks, commas and line ends, taken two at a time. Refused: a token
// that is not a whole number (an empty field between commas included), an odd count of numbers,
// an address outside 0..65535, a value outside -32768..65535, and a file whose last line has no
// line end, CR LF or LF (cut short inside its last line). Addresses and values above 32767 are
// kept as their 16-bit pattern.
DataFileParse parseDataFile(const QByteArray& text);

// Writes the file through a temporary file beside it and a rename, so the file on disk is either
// the old one or the whole new one. False with the reason (file name and system message).
bool writeDataFile(const QString& path, const DataPairs& pairs, QString* reason);

// Reads and parses a file; a file that cannot be read is refused at line 0 with the reason.
DataFileParse readDataFile(const QString& path);

} // namespace plclink
