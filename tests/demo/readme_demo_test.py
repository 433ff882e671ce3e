"""Runs the client commands of the README's demo section exactly as printed,
against the demo that scripts/run-demo.sh starts, and checks what the README
says they print; also the start-up log lines the README promises."""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

from demo_wait import wait_for

SOURCE, BUILD = sys.argv[1], sys.argv[2]
DEMO_PORTS = (15020, 8080)


def demo_commands():
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text.split("## The demo", 1)[1].split("\n## ", 1)[0]
    return [block.strip() for block in re.findall(r"```sh\n(.*?)```", section, re.S)]


def port_free(port):
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def run(command):
    done = subprocess.run(["sh", "-c", command], capture_output=True, text=True, timeout=20)
    return " ".join(done.stdout.split())


def registers(output):
    return {int(a): int(v) for a, v in re.findall(r"\[(\d+)\]: (-?\d+)", output)}


def main():
    counter_cmd, float_cmd, curl_cmd = demo_commands()
    for port in DEMO_PORTS:
        if not port_free(port):
            sys.exit(f"port {port} is taken: the demo cannot start here")
    log = tempfile.TemporaryFile(mode="w+")
    demo = subprocess.Popen(["sh", os.path.join(SOURCE, "scripts", "run-demo.sh"), BUILD], stdout=log,
                            stderr=subprocess.STDOUT, start_new_session=True)

    def output():
        log.seek(0)
        return log.read()

    try:
        if not wait_for(lambda: "Web server listening on port 8080" in output(), 30):
            sys.exit("the demo did not start:\n" + output())

        # Counter counts up once a second; the echo trails it.
        first = wait_for(lambda: (lambda r: r if r.get(3, 0) >= 7 else None)(registers(run(counter_cmd))), 15)
        assert first and first[1] >= 7, f"counter and echo: {first}"
        time.sleep(3)
        second = registers(run(counter_cmd))
        assert 1 <= second[1] - first[1] <= 5, f"the counter should grow by about 3 in 3 s: {first} then {second}"
        assert 0 <= second[1] - second[3] <= 4, f"the echo trails the counter by a second or two: {second}"

        assert "[11]: 21.5" in run(float_cmd), "Temperature as a float, low word first"
        reply = run(curl_cmd)
        assert "ReadResponse" in reply and ">21.500000</Value>" in reply, reply

        lines = output()
        for expected in ("Project loaded: " + os.path.join(SOURCE, "examples", "demo.zvp"),
                         "Modbus TCP server on port 15020",
                         "Driver 'Loopback' (netmbap), channel 'Channel_1' at 127.0.0.1:15020",
                         "Web Server Listening Port:8080"):
            assert lines.count(expected) == 1, f"the log names {expected!r} once:\n{lines}"
    finally:
        os.killpg(demo.pid, signal.SIGINT)
        code = demo.wait(timeout=30)
    assert code == 0, f"the demo ended with {code}:\n{output()}"
    print("README demo commands give the stated values")


main()
