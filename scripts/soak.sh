#!/usr/bin/env bash
# The long soak: the soak test program with ten minutes of voice-like audio in
# every case (random host block sizes, automation, values out of range, both
# formats, 44100 and 96000 Hz). Builds the program in the dev build first.
#   QUILLORN_SOAK_SECONDS  audio per case (default 600)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target test_soak
QUILLORN_SOAK_SECONDS=${QUILLORN_SOAK_SECONDS:-600} build/dev/test_soak
