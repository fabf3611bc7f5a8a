#!/usr/bin/env bash
# The main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
./build/release/quillorn info
