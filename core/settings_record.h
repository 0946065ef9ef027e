#pragma once
// The settings record: one fixed-layout binary record of 824 bytes in fileinc\Ladrix.ini of the
// program folder, read once at start and written only by a completed exit.
#include "core/state.h"

#include <QByteArray>
#include <QString>

namespace core {

constexpr int SettingsRecordLength = 824;
constexpr int SettingsTextLength = 256;

QString SettingsFilePath();

// The record's bytes for the given settings (texts blank-padded or cut to 256 characters); port
// 0 is written as 1, so the record is read back as holding settings.
QByteArray encodeSettingsRecord(const Settings& s);

// Takes the settings of a record into s. A record shorter than 824 bytes, or whose port field
// is 0, holds no settings: false, and s is left as it was. A language index outside 0 to 3 is
// taken as 0.
bool decodeSettingsRecord(const QByteArray& record, Settings& s);

// Writes the current settings as the first 824 bytes of the file, keeping any bytes beyond;
// a failure raises vb::Error.
void SaveSettings();

} // namespace core

namespace A_Main {
// Reads the settings record into the program-wide settings; a missing, unreadable or short
// file leaves every setting at its start value.
void LoadSettings();
} // namespace A_Main
