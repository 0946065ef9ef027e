/*
 * Moves register data between a controller and lists of address and value pairs over a
 * BackupLink's Modbus master. ReadBlocks, WriteBlocks and RestoreBlocks each build a TransferPort.
 * The TransferPort installs the transmission-delay hook and opens the port, writes the reply delay
 * before any data, tries each request at most twice, and closes the port when it goes out of
 * scope. Reads go in chunks of blockLength. Writes group pairs whose addresses follow one another
 * into runs of at most kBackupWriteRun registers. RestoreBlocks first checks the connected model
 * against the expected one. readBackupAreas loads the VW and EEPROM_W areas from a database table,
 * and pairOutsideAreas finds the first pair neither area holds.
 */
#include "link/datablocks.h"

#include "link/detection_rules.h"
#include "link/transmitdelay.h"
#include "platform/dao/dao.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/err.h"

#include <algorithm>

namespace plclink {

namespace {

// Holds the port open for one transfer, each request after the transmission delay on top of the
// line's silence; the port is closed however the transfer ends.
class TransferPort {
public:
    explicit TransferPort(const BackupLink& link)
        : link_(link)
    {
        // The count is copied into the hook, and the hook is set before the port opens, so every
        // request on this port waits for it.
        const int32_t counts = link_.delayCounts;
        link_.master.setBeforeTransmission([counts] { DelayLoop(counts); });
        link_.master.setPortOpen(true);
    }
    ~TransferPort()
    {
        // The port is closed before the hook is cleared. Because this runs on every return path of
        // the transfer functions, no early return leaves the port open.
        link_.master.setPortOpen(false);
        link_.master.setBeforeTransmission({});
    }
    // Copying is forbidden so that only one object closes the port and clears the hook.
    TransferPort(const TransferPort&) = delete;
    TransferPort& operator=(const TransferPort&) = delete;

    bool open() const { return link_.master.PortOpen(); }

    // Before the first block. Its answer is not looked at (a controller that ignores it still
    // serves the blocks), but a line lost under it ends the transfer: false.
    bool writeReplyDelay() const
    {
        const int16_t result =
            link_.master.WriteRegister(link_.slave, ControllerRegisterMap::ResponseDelayRegister, link_.replyDelayMs);
        // Every result other than a lost line counts as success here, including a refusal or a
        // timeout.
        return smrx::linkFailureOf(result) != comm::LinkFailure::LineLost;
    }

    // A request tried at most twice; a line gone is not asked again.
    template <class Request>
    bool twice(Request request) const
    {
        // A result of 0 is success. A lost line stops at once. Any other failure gets one more
        // try, and a second failure returns false.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int16_t result = request();
            if (result == 0)
                return true;
            if (smrx::linkFailureOf(result) == comm::LinkFailure::LineLost)
                return false;
        }
        return false;
    }

private:
    // Only a reference is kept, so the link must outlive the port.
    const BackupLink& link_;
};

// The runs of WriteBlocks on an open port, after the reply delay; counts what was acknowledged.
void writeRuns(const TransferPort& port, const BackupLink& link, const DataPairs& pairs, BlockRestore& result)
{
    std::vector<int16_t> values;
    for (size_t first = 0; first < pairs.size();) {
        // A run grows while the next address is one more than the last and the run is shorter than
        // kBackupWriteRun. For example, addresses 10, 11, 12 and 20 give the runs 10..12 and 20.
        // Pairs out of order simply make shorter runs.
        size_t end = first + 1;
        // The comparison is done in int32_t, so 32767 followed by the wrapped -32768 is not taken
        // as consecutive.
        while (end < pairs.size() && end - first < size_t(kBackupWriteRun)
               && int32_t(pairs[end].address) == int32_t(pairs[end - 1].address) + 1)
            ++end;
        values.clear();
        for (size_t i = first; i < end; ++i)
            values.push_back(pairs[i].value);
        const int16_t address = pairs[first].address;
        const int16_t n = int16_t(end - first);
        // Set before the send, so even a failure on the first run shows that something reached the
        // line.
        result.runSent = true;
        if (!port.twice([&] { return link.master.WriteRegisters(link.slave, address, n, values.data()); })) {
            result.failed = true;
            result.errorText = link.master.ErrorText();
            result.masterResult = link.master.LastResult();
            // Stops at the first failed run. written and lastAddress still describe the runs
            // acknowledged before it.
            return;
        }
        result.written += n;
        result.lastAddress = pairs[end - 1].address;
        first = end;
    }
}

} // namespace

