#!/usr/bin/env bash
# The game folders stand in layers, lowest first: each includes only the folders below it (and
# platform/), so no two folders lean on each other and app/ is named by none. A reach upward
# goes through a hook the higher folder installs (docs/architecture.md, "Game folders").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
layers=(core services ui crowd combat app)
status=0
for ((i = 0; i < ${#layers[@]} - 1; ++i)); do
    folder="${layers[i]}"
    for ((j = i + 1; j < ${#layers[@]}; ++j)); do
        higher="${layers[j]}"
        if hits="$(grep -rnE "^\s*#\s*include\s*\"$higher/" "$root/$folder")"; then
            echo "$folder/ includes $higher/, which stands above it:"
            echo "${hits//$root\//}"
            status=1
        fi
    done
done
exit "$status"
