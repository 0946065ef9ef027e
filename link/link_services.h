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
    // A detection that found a controller at SlAdd: set by the detection alone, with the port,
    // the serial mode and the list's text it asked for. AnsweredIdPlc: the model that answered
    // there last, the detection's or that of a later request's identifier read.
    bool Held = false;
    int16_t HeldPort = 0;
    bool HeldMultiPlcMode = false;
    QString HeldAddressText;
    int16_t AnsweredIdPlc = 0;
    // The last detection could not open the port (another program holds it): it found nothing
    // and changed nothing above.
    bool PortUnavailable = false;
};

DetectionResult& detection();

// The one gate of every request to a controller. A controller is held while the port, the
// serial mode and the address the list shows are those its detection asked at, and the
// identifier that answered there is the project's model: its slave, else nothing. The requests'
// own readers and writers (FormLeggiDatiPLC::ReadWordmbs, WriteWordModBus, the master) check
// nothing themselves: every caller takes its slave from here and asks nothing when it is empty.
std::optional<int16_t> heldSlave();
// The same port, mode and address answered with another model than the project's: nothing is
// held, and the callers say so (303, or 391) rather than that nothing was detected.
bool otherModelAddressed();
// Anything that changes the address, or a detection that could not ask there: no controller
// is held until a detection answers again. What the detection found stays for the tree.
void releaseHeldController();
// The detection answered at SlAdd, at the address the list shows now.
void holdDetectedController();
// Every identifier read (register 0) of a request is recorded here as the model that answered at
// the held address: another model than the project's leaves nothing held there any more. True
// when it is the project's model.
bool recordIdentifierRead(int16_t deviceIdRegister);

// The polls that run on their own (the data tables, the monitor) read the identifier again on
// their first poll and then on every n-th, so that a controller exchanged under them is seen.
class IdentifierWatch {
public:
    explicit IdentifierWatch(int every)
        : every_(every)
    {
    }
    // Counts a poll: true when this one reads the identifier.
    bool due();
    void restart() { count_ = 0; }

private:
    int every_;
    int count_ = 0;
};

} // namespace plclink
