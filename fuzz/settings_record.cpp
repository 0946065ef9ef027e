// The settings record, read at start exactly as the program reads it. A record refused leaves
// every setting at its start value; a record taken, written back by the exit and read again at
// the next start, gives the same settings.
#include "fuzz/support/harness.h"
#include "core/settings_record.h"
#include "core/state.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProgram(fuzz::Fresh::Bare);
    const QByteArray startValues = core::encodeSettingsRecord(core::settings());
    const QByteArray input = fuzz::bytesOf(data, size);
    fuzz::writeFile(core::SettingsFilePath(), input);
    A_Main::LoadSettings();
    const QByteArray read = core::encodeSettingsRecord(core::settings());
    core::Settings fresh;
    if (!core::decodeSettingsRecord(input, fresh)) {
        fuzz::require(read == startValues, "a refused record changed the settings");
        return 0;
    }
    core::SaveSettings();
    const QByteArray saved = fuzz::readFile(core::SettingsFilePath());
    fuzz::require(saved.size() == std::max<qsizetype>(input.size(), core::SettingsRecordLength),
                  "the exit's write did not keep the bytes beyond the record");
    fuzz::require(saved.mid(core::SettingsRecordLength) == input.mid(core::SettingsRecordLength),
                  "the exit's write changed the bytes beyond the record");
    // The next start, on the file the exit left.
    fuzz::freshProgram(fuzz::Fresh::Bare);
    fuzz::writeFile(core::SettingsFilePath(), saved);
    A_Main::LoadSettings();
    fuzz::require(core::encodeSettingsRecord(core::settings()) == read, "settings written back read differently");
    return 0;
}
