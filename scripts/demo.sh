#!/usr/bin/env bash
# Builds the shell and runs it on the bundled demo program folder. Usage: bash scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec bash build/release/demo/run-demo.sh "$@"
