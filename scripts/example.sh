#!/usr/bin/env bash
# Sets up the machine, builds the libraries and installs them into install/.
# (Once the example host exists, this also runs it.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
cmake --install build --prefix "$root/install"
echo "example.sh: libraries installed under $root/install"
