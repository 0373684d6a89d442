#!/usr/bin/env bash
# Runs a command on a virtual display of its own, which no other program can move the pointer of
# or take the focus on. Usage: private_display.sh <command> [args...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/xvfb.sh"
unset DISPLAY
trap stop_xvfb EXIT
start_xvfb 640x480x24
"$@"
