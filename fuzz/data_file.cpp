// The memory backup file reader: any bytes as a file read back into the backup window. A refusal
// names a line of the file and takes no pair; a file taken, saved by our writer and read again,
// gives the same pairs.
#include "fuzz/support/harness.h"
#include "link/datafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzz::bytesOf(data, size);
    const plclink::DataFileParse parsed = plclink::parseDataFile(text);
    if (!parsed.ok) {
        fuzz::require(parsed.pairs.empty(), "a refused file gave pairs");
        fuzz::require(parsed.line >= 1 && parsed.line <= text.count('\n') + text.count('\r') + 1,
                      "a refusal names no line of the file", QString::number(parsed.line));
        fuzz::require(!parsed.reason.isEmpty(), "a refusal without a reason");
        return 0;
    }
    const plclink::DataFileParse again = plclink::parseDataFile(plclink::formatDataFile(parsed.pairs));
    fuzz::require(again.ok, "a saved backup is refused", again.reason);
    fuzz::require(again.pairs == parsed.pairs, "a saved backup reads back other pairs");
    return 0;
}
