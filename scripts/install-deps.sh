#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Quiet and idempotent: a second run does nothing. Usage: install-deps.sh [extra packages...]
set -euo pipefail

# Clang, clang-format and the clang runtime (sanitizers, libFuzzer) of one
# major version; scripts/run-tests.sh calls them by that version's names.
clang_major=14

packages=(
    cmake ninja-build g++ make pkg-config binutils
    googletest libgtest-dev libbenchmark-dev
    "clang-$clang_major" "clang-format-$clang_major" "libclang-rt-$clang_major-dev"
    g++-mingw-w64-i686 wine wine32:i386
    libsndfile1-dev sox espeak-ng libsmf-dev
    fonts-wine fonts-liberation libfreetype-dev libstb-dev
    libpng-dev
    libx11-dev libxext-dev xvfb xauth xdotool xclip imagemagick x11-utils
    locales
    lv2-dev liblilv-dev lilv-utils sordi lv2file
    jackd2 libjack-jackd2-dev jalv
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
if [ ${#missing[@]} -gt 0 ]; then
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq >/dev/null
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, so that the settings-text test checks the
# parsing against one instead of skipping.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "Generating the locale de_DE.UTF-8" >&2
    if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen >/dev/null
fi
