#!/usr/bin/env bash
# The game folders' includes run one way: core/ names no game folder, crowd/ does not name
# combat/, services/ names only core/. A reach upward goes through a hook the higher folder
# installs (docs/architecture.md, "Game folders").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
status=0
check() {  # folder, then the folders it must not include
    local folder="$1"
    shift
    for higher in "$@"; do
        if hits="$(grep -rnE "^\s*#\s*include\s*\"$higher/" "$root/$folder")"; then
            echo "$folder/ includes $higher/:"
            echo "${hits//$root\//}"
            status=1
        fi
    done
}
check core crowd combat ui services app
check crowd combat app
check services crowd combat ui app
check combat app
check ui app
exit "$status"
