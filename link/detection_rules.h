#pragma once
// What the device detection decides without a port or a window: the slave address taken from
// the main window's address list, the speeds it tries, what register 0 says the controller
// runs, the program name read back from the controller, and the model catalogue rows of the
// identifier found.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace plclink {

// The controller registers the detection uses.
namespace ControllerRegisterMap {
inline constexpr int16_t DeviceIdRegister = 0;
inline constexpr int16_t FirmwareVersionRegister = 1;
inline constexpr int16_t SerialProtocolRegisters = 2; // 2, 3, 4: SER1 to SER3
inline constexpr int16_t DeviceInfoRegister = 5;
inline constexpr int16_t BootVersionRegister = 6;
inline constexpr int16_t CableTypeRegister = 8;
inline constexpr int16_t SlaveSelectRegister = 9;
inline constexpr int16_t NameReadRegister = 11;
inline constexpr int16_t ResponseDelayRegister = 12;
inline constexpr int16_t ExpansionRegister = 15;
inline constexpr int16_t ProgramNameRegisters = int16_t(0x8010); // 40 registers
} // namespace ControllerRegisterMap

// The speed list of the scan, in the order tried.
extern const std::array<QString, 7> kDetectionSpeeds;

// The settings used when nothing better is known: the panels' speed for an MT560 or MT640
// project, else the controllers'.
QString detectionFallbackSettings(const QString& plcType);

// The address list's text read as the detection reads it (vb::UsersWholeNumber). `shown` is the text
// written back to the list when the number was out of 1..254 (nullopt: the list keeps its text);
// `slave` is the address the detection talks to. In multi-controller mode a text that is no
// whole number is `refused`: the detection talks to no controller. With a single controller the
// hidden list's text only decides what it shows.
struct DetectionAddress {
    int16_t listNumber = 1;
    std::optional<QString> shown;
    int16_t slave = 255;
    bool refused = false;
};
DetectionAddress detectionAddress(const QString& listText, bool multiPlcMode);

// Register 0: 0 or bit 15 set is the boot software; its identifier then is the other bits, 2
// for 0.
bool runsBootSoftware(int16_t deviceIdRegister);
int16_t bootSoftwareId(int16_t deviceIdRegister);
// The model register 0 names, whichever program runs.
int16_t modelOfIdentifier(int16_t deviceIdRegister);

// Words of the program-name registers (two characters each, high byte first) into the name
// the project tree shows: marker dropped, blanks trimmed, the checksum digits as
// " [ChkSum: 1A2B]".
inline constexpr int kProgramNameWords = 40;
QString programNameFromWords(const std::array<int16_t, kProgramNameWords>& words);

// The texts of an identifier the catalogue does not know.
QString unknownModelName(int16_t id);
QString unknownModelDescription(int16_t id);

// A catalogue row (PLC_Supportati) of an identifier; ports 0..2 are SER1..SER3.
struct CatalogueEntry {
    QString folder;      // NomeDIRPlc
    QString description; // DescrizionePLC
    std::array<QString, 3> protocolTables;
    std::array<QString, 3> portLabels;
};

// The first row whose IDPLC is id; nullopt when there is none. A catalogue that cannot be read
// counts as one without the row: the error goes to the log.
std::optional<CatalogueEntry> catalogueEntryOf(int16_t id);

// For each port, TipoProtocollo of the first row of the entry's protocol table whose Indice is
// the port's index; "" when the table or the row is missing (an unreadable catalogue is
// logged).
std::array<QString, 3> portProtocolsOf(const CatalogueEntry& entry, const std::array<int16_t, 3>& indexes);

} // namespace plclink
