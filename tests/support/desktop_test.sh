#!/bin/sh
# Runs a test program on a virtual display of its own, with the toolkit kept
# off the user's session bus, settings store and accessibility bus, so that a
# test writes nothing under HOME.
DBUS_SESSION_BUS_ADDRESS=disabled: GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 exec xvfb-run -a "$@"
