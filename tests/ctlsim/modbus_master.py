#!/usr/bin/env python3
"""An independent Modbus RTU master against the controller simulator.

Usage: modbus_master.py DEVICE SLAVE IDENTIFIER

Reads and writes the controller at slave 255 and at its own address, and expects exceptions
for requests outside the register map. Prints one line per check; exits 0 when all passed.
"""
import logging
import sys

from pymodbus.client import ModbusSerialClient
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.pdu import ExceptionResponse

logging.basicConfig(level=logging.CRITICAL)

device, own, identifier = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# Whole seconds: the library truncates the time-out to an integer.
client = ModbusSerialClient(port=device, framer=ModbusRtuFramer, baudrate=19200, bytesize=8,
                            parity="N", stopbits=1, timeout=1, retries=0)
if not client.connect():
    print(f"cannot open {device}")
    sys.exit(2)

failures = 0


def check(what, ok):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def values(reply):
    return None if reply is None or reply.isError() else list(reply.registers)


def exception_code(reply):
    return reply.exception_code if isinstance(reply, ExceptionResponse) else None


def call(fn, *args, **kwargs):
    try:
        return fn(*args, **kwargs)
    except Exception as error:  # a time-out or a broken frame is a failed check, not a crash
        print(f"     {fn.__name__}: {error}")
        return None


check("identifier at slave 255", values(call(client.read_holding_registers, 0, 1, slave=255)) == [identifier])
check("identifier at its own address", values(call(client.read_holding_registers, 0, 1, slave=own)) == [identifier])

reply = call(client.write_register, 1500, 77, slave=own)
check("single write at its own address", reply is not None and not reply.isError())
check("read back at slave 255", values(call(client.read_holding_registers, 1500, 1, slave=255)) == [77])

reply = call(client.write_registers, 1600, [1, 2, 65535], slave=255)
check("block write at slave 255", reply is not None and not reply.isError())
check("read back at its own address", values(call(client.read_holding_registers, 1600, 3, slave=own)) == [1, 2, 65535])
check("input registers read the same", values(call(client.read_input_registers, 1600, 3, slave=own)) == [1, 2, 65535])

check("read past the last register: exception 2",
      exception_code(call(client.read_holding_registers, 65535, 2, slave=255)) == 2)
check("126 registers at once: exception 3",
      exception_code(call(client.read_holding_registers, 0, 126, slave=own)) == 3)
check("block write past the last register: exception 2",
      exception_code(call(client.write_registers, 65535, [1, 2], slave=255)) == 2)
check("an unknown function: exception 1",
      exception_code(call(client.read_coils, 0, 8, slave=255)) == 1)

reply = call(client.read_holding_registers, 0, 1, slave=own % 254 + 1)
check("another address stays unanswered", reply is None or reply.isError() and exception_code(reply) is None)

client.close()
print(f"{failures} failed")
sys.exit(1 if failures else 0)
