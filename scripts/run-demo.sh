#!/bin/sh
# Starts the gateway headless in the foreground on the demo project, with a private
# profile in the build folder: Modbus TCP on port 15020 and web pages on port 8080,
# or on the ports in VELMORA_DEMO_MODBUS_PORT and VELMORA_DEMO_WEB_PORT.
# The web administrator "admin" gets the password in VELMORA_ADMIN_PASSWORD, or
# else a random one that the runtime prints once. The demo keeps its databases
# in the profile's own folder, so the gateway beside the programs keeps its users.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
profile=$build/demo-profile

# A port number from the environment, or the default.
port() {
    value=${1:-$2}
    case $value in
    '' | *[!0-9]* | 0*) echo "not a port number: $value" >&2; exit 2 ;;
    esac
    if [ "$value" -gt 65535 ]; then echo "not a port number: $value" >&2; exit 2; fi
    echo "$value"
}
modbus_port=$(port "${VELMORA_DEMO_MODBUS_PORT:-}" 15020)
web_port=$(port "${VELMORA_DEMO_WEB_PORT:-}" 8080)

# A demo already running holds its instance lock: leave its profile as it is.
lock=$profile/VelmoraRunTime/VelmoraRunTime.lock
if [ -e "$lock" ] && ! flock -n "$lock" true; then
    echo "VelmoraRunTime is running already with the demo profile $profile" >&2
    exit 1
fi

mkdir -p "$profile/Velmora-Tessaly" "$profile/VelmoraRunTime"
# The demo project serves and polls port 15020; another port takes a copy of it.
project=$top/examples/demo.zvp
if [ "$modbus_port" != 15020 ]; then
    sed "s/Port=\"15020\"/Port=\"$modbus_port\"/g" "$project" > "$profile/demo.zvp.tmp"
    mv "$profile/demo.zvp.tmp" "$profile/demo.zvp"
    project=$profile/demo.zvp
fi
printf '[Recent File List]\nFile1=%s\n' "$project" > "$profile/Velmora-Tessaly/Velmora.ini"
printf '[WebServer]\nPort=%s\n[Database]\nFolder=%s\n' "$web_port" "$profile/databases" \
    > "$profile/VelmoraRunTime/VelmoraRunTime.ini"
# The runtime serves the next free port when the asked one is taken: its log
# names the port it got, and the address is printed from that line. The reader
# runs in the background, where Ctrl+C does not reach it, so it passes every
# line on until the runtime ends.
log_pipe=$profile/output.fifo
rm -f "$log_pipe"
mkfifo "$log_pipe"
(
    rm -f "$log_pipe"
    while IFS= read -r line; do
        printf '%s\n' "$line"
        case $line in
        *'Web Server Listening Port:'*) echo "Web pages: http://127.0.0.1:${line##*Port:}/ (log in as admin)" ;;
        esac
    done
) < "$log_pipe" &
XDG_CONFIG_HOME=$profile exec "$build/bin/VelmoraRunTime" --headless --admin-password > "$log_pipe"
