#!/bin/sh
# Starts the gateway headless in the foreground on the demo project, with a private
# profile in the build folder (Modbus TCP on port 15020, web pages on port 8080).
# The web administrator "admin" gets the password in VELMORA_ADMIN_PASSWORD, or
# else a random one that the runtime prints once.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
profile=$build/demo-profile
mkdir -p "$profile/Velmora-Tessaly"
printf '[Recent File List]\nFile1=%s\n' "$top/examples/demo.zvp" > "$profile/Velmora-Tessaly/Velmora.ini"
echo "Web pages: http://127.0.0.1:8080/ (log in as admin)"
XDG_CONFIG_HOME=$profile exec "$build/bin/VelmoraRunTime" --headless --admin-password
