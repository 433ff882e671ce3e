"""A Modbus server for driver tests, on 127.0.0.1.

Usage: modbus_peer.py --transport tcp|udp --framer socket|rtu|ascii [--port N]
                      [--unit U] [--silent]

Prints "PORT <n>" once it listens, then serves until its standard input
closes (so it never outlives the test that started it). Every area holds
1000 entries counted from 0; holding and input register n start as n, coils
and discrete inputs as n % 2. With --silent it receives but never answers.
"""
import argparse
import asyncio
import logging
import os
import sys
import threading

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.framer.socket_framer import ModbusSocketFramer
from pymodbus.server import StartAsyncTcpServer, StartAsyncUdpServer

FRAMERS = {"socket": ModbusSocketFramer, "rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}
SIZE = 1000


def make_context(unit):
    slave = ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, [n % 2 for n in range(SIZE)]),
        co=ModbusSequentialDataBlock(0, [n % 2 for n in range(SIZE)]),
        hr=ModbusSequentialDataBlock(0, list(range(SIZE))),
        ir=ModbusSequentialDataBlock(0, list(range(SIZE))),
        zero_mode=True,
    )
    return ModbusServerContext(slaves={unit: slave}, single=False)


def exit_when_stdin_closes():
    sys.stdin.buffer.read()
    os._exit(0)


async def serve(args):
    start = StartAsyncTcpServer if args.transport == "tcp" else StartAsyncUdpServer
    kwargs = {"allow_reuse_address": True} if args.transport == "tcp" else {}
    server = await start(context=make_context(args.unit), address=("127.0.0.1", args.port),
                         framer=FRAMERS[args.framer], defer_start=True, **kwargs)
    if args.silent:
        server.decoder.decode = lambda _message: None
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    if args.transport == "tcp":
        port = server.server.sockets[0].getsockname()[1]
    else:
        port = server.protocol.get_extra_info("sockname")[1]
    print(f"PORT {port}", flush=True)
    await task


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transport", choices=["tcp", "udp"], required=True)
    parser.add_argument("--framer", choices=sorted(FRAMERS), required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    logging.disable(logging.CRITICAL)
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
