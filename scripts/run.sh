#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it on the demo panel.
# Extra arguments go to the tool (for example --screenshot DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
tool=build/default/src/qt/tarem-service
if [ ! -x "$tool" ]; then
  echo "The window is not built yet: build/default/src/qt/tarem-service is missing." >&2
  exit 1
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
fi
exec "$tool" --demo "$@"
