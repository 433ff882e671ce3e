#!/bin/sh
# Starts the gateway in the foreground on the demo project, with a private
# profile in the build folder (Modbus TCP on port 15020, web port 8080).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
profile=$build/demo-profile
mkdir -p "$profile/Velmora-Tessaly"
printf '[Recent File List]\nFile1=%s\n' "$top/examples/demo.zvp" > "$profile/Velmora-Tessaly/Velmora.ini"
XDG_CONFIG_HOME=$profile exec "$build/bin/VelmoraRunTime"
