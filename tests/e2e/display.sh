#!/usr/bin/env bash
# The tests' private X server keeps a client that is still setting up its connection when every
# other client leaves. An X server by default resets at that moment and drops such a connection;
# the program, started while xdotool calls came and went, then failed with "could not connect to
# display". Here a connection is opened and left unfinished while xdpyinfo comes and goes; then
# its setup must still be answered.
# Usage: display.sh PROGRAM ARTEFACT_FOLDER
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2" display

python3 - "/tmp/.X11-unix/X${DISPLAY#:}" >"$WORK/setup.log" 2>&1 <<'EOF' || fail "$(cat "$WORK/setup.log")"
import socket
import struct
import subprocess
import sys
import time

connection = socket.socket(socket.AF_UNIX)
connection.connect(sys.argv[1])
time.sleep(0.3)  # the server accepts it and waits for its setup
subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, check=True)
time.sleep(0.3)
try:
    # Setup request: little-endian, protocol 11.0, no authorization.
    connection.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0))
    status = connection.recv(1)
except OSError as error:
    sys.exit(f"the connection was dropped: {error}")
if status != b"\x01":
    sys.exit("the connection was dropped" if not status else f"setup refused (status {status[0]})")
EOF
echo "PASS: $TEST_NAME"
