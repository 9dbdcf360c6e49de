#!/usr/bin/env bash
# Starts the browser host in the background for a test run or the demo and waits
# until it listens; its port lands in <state>/port, its pid in <state>/pid.
#   start.sh <state folder> [--site host=folder ...]
#   start.sh --stop <state folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--stop" ]; then
    state=$2
    if [ -f "$state/pid" ]; then
        kill "$(cat "$state/pid")" 2>/dev/null
        rm -f "$state/pid" "$state/port"
    fi
    exit 0
fi
state=$1
shift
mkdir -p "$state"
if [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null && [ -s "$state/port" ]; then
    exit 0
fi
rm -f "$state/port"
if [ ! -d "$here/../../js/node_modules/playwright-core" ]; then
    (cd "$here/../../js" && npm ci --no-audit --no-fund) >"$state/npm.log" 2>&1 || {
        echo "browser host: npm ci failed, see $state/npm.log" >&2
        exit 1
    }
fi
# The idle limit ends a host that lost its run (no connection for 15 minutes).
setsid node "$here/host.mjs" --port-file "$state/port" --idle-exit 900 "$@" \
    </dev/null >"$state/host.log" 2>&1 &
echo $! >"$state/pid"
# Chromium starts before the host listens: on a busy machine that takes a while.
for _ in $(seq 1 1200); do
    [ -s "$state/port" ] && exit 0
    kill -0 "$(cat "$state/pid")" 2>/dev/null || break
    sleep 0.1
done
echo "browser host did not start, see $state/host.log" >&2
cat "$state/host.log" >&2
exit 1
