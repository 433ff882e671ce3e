#!/bin/sh
# Installs the Debian packages one command needs. Safe to run twice.
#   run:  build the programs and run them (with the demo's client tools)
#   test: everything "run" installs, and what the tests, benchmarks and fuzzing need
set -eu

# Building the programs.
BUILD="
build-essential cmake ninja-build pkg-config gettext
libmozjs-102-dev libsqlcipher-dev libwxgtk3.2-dev
libpugixml-dev libssl-dev
"
# What the programs call at run time: time zones, ping (the tool's ping
# buttons), ip (network settings), xdg-open ("Open Web..."), a session bus for
# GTK's settings; mbpoll and curl for the demo's client commands.
RUN="
tzdata iputils-ping iproute2 xdg-utils dbus-x11 mbpoll curl
"
# Tests, benchmarks and fuzzing: peers (civetweb: the SOAP benchmark's empty
# reference server), a virtual display, a browser, clang.
TEST="
libgtest-dev libgmock-dev libbenchmark-dev libcivetweb-dev
libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio
python3-xlrd python3-xlwt
socat sqlcipher libxml2-utils xvfb xauth openbox libx11-dev imagemagick locales fonts-wqy-microhei
chromium chromium-driver python3-selenium
clang libclang-rt-14-dev
"

case ${1:-} in
run) PACKAGES="$BUILD $RUN" ;;
test) PACKAGES="$BUILD $RUN $TEST" ;;
*)
    echo "usage: sh scripts/install-deps.sh run|test" >&2
    exit 2
    ;;
esac

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi

# A decimal-comma locale, so tests can prove number texts ignore the locale.
if [ "$1" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
