#pragma once
// The monitor's link to the controller as its reads use it: the monitor's own Modbus master
// (SmrxReader over SMRXDebug), or a scripted one in tests.
#include "platform/comm/portwait.h"

#include <cstdint>

namespace smrx {
class SMRX;
}

namespace monitor {

class RegisterReader {
public:
    virtual ~RegisterReader() = default;
    // Function 4: count registers from first into data[0 .. count-1]; 0 = done, else the
    // master's result code (smrx/rtu.h).
    virtual int16_t ReadInputRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) = 0;
    virtual bool PortOpen() const = 0;
    virtual void setPortOpen(bool open) = 0;
    // Set while monitoring ends: the read in flight and every later one return 29 at once.
    virtual comm::AbortFlag abortFlag() const = 0;
};

class SmrxReader : public RegisterReader {
public:
    explicit SmrxReader(smrx::SMRX& master)
        : master_(master)
    {
    }
    int16_t ReadInputRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) override;
    bool PortOpen() const override;
    void setPortOpen(bool open) override;
    comm::AbortFlag abortFlag() const override;

private:
    smrx::SMRX& master_;
};

} // namespace monitor
