/*
 * SmrxLink passes each call unchanged to an SMRX master it refers to but does not own. Result
 * codes and port state come straight from that master. raiseHandshakeLines is not overridden, so
 * it keeps the base's empty body.
 */
#include "testtools/frame/registerlink.h"

#include "platform/smrx/smrx.h"

namespace testtools {

void SmrxLink::setCommPort(int16_t port)
{
    master_.setCommPort(port);
}

void SmrxLink::setSettings(const QString& settings)
{
    master_.setSettings(settings);
}

void SmrxLink::setReplyTimeout(int32_t ms)
{
    master_.setReplyTimeout(ms);
}

bool SmrxLink::PortOpen() const
{
    return master_.PortOpen();
}

void SmrxLink::setPortOpen(bool open)
{
    master_.setPortOpen(open);
}

int16_t SmrxLink::LastError() const
{
    return master_.LastError();
}

int16_t SmrxLink::ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data)
{
    return master_.ReadRegisters(slave, first, count, data);
}

int16_t SmrxLink::WriteRegister(int16_t slave, int16_t reg, int16_t value)
{
    return master_.WriteRegister(slave, reg, value);
}

int16_t SmrxLink::WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data)
{
    return master_.WriteRegisters(slave, first, count, data);
}

void SmrxLink::setHoldsInput(bool hold)
{
    master_.setHoldsInput(hold);
}

void SmrxLink::abandonRequests()
{
    // abandonRequests and resumeRequests set and clear the same abort flag of the master, so
    // requests stay abandoned until a resume.
    master_.abortFlag().set();
}

void SmrxLink::resumeRequests()
{
    master_.abortFlag().clear();
}

} // namespace testtools
