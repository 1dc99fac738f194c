#!/usr/bin/env bash
# Installs the Debian packages the build needs. Quiet and quick when everything is there.
# (libclang-rt-14-dev holds libFuzzer and clang's sanitizer runtimes, for tools/fuzz.sh.)
set -euo pipefail

packages=(
  cmake ninja-build g++ clang
  libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev rapidjson-dev libpugixml-dev
  openjdk-17-jdk-headless
  python3
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
