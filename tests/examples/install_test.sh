#!/bin/sh
# usage: install_test.sh BUILD-DIR SOURCE-DIR
# Installs the built project into a temporary prefix, moves the prefix (the
# package must be relocatable), then builds the example host against it out of
# tree with CMake (find_package) and with g++ and pkg-config, and runs the
# installed program and both builds on the prefix's package and plug-ins.
set -eu
BUILD=$1
SRC=$2
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$T/staged" >"$T/install.log" || { cat "$T/install.log"; fail "install failed"; }
mv "$T/staged" "$T/prefix"
P=$T/prefix
for f in lib/cmake/vrd/vrdConfig.cmake lib/cmake/vrd/vrdConfigVersion.cmake lib/pkgconfig/vrd.pc \
         share/vrd/examples/example.qbx bin/vrd-example include/vrd/Texture.h; do
  [ -f "$P/$f" ] || fail "missing $f"
done
grep -q "$T" "$P/lib/pkgconfig/vrd.pc" && fail "vrd.pc names the install folder"

# The codecs plug-in sits beside the adaptors and exports its four entry points only.
"$SRC/scripts/check_exports.py" plugin "$P/lib/vrd-plugins/com.ostrell.vrd.codecs.so" >"$T/exports.txt" 2>&1 ||
  { cat "$T/exports.txt"; fail "installed codecs plug-in"; }
if [ -x "$BUILD/bin/vrd_codecs_registration_loading_tests" ]; then
  VRD_CODECS_PLUGIN_DIR="$P/lib/vrd-plugins" "$BUILD/bin/vrd_codecs_registration_loading_tests" \
      --gtest_filter=CodecsLoading.StartUpListsTheBoundRowsEveryTime >"$T/codecs.txt" 2>&1 ||
    { cat "$T/codecs.txt"; fail "installed codecs plug-in does not load cleanly"; }
fi

# The installed program finds its plug-ins from its own location.
mkdir "$T/cwd"
(cd "$T/cwd" && "$P/bin/vrd-example" --list-encoders) >"$T/installed.txt" || fail "installed program failed"
grep -qx "com.ostrell.vrd.core.SRLPrintEncoder" "$T/installed.txt" || fail "installed program lists no encoders"
(cd "$T/cwd" && "$P/bin/vrd-example") >"$T/run.txt" 2>&1 || { cat "$T/run.txt"; fail "installed program's default run failed"; }
grep -q "^status:     Ok.$" "$T/run.txt" || fail "installed program's default run did not succeed"
[ -d "$T/cwd/vrd-example-output" ] || fail "installed program wrote no ./vrd-example-output"
for f in base_name_0.obj base_name.mtl example.png; do
  [ -s "$T/cwd/vrd-example-output/$f" ] || fail "installed program's default run wrote no textured model ($f)"
done

# CMake: find_package(vrd CONFIG REQUIRED) and vrd::core.
cmake -S "$SRC/examples/host" -B "$T/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$P" >"$T/cmake.log" 2>&1 || { cat "$T/cmake.log"; fail "configure failed"; }
cmake --build "$T/cmake-build" >"$T/build.log" 2>&1 || { cat "$T/build.log"; fail "CMake build failed"; }
plugins=$(sed -n 's/^-- vrd plug-ins: //p' "$T/cmake.log")
[ "$plugins" = "$P/lib/vrd-plugins" ] || fail "vrd_PLUGIN_DIR is '$plugins'"
"$T/cmake-build/vrd-example" --plugins "$plugins" --list-encoders >"$T/cmake.txt" || fail "CMake-built program failed"
cmp -s "$T/installed.txt" "$T/cmake.txt" || fail "CMake-built program lists other encoders"
"$T/cmake-build/vrd-example" --plugins "$plugins" --package "$P/share/vrd/examples/example.qbx" \
    --output "$T/cmake-out" >"$T/cmake-run.txt" 2>&1 || { cat "$T/cmake-run.txt"; fail "CMake-built program's run failed"; }

# pkg-config.
export PKG_CONFIG_PATH="$P/lib/pkgconfig"
[ "$(pkg-config --variable=plugindir vrd)" -ef "$P/lib/vrd-plugins" ] || fail "plugindir is $(pkg-config --variable=plugindir vrd)"
libdir=$(pkg-config --variable=libdir vrd)
# shellcheck disable=SC2046
g++ -std=c++17 -o "$T/pc-example" "$SRC/examples/host/main.cpp" "$SRC/examples/host/Footprints.cpp" \
    "$SRC/examples/host/ShiftedCallbacks.cpp" \
    $(pkg-config --cflags --libs vrd) -Wl,-rpath,"$libdir" || fail "pkg-config build failed"
"$T/pc-example" --plugins "$(pkg-config --variable=plugindir vrd)" --list-encoders >"$T/pc.txt" || fail "pkg-config-built program failed"
cmp -s "$T/installed.txt" "$T/pc.txt" || fail "pkg-config-built program lists other encoders"
"$T/pc-example" --plugins "$(pkg-config --variable=plugindir vrd)" --package "$P/share/vrd/examples/example.qbx" \
    --output "$T/pc-out" >"$T/pc-run.txt" 2>&1 || { cat "$T/pc-run.txt"; fail "pkg-config-built program's run failed"; }
echo "install test passed"
