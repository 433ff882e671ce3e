"""Runs scripts/run-demo.sh with the ports taken from the environment and checks
that the demo serves on them: the log names them and a master reads the counter;
with the web port taken, the script prints the port the runtime serves instead.
The demo keeps to the databases of its own profile: those beside the programs,
which the user's own gateway uses, stay as they were."""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile

from demo_wait import wait_for

SOURCE, BUILD = sys.argv[1], sys.argv[2]


def free_ports(count):
    """Ports free a moment ago; all probes stay bound until the last, so they differ."""
    probes = [socket.socket() for _ in range(count)]
    try:
        for probe in probes:
            probe.bind(("127.0.0.1", 0))
        return [probe.getsockname()[1] for probe in probes]
    finally:
        for probe in probes:
            probe.close()


def counter(port):
    done = subprocess.run(["mbpoll", "-1", "-p", str(port), "-r", "1", "127.0.0.1"], capture_output=True, text=True,
                          timeout=20)
    found = re.search(r"\[1\]:\s*(\d+)", done.stdout)
    return int(found.group(1)) if found else None


def profile_files():
    """The demo profile's files and their contents."""
    profile = os.path.join(BUILD, "demo-profile")
    found = {}
    for folder, _, names in os.walk(profile):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[path] = f.read()
    return found


def second_run_leaves_the_profile_alone(env):
    """A second run while the demo serves ends at once and writes nothing."""
    before = profile_files()
    other_modbus, other_web = free_ports(2)
    second = subprocess.run(["sh", os.path.join(SOURCE, "scripts", "run-demo.sh"), BUILD], capture_output=True,
                            text=True, timeout=30,
                            env=dict(env, VELMORA_DEMO_MODBUS_PORT=str(other_modbus),
                                     VELMORA_DEMO_WEB_PORT=str(other_web)))
    assert second.returncode == 1 and "running already" in second.stderr, second
    assert profile_files() == before, "the second run changed the running demo's profile"


def start_demo(env):
    """The run script in a session of its own, and a function that reads its output so far."""
    log = tempfile.TemporaryFile(mode="w+")
    demo = subprocess.Popen(["sh", os.path.join(SOURCE, "scripts", "run-demo.sh"), BUILD], stdout=log,
                            stderr=subprocess.STDOUT, env=env, start_new_session=True)

    def output():
        log.seek(0)
        return log.read()

    return demo, output


def taken_web_port_moves_the_printed_address():
    """With its web port taken, the demo serves the next free one, and the script prints that one."""
    modbus_port, web_port = free_ports(2)
    holder = socket.socket()
    holder.bind(("127.0.0.1", web_port))
    holder.listen(1)
    env = dict(os.environ, VELMORA_DEMO_MODBUS_PORT=str(modbus_port), VELMORA_DEMO_WEB_PORT=str(web_port))
    demo, output = start_demo(env)

    try:
        printed = wait_for(lambda: re.search(r"^Web pages: http://127\.0\.0\.1:(\d+)/ ", output(), re.M), 30)
        assert printed, f"the script printed no address:\n{output()}"
        served = int(printed.group(1))
        assert web_port < served <= web_port + 5, f"asked {web_port}, printed {served}:\n{output()}"
        assert f"port {web_port} is in use; web pages on {served}" in output(), output()
        with socket.create_connection(("127.0.0.1", served), timeout=10):
            pass
    finally:
        os.killpg(demo.pid, signal.SIGINT)
        code = demo.wait(timeout=30)
        holder.close()
    assert code == 0, f"the demo ended with {code}:\n{output()}"


def program_databases():
    """The databases beside the programs and their contents."""
    found = {}
    for name in ("Users.dat", "DataLog.db"):
        with open(os.path.join(BUILD, "bin", name), "rb") as f:
            found[name] = f.read()
    return found


def demo_databases_are_its_own(before):
    assert program_databases() == before, "the demo changed the databases beside the programs"
    folder = os.path.join(BUILD, "demo-profile", "databases")
    for name in ("Users.dat", "DataLog.db"):
        assert os.path.isfile(os.path.join(folder, name)), f"the demo has no {name} of its own in {folder}"


def main():
    databases = program_databases()
    modbus_port, web_port = free_ports(2)
    env = dict(os.environ, VELMORA_DEMO_MODBUS_PORT=str(modbus_port), VELMORA_DEMO_WEB_PORT=str(web_port))
    demo, output = start_demo(env)

    try:
        if not wait_for(lambda: f"Web Server Listening Port:{web_port}" in output(), 30):
            sys.exit("the demo did not start on the web port it was given:\n" + output())
        for expected in (f"Modbus TCP server on port {modbus_port}",
                         f"Driver 'Loopback' (netmbap), channel 'Channel_1' at 127.0.0.1:{modbus_port}"):
            assert expected in output(), f"the log names {expected!r}:\n{output()}"
        value = wait_for(lambda: counter(modbus_port), 15)
        assert value is not None and value >= 7, f"the counter on port {modbus_port}: {value}"
        second_run_leaves_the_profile_alone(env)
    finally:
        os.killpg(demo.pid, signal.SIGINT)
        code = demo.wait(timeout=30)
    assert code == 0, f"the demo ended with {code}:\n{output()}"
    assert f"Web pages: http://127.0.0.1:{web_port}/ (log in as admin)" in output(), output()
    demo_databases_are_its_own(databases)
    taken_web_port_moves_the_printed_address()

    bad = subprocess.run(["sh", os.path.join(SOURCE, "scripts", "run-demo.sh"), BUILD], capture_output=True,
                         text=True, env=dict(os.environ, VELMORA_DEMO_WEB_PORT="80a"), timeout=30)
    assert bad.returncode != 0 and "not a port number: 80a" in bad.stderr, bad
    print("the demo serves on the ports from the environment")


main()
