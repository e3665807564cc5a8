#!/usr/bin/env bash
# scripts/setup on a busy machine: it asks apt to wait for the lock, says so, and when apt
# still fails it says what to do and exits 1. apt-get, dpkg-query and id are stand-ins here.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
cat >"$fake/dpkg-query" <<'STUB'
#!/bin/sh
echo "not-installed"
STUB
cat >"$fake/id" <<'STUB'
#!/bin/sh
echo 0
STUB
cat >"$fake/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$FAKE_DIR/apt-calls"
[ "${FAKE_APT_FAILS:-0}" = 1 ] && { echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100; }
exit 0
STUB
chmod +x "$fake"/*
export FAKE_DIR="$fake" PATH="$fake:$PATH"

fail() { echo "setup_test: $*" >&2; exit 1; }

out="$(THRONG_APT_LOCK_TIMEOUT=42 "$root/scripts/setup" 2>&1)" || fail "setup failed with a working apt: $out"
[[ "$out" == *"waiting up to 42 s"* ]] || fail "no word of the wait: $out"
grep -q -- '-o DPkg::Lock::Timeout=42 update' "$fake/apt-calls" || fail "update does not wait: $(cat "$fake/apt-calls")"
grep -q -- '-o DPkg::Lock::Timeout=42 install' "$fake/apt-calls" || fail "install does not wait: $(cat "$fake/apt-calls")"

if out="$(FAKE_APT_FAILS=1 "$root/scripts/setup" 2>&1)"; then fail "a failing apt-get passed"; fi
[[ "$out" == *"run this again once it is done"* ]] || fail "no advice after a failure: $out"
echo "setup_test: ok"
