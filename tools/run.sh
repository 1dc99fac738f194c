#!/usr/bin/env bash
# Builds the game and runs its main job headless: with no arguments a new player's first sitting
# (`glimwick play --road`); otherwise the arguments go to the game (`play ...` or the desktop run).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target glimwick
if [ "$#" -eq 0 ]; then
  exec "$build/glimwick" play --road
fi
exec "$build/glimwick" "$@"
