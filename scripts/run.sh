#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and runs it.
# Arguments are passed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELD_TESTS=OFF -DKELD_DEVELOPER_SETTINGS=OFF >/dev/null
cmake --build "$root/build/release" --target skarnveld
exec "$root/build/release/app/skarnveld" "$@"
