"""Runs VelmoraRunTime and Velmora with help, version and unknown options: each
answers on the right stream with the right exit code and ends at once. The
programs get a private profile whose project takes free ports, so a program
that started serving instead would touch nothing and be caught by the time-out."""
import os
import signal
import socket
import subprocess
import sys
import tempfile

BIN = sys.argv[1]
RUNTIME = os.path.join(BIN, "VelmoraRunTime")
TOOL = os.path.join(BIN, "Velmora")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def private_profile(folder):
    project = os.path.join(folder, "project.zvp")
    with open(project, "w") as out:
        out.write(f'<KVZ Version="1" Port="{free_port()}" WhichPort="2"><Vars/><JSs/></KVZ>')
    os.makedirs(os.path.join(folder, "Velmora-Tessaly"))
    with open(os.path.join(folder, "Velmora-Tessaly", "Velmora.ini"), "w") as out:
        out.write(f"[Recent File List]\nFile1={project}\n")
    os.makedirs(os.path.join(folder, "VelmoraRunTime"))
    with open(os.path.join(folder, "VelmoraRunTime", "VelmoraRunTime.ini"), "w") as out:
        out.write(f"[WebServer]\nPort={free_port()}\n")


def run(program, arguments, folder):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(XDG_CONFIG_HOME=folder, HOME=folder)
    child = subprocess.Popen([program] + arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=env, cwd=folder, start_new_session=True)
    try:
        out, err = child.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        out, err = child.communicate()
        return None, out, err
    return child.returncode, out, err


def main():
    usage = {RUNTIME: "usage: VelmoraRunTime", TOOL: "usage: Velmora [project.zvp]"}
    cases = [
        (RUNTIME, ["--help"], 0, "out"),
        (RUNTIME, ["-h"], 0, "out"),
        (RUNTIME, ["--headless", "--help"], 0, "out"),
        (RUNTIME, ["--bogus"], 2, "err"),
        (RUNTIME, ["--headless", "project.zvp"], 2, "err"),
        (TOOL, ["--help"], 0, "out"),
        (TOOL, ["-h"], 0, "out"),
        (TOOL, ["--bogus"], 2, "err"),
        (TOOL, ["project.zvp", "--bogus"], 2, "err"),
    ]
    failures = []
    for program, arguments, code, stream in cases:
        with tempfile.TemporaryDirectory() as folder:
            private_profile(folder)
            got, out, err = run(program, arguments, folder)
        what = f"{os.path.basename(program)} {' '.join(arguments)}"
        answer, other = (out, err) if stream == "out" else (err, out)
        if got != code:
            failures.append(f"{what}: exit {got}, not {code}\nstdout: {out}\nstderr: {err}")
        elif usage[program] not in answer or usage[program] in other:
            failures.append(f"{what}: the usage belongs on std{stream} only\nstdout: {out}\nstderr: {err}")
    for program, name in ((RUNTIME, "VelmoraRunTime"), (TOOL, "Velmora")):
        with tempfile.TemporaryDirectory() as folder:
            private_profile(folder)
            got, out, err = run(program, ["--version"], folder)
        if got != 0 or not out.startswith(f"{name} 1.0 (build "):
            failures.append(f"{name} --version: exit {got}\nstdout: {out}\nstderr: {err}")
    if failures:
        sys.exit("\n\n".join(failures))


main()
