#pragma once
// The memory backup's transfers and memory areas, without a window: reading an area in blocks,
// writing pairs back in runs of consecutive registers, and the areas the controller type's
// user-data database names for the backup.
#include "link/datafile.h"
#include "platform/comm/linkfailure.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace smrx {
class SMRX;
}

namespace plclink {

// Registers read per request.
inline constexpr int16_t kBackupBlockLength = 15;
// Consecutive registers written per request at most.
inline constexpr int kBackupWriteRun = 10;

// The port and the controller of one transfer. The master's port number and settings are put by
// the caller; the transfer opens the port and closes it again.
struct BackupLink {
    smrx::SMRX& master;
    int16_t slave = 1;
    // Written into the controller's reply-delay register before the first block.
    int16_t replyDelayMs = 0;
    // DelayLoop count before every request.
    int32_t delayCounts = 0;
};

struct BlockRead {
    bool failed = false;  // a block failed twice, or the port did not open
    QString errorText;    // the master's own text of that failure (its cause is comm::exchange's)
    int16_t masterResult = 0; // and its result (smrx::ResultCode)
    DataPairs pairs;      // the registers read; empty after a failure
};

// Reads count registers from start in blocks of blockLength (the last block holds the rest),
// each block tried at most twice. A failure stops the read and gives no pairs, so nothing read
// part-way reaches a file or the controller.
BlockRead ReadBlocks(const BackupLink& link, int16_t start, int16_t count, int16_t blockLength = kBackupBlockLength);

// Writes the pairs in order, in runs of up to kBackupWriteRun pairs with consecutive addresses,
// each run tried at most twice. False with the master's text when a run failed twice or the port
// did not open; the runs before it stay written.
bool WriteBlocks(const BackupLink& link, const DataPairs& pairs, QString* errorText);

// How a restore ended.
struct BlockRestore {
    bool failed = false;              // the port, the identifier read or a run failed twice
    QString errorText;                // the master's own text of that failure (as BlockRead's)
    int16_t masterResult = 0;         // and its result (smrx::ResultCode)
    std::optional<int16_t> otherModel; // the identifier of a controller of another model
    bool runSent = false;             // a run of the pairs went out, acknowledged or not
    int written = 0;                  // registers the controller acknowledged
    int16_t lastAddress = 0;          // the last of them, when written > 0
};

// A restore into the controller the project is made for: its identifier is read first (register
// 0, taken as the detection takes it) and, unless it is expectedId, nothing at all is written.
// Then the reply delay and the pairs as WriteBlocks writes them, counting what was acknowledged.
BlockRestore RestoreBlocks(const BackupLink& link, const DataPairs& pairs, int32_t expectedId);

// One memory area of the backup as TabContattiBit gives it.
struct MemoryArea {
    int32_t start = 0; // MBstart
    int32_t count = 0; // NumWordMB
    bool holds(int16_t address) const
    {
        const int32_t a = uint16_t(address);
        return a >= start && a < start + count;
    }
};

// The V area ("VW") and the EEPROM area ("EEPROM_W") of a user-data database. An area is missing
// when the database has no row for it or gives a start or count outside 0..32767 (addresses are
// 16-bit signed, so the area must end by 32767 too); error says why when the database itself
// could not be read.
struct BackupAreas {
    std::optional<MemoryArea> v;
    std::optional<MemoryArea> eeprom;
    QString error;
    const std::optional<MemoryArea>& area(int index) const { return index == 0 ? v : eeprom; }
};
BackupAreas readBackupAreas(const QString& databasePath);

// The first pair whose address lies in neither area; nullopt when every one does.
std::optional<DataPair> pairOutsideAreas(const DataPairs& pairs, const BackupAreas& areas);

} // namespace plclink
