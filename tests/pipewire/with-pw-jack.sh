#!/bin/sh
# Runs a test program as `pw-jack PROGRAM` runs a user's: with PipeWire's JACK library
# in place of JACK's own. Skipped (77) where PipeWire's JACK library is not installed.
if ! command -v pw-jack >/dev/null 2>&1; then
    echo "SKIPPED: pw-jack not found (Debian package pipewire-jack)"
    exit 77
fi
exec pw-jack "$@"
