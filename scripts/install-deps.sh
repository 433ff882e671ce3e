#!/bin/sh
# Installs every Debian package the build and the tests need. Safe to run twice.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config gettext
libmozjs-102-dev libsqlcipher-dev libwxgtk3.2-dev libcivetweb-dev
libpugixml-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio
python3-xlrd python3-xlwt
socat sqlcipher curl libxml2-utils mbpoll xvfb xauth openbox libx11-dev imagemagick locales fonts-wqy-microhei tzdata iputils-ping
chromium chromium-driver python3-selenium
clang libclang-rt-14-dev
"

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
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
