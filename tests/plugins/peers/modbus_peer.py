#!/usr/bin/python3
"""A Modbus server peer for the plug-in tests, built on pymodbus framers.

It answers requests over TCP, UDP or an inherited serial (pty master) file
descriptor with the socket (MBAP), RTU or ASCII framer. The first line on
stdout names where it listens ("PORT <n>" or "READY"). Commands on stdin, one a line:
  silent | answer            stop or resume answering (requests are read and dropped)
  fault <kind>               answer wrongly from now on: none, late (each reply goes
                             out when the next request arrives; the first request
                             gets a stray byte, so the device is seen answering),
                             unit (as unit 255),
                             unit0 (as unit 0),
                             function (another function code), short (one register or
                             byte of bits less), long (one more)
  delay <unit> <ms>          answer the requests for that unit <ms> later (0: at once)
  hangup on|off              TCP: close the connection after each reply
  close                      stop listening: the network socket and every connection
                             close, so connections are refused
  open                       listen again on the same port
  get <table> <address>      print the value (tables co, di, ir, hr)
  set <table> <address> <v>  store a value
  quit
"""
import argparse
import os
import selectors
import socket
import sys
import time
import tty

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.factory import ServerDecoder
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.framer.socket_framer import ModbusSocketFramer

FRAMERS = {"socket": ModbusSocketFramer, "rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}
TABLE_CODES = {"co": 1, "di": 2, "hr": 3, "ir": 4}
FAULTS = ("none", "late", "unit", "unit0", "function", "short", "long")
# What a late peer sends for the first request.
STRAY_BYTE = b"\x00"
# The read function a foreign-function reply carries instead.
OTHER_READ = {1: 2, 2: 1, 3: 4, 4: 3}


def spoil(response, fault):
    """Changes a well-formed response as the fault says; the framer still
    frames it correctly (length, checksum)."""
    if fault == "unit":
        response.unit_id = 255
    elif fault == "unit0":
        response.unit_id = 0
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
        self.delays = {}  # unit -> seconds its replies wait
        self.due = []  # (time, send, packet) of delayed replies
        self.hang_up = False  # close a TCP connection after each reply

    def new_framer(self):
        return self.framer_class(ServerDecoder(), client=None)

    def answer(self, framer, data, send, close=None):
        """Feeds received bytes to the framer and sends a reply per request;
        with hang_up, `close` ends the connection after the replies."""
        replies = []

        def execute(request):
            response = request.execute(self.store)
            response.transaction_id = request.transaction_id
            response.unit_id = request.unit_id
            spoil(response, self.fault)
            delay = self.delays.get(request.unit_id, 0)
            if delay and self.answering:
                self.due.append((time.monotonic() + delay, send, framer.buildPacket(response)))
            else:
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
            if replies and self.hang_up and close:
                close()

    def send_due(self):
        """Sends the delayed replies whose time has come; gives the seconds
        until the next one, or None."""
        now = time.monotonic()
        for entry in [entry for entry in self.due if entry[0] <= now]:
            self.due.remove(entry)
            try:
                entry[1](entry[2])
            except OSError:  # the connection went away meanwhile
                pass
        return max(0.0, min(entry[0] for entry in self.due) - now) if self.due else None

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
            self.held = [STRAY_BYTE] if self.fault == "late" else []
            print("OK", flush=True)
        elif words[0] == "hangup" and len(words) == 2 and words[1] in ("on", "off"):
            self.hang_up = words[1] == "on"
            print("OK", flush=True)
        elif words[0] == "delay" and len(words) == 3:
            self.delays[int(words[1])] = int(words[2]) / 1000.0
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


def open_socket(sel, transport, port):
    """Listens (TCP) or binds (UDP) on the port; gives the socket."""
    if transport == "tcp":
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        sock.listen(4)
        sel.register(sock, selectors.EVENT_READ, "listen")
    else:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        sel.register(sock, selectors.EVENT_READ, "udp")
    return sock


def close_sockets(sel, framers):
    """Closes the network socket and every connection."""
    for key in list(sel.get_map().values()):
        if key.data in ("listen", "udp", "conn"):
            sel.unregister(key.fileobj)
            framers.pop(key.fileobj, None)
            key.fileobj.close()


def serve(peer, args):
    sel = selectors.DefaultSelector()
    sel.register(sys.stdin, selectors.EVENT_READ, "stdin")
    framers = {}

    if args.transport in ("tcp", "udp"):
        sock = open_socket(sel, args.transport, args.port)
        port = sock.getsockname()[1]
        print("PORT %d" % port, flush=True)
    else:
        tty.setraw(args.fd)
        sel.register(args.fd, selectors.EVENT_READ, "serial")
        framers[args.fd] = peer.new_framer()
        print("READY", flush=True)

    while True:
        for key, _ in sel.select(peer.send_due()):
            kind = key.data
            if kind == "stdin":
                line = sys.stdin.readline()
                words = line.split()
                if words == ["close"] and args.transport in ("tcp", "udp"):
                    close_sockets(sel, framers)
                    print("OK", flush=True)
                    break  # the other events of this select may name closed sockets
                elif words == ["open"] and args.transport in ("tcp", "udp"):
                    open_socket(sel, args.transport, port)
                    print("OK", flush=True)
                elif not line or not peer.command(line):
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
                def hang_up(conn=conn):
                    sel.unregister(conn)
                    del framers[conn]
                    conn.close()

                if not data:
                    hang_up()
                    continue
                peer.answer(framers[conn], data,
                            lambda packet, conn=conn: conn.sendall(packet), hang_up)
            elif kind == "udp":
                sock = key.fileobj
                data, sender = sock.recvfrom(2048)
                # Each datagram is framed on its own.
                peer.answer(peer.new_framer(), data,
                            lambda packet, sock=sock, sender=sender: sock.sendto(packet, sender))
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
