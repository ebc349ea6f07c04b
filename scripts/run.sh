#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/src/app/vellicor ]; then
  exec build/src/app/vellicor "$@"
else
  exec build/src/cli/vellicor-conf --help
fi
