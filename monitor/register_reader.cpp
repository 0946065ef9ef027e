/*
 * Forwards every RegisterReader call unchanged to the referenced SMRX master, so reads, the port's
 * open state and the abort flag are all the master's own.
 */
#include "monitor/register_reader.h"

#include "platform/smrx/smrx.h"

namespace monitor {

int16_t SmrxReader::ReadInputRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data)
{
    return master_.ReadInputRegisters(slave, first, count, data);
}

bool SmrxReader::PortOpen() const
{
    return master_.PortOpen();
}

void SmrxReader::setPortOpen(bool open)
{
    master_.setPortOpen(open);
}

comm::AbortFlag SmrxReader::abortFlag() const
{
    return master_.abortFlag();
}

} // namespace monitor
