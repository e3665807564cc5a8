#!/usr/bin/env bash
# Every C++ file git tracks follows .clang-format: a file that drifts fails with its name.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
command -v clang-format >/dev/null || { echo "format test: clang-format is missing (scripts/debian-packages.txt)" >&2; exit 1; }
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
