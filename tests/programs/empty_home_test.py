"""Runs test programs in shuffled order, as one process each and outside their
usual runner, with HOME pointing at an empty folder and no XDG_CONFIG_HOME:
every test passes, and the folder stays empty (no test, and no window that
outlives its test, writes to the user's profile).

usage: empty_home_test.py <lsan suppressions> <desktop test runner> <test program>..."""
import os
import subprocess
import sys
import tempfile

SUPPRESSIONS, RUNNER, PROGRAMS = sys.argv[1], sys.argv[2], sys.argv[3:]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, LSAN_OPTIONS=f"suppressions={SUPPRESSIONS}")
        for program in PROGRAMS:
            done = subprocess.run(["sh", RUNNER, program, "--gtest_shuffle", "--gtest_brief=1"], env=env,
                                  capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                failures.append(f"{os.path.basename(program)} (seed in its output) failed:\n{done.stdout}{done.stderr}")
        left = [os.path.relpath(os.path.join(folder, name), home)
                for folder, folders, names in os.walk(home) for name in names + folders]
        if left:
            failures.append("the tests wrote under HOME: " + ", ".join(sorted(left)))
    if failures:
        sys.exit("\n\n".join(failures))


main()
