#!/usr/bin/env bash
# Sets up the machine, builds the libraries, installs them into install/ and
# runs the example host on its shipped rule package, which ends by writing a
# textured OBJ model into example-output/ (base_name_0.obj, base_name.mtl,
# example.png); exits with its status.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
cmake --install build --prefix "$root/install"
echo "example.sh: libraries installed under $root/install"
exec "$root/install/bin/vrd-example" --output example-output
