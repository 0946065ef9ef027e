#pragma once
// What the main window and the project tree ask of the controller link, and what the last
// detection of the connected controller found. The link answers with its own implementation;
// tests install fakes.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace plclink {

class LinkServices {
public:
    virtual ~LinkServices() = default;
    // Detects the connected controller; the result is in detection().
    virtual void detectDevice() = 0;
    // True while one of the loader windows is open (the main window's auto-save waits).
    virtual bool loaderWindowOpen() const = 0;
    // True while a detection runs: its requests yield to the event loop.
    virtual bool detectionRunning() const { return false; }
};

LinkServices& services();
void setServices(LinkServices* services); // nullptr: the link's own again

// What the last detection found ("" model: nothing held); index 0 to 2 of the port arrays is
// SER1 to SER3.
struct DetectionResult {
    QString DetectedModel;
    QString DetectedDescription;
    QString DetectedProgramName;
    bool DeviceDetected = false;
    bool DeviceInBootSoftware = false;
    bool DeviceRunsMainProgram = false;
    int16_t DeviceIdPlc = 0;
    int16_t DeviceFirmwareVersion = 0;
    int16_t DeviceRegister5 = 0;
    int16_t DeviceBootVersion = 0;
    std::array<QString, 3> DeviceProtocolSer;
    std::array<QString, 3> DevicePortLabelSer;
    // The Modbus slave address the last detection asked; 255 in single-controller mode. Requests
    // take their slave from heldSlave(), never from here.
    int16_t SlAdd = 255;
    // The detection that answered at SlAdd holds it: set by the detection alone, with the
    // list's text and the serial mode it answered for.
    bool Held = false;
    bool HeldMultiPlcMode = false;
    QString HeldAddressText;
    // The detected controller's identifier differs from the project's (set by the project tree).
    bool ModelMismatch = false;
    // The last detection could not open the port (another program holds it): it found nothing
    // and changed nothing above.
    bool PortUnavailable = false;
};

DetectionResult& detection();

// The slave of the controller every request goes to: the one a detection answered at, while
// the address list shows the text it answered for (in multi-controller mode) and the serial
// mode is the same; nothing when no controller is held.
std::optional<int16_t> heldSlave();
// Anything that changes the address, or a detection that could not ask there: no controller
// is held until a detection answers again. What the detection found stays for the tree.
void releaseHeldController();
// The detection answered at SlAdd, at the address the list shows now.
void holdDetectedController();
// The identifier register's word (register 0) is the controller that was detected.
bool isHeldModel(int16_t deviceIdRegister);

// The data-table window as a whole, for the monitor, which locks it while it runs: false when
// the window is not loaded.
bool dataTablesEnabled();
void setDataTablesEnabled(bool enabled); // nothing when the window is not loaded

} // namespace plclink
