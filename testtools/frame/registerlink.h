#pragma once
// The test programs' link to the controller as Module1 and the monitor window use it: the port
// settings, opening and closing, and the three register requests. SmrxLink drives the program's
// Modbus master; tests install a scripted link.
#include <QString>
#include <cstdint>

namespace smrx {
class SMRX;
}

namespace testtools {

class RegisterLink {
public:
    virtual ~RegisterLink() = default;

    virtual void setCommPort(int16_t port) = 0;
    virtual void setSettings(const QString& settings) = 0;
    virtual void setReplyTimeout(int32_t ms) = 0;
    virtual bool PortOpen() const = 0;
    virtual void setPortOpen(bool open) = 0;
    // Status of the last opening: 0 ready, 21 missing or in use.
    virtual int16_t LastError() const = 0;

    // Function 3 and functions 6 and 16; 0 = done, else the master's result code.
    virtual int16_t ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) = 0;
    virtual int16_t WriteRegister(int16_t slave, int16_t reg, int16_t value) = 0;
    virtual int16_t WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data) = 0;

    // DTR and RTS on at the next opening, as the calibration opens the port (a master that has
    // no such lines ignores it).
    virtual void raiseHandshakeLines() {}

    // Whether the user's input waits for the end of each request (true) or runs inside its wait,
    // where a Leave button or the window's close can end it. A master that never holds input
    // ignores it.
    virtual void setHoldsInput(bool) {}
    // Ends the wait in flight within a slice and fails every request at once, unsent, until
    // resumeRequests(). A master that the window's own leaving already stops ignores both.
    virtual void abandonRequests() {}
    virtual void resumeRequests() {}
};

class SmrxLink : public RegisterLink {
public:
    explicit SmrxLink(smrx::SMRX& master)
        : master_(master)
    {
    }
    void setCommPort(int16_t port) override;
    void setSettings(const QString& settings) override;
    void setReplyTimeout(int32_t ms) override;
    bool PortOpen() const override;
    void setPortOpen(bool open) override;
    int16_t LastError() const override;
    int16_t ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) override;
    int16_t WriteRegister(int16_t slave, int16_t reg, int16_t value) override;
    int16_t WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data) override;
    void setHoldsInput(bool hold) override;
    void abandonRequests() override;
    void resumeRequests() override;

private:
    smrx::SMRX& master_;
};

} // namespace testtools