BlockRead ReadBlocks(const BackupLink& link, int16_t start, int16_t count, int16_t blockLength)
{
    BlockRead result;
    TransferPort port(link);
    if (!port.open()) {
        result.failed = true;
        result.errorText = link.master.ErrorText();
        result.masterResult = link.master.LastResult();
        return result;
    }
    if (!port.writeReplyDelay()) {
        result.failed = true;
        result.errorText = link.master.ErrorText();
        result.masterResult = link.master.LastResult();
        return result;
    }
    // A blockLength of zero or less reads one register per request.
    const int length = std::max<int>(1, blockLength);
    std::vector<int16_t> buffer(static_cast<size_t>(length));
    // A count of zero or less skips the loop and returns an empty result that did not fail.
    result.pairs.reserve(size_t(std::max<int>(0, count)));
    for (int done = 0; done < count;) {
        const int16_t first = int16_t(start + done);
        // The last chunk is shorter. For example, start 100, count 250 and blockLength 100 read
        // 100 at 100, 100 at 200 and 50 at 300.
        const int16_t n = int16_t(std::min(length, count - done));
        if (!port.twice([&] { return link.master.ReadInputRegisters(link.slave, first, n, buffer.data()); })) {
            result.failed = true;
            result.errorText = link.master.ErrorText();
            result.masterResult = link.master.LastResult();
            // A failure discards every pair read so far, so a partial read is never returned.
            result.pairs.clear();
            return result;
        }
        for (int k = 0; k < n; ++k)
            result.pairs.push_back({int16_t(first + k), buffer[size_t(k)]});
        done += n;
    }
    return result;
}

// Keeps only the error text, which is written only when errorText is not null and the transfer
// failed.
bool WriteBlocks(const BackupLink& link, const DataPairs& pairs, QString* errorText)
{
    TransferPort port(link);
    if (!port.open()) {
        if (errorText)
            *errorText = link.master.ErrorText();
        return false;
    }
    BlockRestore result;
    // Only a lost line under the reply delay stops the write before any run is sent.
    if (port.writeReplyDelay()) {
        writeRuns(port, link, pairs, result);
    } else {
        result.failed = true;
        result.errorText = link.master.ErrorText();
    }
    if (result.failed && errorText)
        *errorText = result.errorText;
    return !result.failed;
}

BlockRestore RestoreBlocks(const BackupLink& link, const DataPairs& pairs, int32_t expectedId)
{
    BlockRestore result;
    TransferPort port(link);
    int16_t idRegister = 0;
    if (!port.open()
        || !port.twice([&] { return link.master.ReadRegisters(link.slave, ControllerRegisterMap::DeviceIdRegister, 1, &idRegister); })) {
        result.failed = true;
        result.errorText = link.master.ErrorText();
        result.masterResult = link.master.LastResult();
        return result;
    }
    const int16_t id = modelOfIdentifier(idRegister);
    // A different model is not reported as failed: otherModel is set, and the function returns
    // with nothing written.
    if (id != expectedId) {
        result.otherModel = id;
        return result;
    }
    if (!port.writeReplyDelay()) {
        result.failed = true;
        result.errorText = link.master.ErrorText();
        result.masterResult = link.master.LastResult();
        return result;
    }
    writeRuns(port, link, pairs, result);
    return result;
}

BackupAreas readBackupAreas(const QString& databasePath)
{
    BackupAreas areas;
    try {
        std::unique_ptr<dao::Database> db = dao::Database::Open(databasePath, true);
        std::unique_ptr<dao::Recordset> rs = db->OpenTable(QStringLiteral("TabContattiBit"));
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString name = rs->Field(QStringLiteral("Area")).toString();
            // Rows of any other area name are ignored.
            std::optional<MemoryArea>* slot = name == QLatin1String("VW") ? &areas.v
                                              : name == QLatin1String("EEPROM_W") ? &areas.eeprom
                                                                                    : nullptr;
            // The first row of an area counts, as the area choice walks from the first row.
            if (!slot || slot->has_value())
                continue;
            bool startOk = false, countOk = false;
            const qlonglong start = rs->Field(QStringLiteral("MBstart")).toLongLong(&startOk);
            const qlonglong count = rs->Field(QStringLiteral("NumWordMB")).toLongLong(&countOk);
            // Both fields must be numeric and non-negative, and the area must end by 32768. For
            // example, start 32000 with count 768 fits, and count 769 does not.
            if (startOk && countOk && start >= 0 && count >= 0 && start + count <= 32768)
                *slot = MemoryArea{int32_t(start), int32_t(count)};
            else
                *slot = MemoryArea{-1, -1}; // named but unusable: a later row does not replace it
        }
    } catch (const vb::Error& e) {
        // When the error has no description, its number is used as the text. Areas read before the
        // error are kept.
        areas.error = e.description().isEmpty() ? QString::number(e.number()) : e.description();
    }
    // The {-1, -1} markers only blocked later rows. Here they become absent areas, so their
    // addresses are not held.
    for (std::optional<MemoryArea>* slot : {&areas.v, &areas.eeprom})
        if (slot->has_value() && (*slot)->start < 0)
            slot->reset();
    return areas;
}

std::optional<DataPair> pairOutsideAreas(const DataPairs& pairs, const BackupAreas& areas)
{
    // A pair is outside when no present area holds its address. With neither area present, the
    // first pair is returned, and an empty list gives nullopt.
    for (const DataPair& p : pairs)
        if (!(areas.v && areas.v->holds(p.address)) && !(areas.eeprom && areas.eeprom->holds(p.address)))
            return p;
    return std::nullopt;
}

} // namespace plclink
