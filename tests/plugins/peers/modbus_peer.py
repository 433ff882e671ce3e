#!/usr/bin/python3
"""A Modbus server peer for the plug-in tests, built on pymodbus framers.

It answers requests over TCP, UDP or an inherited serial (pty master) file
descriptor with the socket (MBAP), RTU or ASCII framer. The first line on
stdout names where it listens ("PORT <n>" or "READY"). Commands on stdin, one a line:
  silent | answer            stop or resume answering (requests are read and dropped)
  fault <kind>               answer wrongly from now on: none, late (each reply goes
                             out when the next request arrives), unit (another unit),
                             function (another function code), short (one register or
                             byte of bits less), long (one more)
  get <table> <address>      print the value (tables co, di, ir, hr)
  set <table> <address> <v>  store a value
  quit
"""
import argparse
import os
import selectors
import socket
import sys
import tty

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.factory import ServerDecoder
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.framer.socket_framer import ModbusSocketFramer

FRAMERS = {"socket": ModbusSocketFramer, "rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}
TABLE_CODES = {"co": 1, "di": 2, "hr": 3, "ir": 4}
FAULTS = ("none", "late", "unit", "function", "short", "long")
# The read function a foreign-function reply carries instead.
OTHER_READ = {1: 2, 2: 1, 3: 4, 4: 3}


def spoil(response, fault):
    """Changes a well-formed response as the fault says; the framer still
    frames it correctly (length, checksum)."""
    if fault == "unit":
        response.unit_id = (response.unit_id + 1) % 256
    elif fault == "function":
        response.function_code = OTHER_READ.get(response.function_code, response.function_code)
    elif fault in ("short", "long"):
        if hasattr(response, "registers"):
            response.registers = (response.registers[:-1] if fault == "short"
                                  else response.registers + [0x7777])
        elif hasattr(response, "bits"):
            response.bits = response.bits[:-8] if fault == "short" else response.bits + [True] * 8
BLOCK_SIZE = 2000


class Peer:
    def __init__(self, framer_name):
        self.framer_class = FRAMERS[framer_name]
        self.store = ModbusSlaveContext(
            co=ModbusSequentialDataBlock(0, [0] * BLOCK_SIZE),
            di=ModbusSequentialDataBlock(0, [0] * BLOCK_SIZE),
            hr=ModbusSequentialDataBlock(0, [0] * BLOCK_SIZE),
            ir=ModbusSequentialDataBlock(0, [0] * BLOCK_SIZE),
            zero_mode=True)
        self.context = ModbusServerContext(slaves=self.store, single=True)
        self.answering = True
        self.fault = "none"
        self.held = []  # late: the replies that go out with the next request

    def new_framer(self):
        return self.framer_class(ServerDecoder(), client=None)

    def answer(self, framer, data, send):
        """Feeds received bytes to the framer and sends a reply per request."""
        replies = []

        def execute(request):
            response = request.execute(self.store)
            response.transaction_id = request.transaction_id
            response.unit_id = request.unit_id
            spoil(response, self.fault)
            replies.append(framer.buildPacket(response))

        try:
            framer.processIncomingPacket(data, execute, unit=0, single=True)
        except Exception:  # a frame the framer cannot take is dropped
            framer.resetFrame()
        if self.fault == "late" and replies:
            replies, self.held = self.held, replies
        if self.answering:
            for packet in replies:
                send(packet)

    def command(self, line):
        words = line.split()
        if not words:
            return True
        if words[0] == "quit":
            return False
        if words[0] == "silent":
            self.answering = False
            print("OK", flush=True)
        elif words[0] == "answer":
            self.answering = True
            print("OK", flush=True)
        elif words[0] == "fault" and len(words) == 2 and words[1] in FAULTS:
            self.fault = words[1]
            self.held = []
            print("OK", flush=True)
        elif words[0] == "get" and len(words) == 3:
            value = self.store.getValues(TABLE_CODES[words[1]], int(words[2]), 1)[0]
            print(int(value), flush=True)
        elif words[0] == "set" and len(words) == 4:
            self.store.setValues(TABLE_CODES[words[1]], int(words[2]), [int(words[3])])
            print("OK", flush=True)
        else:
            print("ERROR", flush=True)
        return True


def serve(peer, args):
    sel = selectors.DefaultSelector()
    sel.register(sys.stdin, selectors.EVENT_READ, "stdin")
    framers = {}

    if args.transport == "tcp":
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", args.port))
        listener.listen(4)
        sel.register(listener, selectors.EVENT_READ, "listen")
        print("PORT %d" % listener.getsockname()[1], flush=True)
    elif args.transport == "udp":
        datagrams = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        datagrams.bind(("127.0.0.1", args.port))
        sel.register(datagrams, selectors.EVENT_READ, "udp")
        print("PORT %d" % datagrams.getsockname()[1], flush=True)
    else:
        tty.setraw(args.fd)
        sel.register(args.fd, selectors.EVENT_READ, "serial")
        framers[args.fd] = peer.new_framer()
        print("READY", flush=True)

    while True:
        for key, _ in sel.select():
            kind = key.data
            if kind == "stdin":
                line = sys.stdin.readline()
                if not line or not peer.command(line):
                    return
            elif kind == "listen":
                conn, _ = key.fileobj.accept()
                framers[conn] = peer.new_framer()
                sel.register(conn, selectors.EVENT_READ, "conn")
            elif kind == "conn":
                conn = key.fileobj
                try:
                    data = conn.recv(1024)
                except OSError:
                    data = b""
                if not data:
                    sel.unregister(conn)
                    del framers[conn]
                    conn.close()
                    continue
                peer.answer(framers[conn], data,
                            lambda packet: conn.sendall(packet))
            elif kind == "udp":
                data, sender = key.fileobj.recvfrom(2048)
                # Each datagram is framed on its own.
                peer.answer(peer.new_framer(), data,
                            lambda packet: key.fileobj.sendto(packet, sender))
            else:
                try:
                    data = os.read(args.fd, 1024)
                except OSError:
                    data = b""
                if data:
                    peer.answer(framers[args.fd], data,
                                lambda packet: os.write(args.fd, packet))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transport", choices=["tcp", "udp", "serial"], required=True)
    parser.add_argument("--framer", choices=sorted(FRAMERS), required=True)
    parser.add_argument("--port", type=int, default=0, help="TCP or UDP port, 0 for any")
    parser.add_argument("--fd", type=int, default=-1, help="serial: inherited pty master")
    args = parser.parse_args()
    if args.transport == "serial" and args.fd < 0:
        parser.error("--fd is needed for a serial peer")
    serve(Peer(args.framer), args)


if __name__ == "__main__":
    main()
