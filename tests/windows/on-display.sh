#!/bin/sh
# Runs a Windows program under the compatibility layer in the display session
# (display-session.sh: a private Xvfb with openbox) in the prefix PREFIX of
# its own; the program's exit code is the script's.
#   on-display.sh WINE-RUN PREFIX PROGRAM.exe [ARGUMENTS...]
runner=$1
export SKY_WINEPREFIX="$2"
shift 2
. "$(dirname "$0")/display-session.sh"
"$runner" "$@"
