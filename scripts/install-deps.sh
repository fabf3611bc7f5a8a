#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Quiet and idempotent: a second run does nothing. Usage: install-deps.sh [extra packages...]
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config binutils
    googletest libgtest-dev libbenchmark-dev
    clang clang-format libclang-rt-14-dev
    g++-mingw-w64-i686 wine wine32:i386
    libsndfile1-dev sox espeak-ng
    fonts-wine fonts-liberation libfreetype-dev libstb-dev
    libpng-dev
    lv2-dev liblilv-dev lilv-utils sordi lv2file
    jackd2 libjack-jackd2-dev
)
packages+=("$@")

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq >/dev/null
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
