#!/usr/bin/env bash
# Installs every Debian package the project builds and tests with, and the
# npm test oracles of tools/oracles.
# Idempotent: asks dpkg once and runs apt-get only when something is missing.
# Works as root and, otherwise, through sudo.
#   --no-oracles   skip the independent readers and fixture tools used by tests
set -euo pipefail

BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache git lld
  libboost-dev libboost-log-dev libboost-locale-dev libboost-date-time-dev libboost-thread-dev
  libboost-filesystem-dev libboost-system-dev libboost-regex-dev libboost-iostreams-dev libboost-container-dev
  libcgal-dev libgmp-dev libmpfr-dev libglu1-mesa-dev
  libgdal-dev libproj-dev libturbojpeg0-dev libjpeg-dev libpng-dev libtiff-dev libgif-dev
  zlib1g-dev libminizip-dev libarchive-dev liblz4-dev
  libxml2-dev libpcre3-dev opencollada-dev nlohmann-json3-dev libtinyxml2-dev libnvtt-dev
  libtsl-ordered-map-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libabsl-dev libgeos-dev libstb-dev
)

# clang and its libFuzzer runtime, for scripts/fuzz.sh (not used by .ci/run).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Independent readers, fixture makers and locales that the tests use.
ORACLE_PACKAGES=(
  gdal-bin python3-gdal libarchive-tools 7zip zip unzip libxml2-utils libjpeg-turbo-progs
  assimp-utils libassimp-dev assimp-testmodels liblerc-dev python3-lerc opencollada-tools libcitygml-bin libcitygml-dev
  liburiparser-dev libtinygltf-dev libtinyobjloader-dev libeigen3-dev
  python3-numpy python3-scipy python3-shapely python3-pil python3-lxml python3-xmlschema python3-py7zr python3-collada python3-lz4
  imagemagick libimage-exiftool-perl libtiff-tools pngcheck graphviz locales openjdk-17-jdk-headless
  binutils
)

want=("${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}")
with_oracles=1
if [[ "${1:-}" == "--no-oracles" ]]; then
  with_oracles=0
fi
if [[ $with_oracles -eq 1 ]]; then
  want+=("${ORACLE_PACKAGES[@]}")
fi

# One query; packages dpkg has never seen are absent from its answer.
declare -A installed=()
while read -r pkg state; do
  [[ "$state" == "installed" ]] && installed["${pkg%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${want[@]}" 2>/dev/null || true)

missing=()
for pkg in "${want[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done
# The npm oracles run on the machine's node; Debian's nodejs and npm come
# in only when there is none.
if [[ $with_oracles -eq 1 ]] && ! { command -v node && command -v npm; } > /dev/null; then
  missing+=(nodejs npm)
fi

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all ${#want[@]} packages present"
else
  SUDO=()
  if [[ "$(id -u)" -ne 0 ]]; then SUDO=(sudo); fi
  echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm oracles of tools/oracles, exactly as the committed lockfile pins
# them; npm ci runs again only when the lockfile changed since the last one.
if [[ $with_oracles -eq 1 ]]; then
  oracles="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools/oracles" && pwd)"
  stamp="$oracles/node_modules/.installed-lock.json"
  if cmp -s "$oracles/package-lock.json" "$stamp"; then
    echo "install-deps: npm oracles present"
  else
    echo "install-deps: npm ci in tools/oracles"
    (cd "$oracles" && npm ci --no-audit --no-fund)
    cp "$oracles/package-lock.json" "$stamp"
  fi
fi
