#pragma once
// What the main window and the project tree ask of the controller link, and what the last
// detection of the connected controller found. The link answers with its own implementation;
// tests install fakes.
#include <QString>
#include <array>
#include <cstdint>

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
    // The Modbus slave address the data tables and the monitor talk to; 255 (single-controller
    // mode) until a detection has settled it.
    int16_t SlAdd = 255;
    // The detected controller's identifier differs from the project's (set by the project tree).
    bool ModelMismatch = false;
    // The last detection could not open the port (another program holds it): it found nothing
    // and changed nothing above.
    bool PortUnavailable = false;
};

DetectionResult& detection();

// The data-table window as a whole, for the monitor, which locks it while it runs: false when
// the window is not loaded.
bool dataTablesEnabled();
void setDataTablesEnabled(bool enabled); // nothing when the window is not loaded

} // namespace plclink
