"""The install script and the commands that call it: each argument installs its
own set (run: building and running; test: that and what the tests need), an
unknown or missing argument installs nothing, and the README's two commands and
the CI script name their set. apt-get, dpkg-query and the locale tools are
stand-ins that record their calls, so nothing is installed.

usage: install_script_test.py <source folder>"""
import os
import re
import stat
import subprocess
import sys
import tempfile

SOURCE = sys.argv[1]
SCRIPT = os.path.join(SOURCE, "scripts", "install-deps.sh")

RUN_NEEDS = {"cmake", "libwxgtk3.2-dev", "libmozjs-102-dev", "iproute2", "xdg-utils", "dbus-x11", "mbpoll", "curl"}
TEST_ONLY = {"chromium", "chromium-driver", "clang", "libgtest-dev", "libgmock-dev", "xvfb", "fonts-wqy-microhei",
             "python3-selenium", "libmodbus-dev", "imagemagick"}


def stand_ins(folder, log):
    """Commands that record their arguments; dpkg-query finds nothing installed."""
    for name, body in (("apt-get", f'echo "apt-get $*" >> {log}'),
                       ("dpkg-query", "exit 1"),
                       ("locale", "exit 0"),
                       ("localedef", f'echo "localedef $*" >> {log}')):
        path = os.path.join(folder, name)
        with open(path, "w") as out:
            out.write(f"#!/bin/sh\n{body}\n")
        os.chmod(path, stat.S_IRWXU)


def run_script(arguments):
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "calls.log")
        open(log, "w").close()
        stand_ins(folder, log)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["sh", SCRIPT] + arguments, capture_output=True, text=True, env=env, timeout=60)
        with open(log) as calls:
            lines = calls.read().splitlines()
    installed = set()
    for line in lines:
        if line.startswith("apt-get install"):
            installed |= {word for word in line.split()[2:] if not word.startswith("-")}
    return done, installed, lines


def main():
    failures = []
    done, run_set, calls = run_script(["run"])
    if done.returncode != 0 or not RUN_NEEDS <= run_set or run_set & TEST_ONLY:
        failures.append(f"run: exit {done.returncode}, missing {RUN_NEEDS - run_set}, "
                        f"test-only {run_set & TEST_ONLY}\n{done.stderr}")
    if any(call.startswith("localedef") for call in calls):
        failures.append("run made the test locale")
    done, test_set, calls = run_script(["test"])
    if done.returncode != 0 or not (run_set | TEST_ONLY) <= test_set:
        failures.append(f"test: exit {done.returncode}, missing {(run_set | TEST_ONLY) - test_set}\n{done.stderr}")
    if not any(call.startswith("localedef") for call in calls):
        failures.append("test did not make the de_DE locale")
    for arguments in ([], ["all"]):
        done, installed, calls = run_script(arguments)
        if done.returncode != 2 or calls or "usage:" not in done.stderr:
            failures.append(f"{arguments}: exit {done.returncode}, calls {calls}, stderr {done.stderr!r}")

    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
        blocks = re.findall(r"```sh\n(.*?)```", readme.read(), re.S)
    with open(os.path.join(SOURCE, ".ci", "run"), encoding="utf-8") as ci:
        ci_text = ci.read()
    for what, text, argument in (("the README's run command", blocks[0], "run"),
                                 ("the README's test command", blocks[1], "test"),
                                 ("the CI script", ci_text, "test")):
        if f"sh scripts/install-deps.sh {argument} &&" not in text:
            failures.append(f"{what} does not install the {argument} set:\n{text}")
    if failures:
        sys.exit("\n\n".join(failures))


main()
