#!/bin/sh
# Writes the inputs of faults found by fuzzing and reading the parsers into
# fuzz/regressions/<target>/ (CTest replays them in every build). A finding
# of scripts/fuzz.sh is added by copying its input into the target's folder
# under a name that says what it broke; inputs that need a generator get a
# line here. Needs /usr/bin/python3 and 7zz.
set -e
F=$(cd "$(dirname "$0")" && pwd)
R="$F/regressions"
PY=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$R/fbx_reader" "$R/uri" "$R/rule_file" "$R/sevenzip_package" "$R/zip_package" "$R/manifest" "$R/lerc"

# URI nesting: 40,000 levels overflowed the stack.
$PY -c "import sys; sys.stdout.buffer.write(b'\0' + b'a:' * 40000 + b'x' + b'!' * 40000)" > "$R/uri/nesting-40000"
# Escaped NUL in every component.
printf '\000x://ab%%00cd/a/secret%%00.png?k=v%%00w#f%%00g' > "$R/uri/escaped-nul"
# Archive stream adaptors given URIs without an archive URI.
printf '\000zip:' > "$R/uri/zip-without-archive"
printf '\000qbx:x!/a.obj' > "$R/uri/qbx-with-invalid-archive"

# Manifest values: nested 60,000 levels deep (memory exhaustion), leaving the
# package, and a zero byte after a valid document.
deep=$($PY -c "print('x!s:' * 60000 + 'y', end='')")
printf '<resolvemap><entry key="deep" value="%s"/></resolvemap>' "$deep" > "$WORK/deep.xml"
printf '<resolvemap><entry key="out" value="x!/abs/path/other.zip!/secret.txt"/><entry key="in" value="zip:sub/set.zip!/w.png"/></resolvemap>' \
  > "$R/manifest/leaves-package.xml"
$PY -c "import sys; sys.stdout.buffer.write(b'<resolvemap><entry key=\"a\" value=\"a.obj\"/></resolvemap>\0<b/>')" \
  > "$R/manifest/zero-byte.xml"
mkdir -p "$WORK/deep" "$WORK/zero"
cp "$WORK/deep.xml" "$WORK/deep/.resolvemap.xml"
cp "$R/manifest/zero-byte.xml" "$WORK/zero/.resolvemap.xml"
rm -f "$R/sevenzip_package/deep-manifest-value.qbx" "$R/sevenzip_package/manifest-zero-byte.qbx"
(cd "$WORK/deep" && 7zz a -bd -y "$R/sevenzip_package/deep-manifest-value.qbx" . > /dev/null)
(cd "$WORK/zero" && 7zz a -bd -y "$R/sevenzip_package/manifest-zero-byte.qbx" . > /dev/null)
$PY - "$WORK/deep.xml" "$R/zip_package/deep-manifest-value.zip" "$R/manifest/leaves-package.xml" \
  "$R/zip_package/leaves-package.zip" <<'PYEOF'
import sys, zipfile
for source, target in ((sys.argv[1], sys.argv[2]), (sys.argv[3], sys.argv[4])):
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(".resolvemap.xml", open(source, "rb").read())
PYEOF

# A diamond of imports, 18 levels deep: the merged description doubled per level.
S="$F/../tests/data/srb/diamond"
out="$R/rule_file/diamond-18"
cat "$S/Diamond0.srb" > "$out"
for k in $(seq 0 16); do
  for n in "Diamond$k\$i" "Diamond$((k + 1))"; do
    printf '\n@@import %s\n' "$n" >> "$out"
    cat "$S/$n.srb" >> "$out"
  done
done
# LERC1 blobs of a few dozen bytes that declare images of up to 2^28 pixels:
# the describer allocated the whole declared image (1.2 GB, seconds).
$PY - "$R/lerc" <<'PYEOF'
import struct, sys
out = sys.argv[1]
def lerc1(width, height, err, counts, values):
    blob = b'CntZImage ' + struct.pack('<iiiid', 11, 8, height, width, err)
    for rows, cols, top, data in (counts, values):
        blob += struct.pack('<iiif', rows, cols, len(data), top) + data
    return blob
all_one = (0, 0, 1.0, b'')
zeros = (1, 1, 0.0, b'\x02')
open(out + '/declares-150m-pixels', 'wb').write(lerc1(20000, 7500, 0.01, all_one, zeros))
open(out + '/declares-2e28-pixels', 'wb').write(lerc1(20000, 13421, 0.01, all_one, zeros) + b'\0')
zero_bits = (1, 1, 5.0, bytes([0x81, 3, 0]) + struct.pack('<I', 20000 * 13421))
open(out + '/zero-bit-block-of-2e28', 'wb').write(lerc1(20000, 13421, 0.5, all_one, zero_bits))
open(out + '/two-count-tiles-of-2e28', 'wb').write(lerc1(20000, 13421, 0.01, (2, 1, 1.0, b'\x04\x02\x02'), zeros))
PYEOF

# FBX: records nested 200 deep (past the depth limit) (stack), an array claiming 2^31 doubles
# behind a 30-byte zlib stream (allocation from a declared size), an end
# offset before its record.
$PY - "$R/fbx_reader" <<'EOF2'
import struct, sys, zlib
out = sys.argv[1]
magic = b"Kaydara FBX Binary  \x00\x1a\x00" + struct.pack("<I", 7400)
depth = 200
body = b"".join(struct.pack("<III", 27 + 14 * k + 27 * (depth - k), 0, 0) + b"\x01N" for k in range(depth))
open(out + "/nesting-200.fbx", "wb").write(magic + body + b"\0" * 13 * (depth + 1))
stream = zlib.compress(b"\0" * 4000, 9)
props = b"d" + struct.pack("<III", 1 << 31, 1, len(stream)) + stream
record = struct.pack("<III", 27 + 14 + len(props), 1, len(props)) + b"\x01A" + props
open(out + "/array-claims-2p31.fbx", "wb").write(magic + record + b"\0" * 13)
back = struct.pack("<III", 20, 0, 0) + b"\x01B"
open(out + "/end-offset-before-start.fbx", "wb").write(magic + back + b"\0" * 13)
EOF2

echo "regressions written to $R"

# Image library decoder: an ERS header saved as ".tif" whose data file is a
# host file by a relative path; decoded as a file (mode 0x12: as a file too,
# key ".tif") it gave a texture of /etc/passwd's first 32 bytes.
mkdir -p "$R/gdal_decoder"
$PY - "$R/gdal_decoder/header-names-host-file" <<'PYEOF'
import sys
header = ('DatasetHeader Begin\n\tVersion\t= "6.0"\n\tDataSetType\t= ERStorage\n\tDataType\t= Raster\n'
          '\tByteOrder\t= LSBFirst\n\tDataFile\t= "' + '../' * 10 + 'etc/passwd"\n\tRasterInfo Begin\n'
          '\t\tCellType\t= Unsigned8BitInteger\n\t\tNrOfLines\t= 1\n\t\tNrOfCellsPerLine\t= 32\n'
          '\t\tNrOfBands\t= 1\n\tRasterInfo End\nDatasetHeader End\n')
open(sys.argv[1], 'wb').write(b'\x12' + header.encode('ascii'))
PYEOF

# glTF decoder: a 100-byte GLB declaring a binary chunk and a buffer of
# about 4 GiB (sizes must not drive allocation), and a 40-level node DAG
# whose nodes list one child twice (2^40 paths without the tree check).
mkdir -p "$R/gltf_decoder"
$PY - "$R/gltf_decoder" <<'PYEOF'
import json, struct, sys
d = sys.argv[1] + '/'
j = json.dumps({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4294967292}]}, separators=(",", ":")).encode()
j += b" " * (-len(j) % 4)
glb = struct.pack("<III", 0x46546C67, 2, 100) + struct.pack("<II", len(j), 0x4E4F534A) + j
glb += struct.pack("<II", 0xFFFFFFF0, 0x004E4942)
open(d + 'declared-4gib.glb', 'wb').write(b'\x01' + (glb + b"\0" * 100)[:100])
nodes = [{"children": [i + 1, i + 1]} for i in range(40)] + [{"mesh": 0}]
doc = {"asset": {"version": "2.0"},
       "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
       "bufferViews": [{"buffer": 0, "byteLength": 36}],
       "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64," + "A" * 48}],
       "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "nodes": nodes, "scenes": [{"nodes": [0]}]}
open(d + 'doubled-children-dag.gltf', 'wb').write(b'\x00' + json.dumps(doc).encode())
PYEOF

# Crate files with one fault each from make_crate.py (a path jump outside the
# table, a field index past FIELDS, a value offset past the end, dictionaries
# nested past the bound, an LZ4 chunk longer than its block), and a package
# declaring a 4 GiB entry.
mkdir -p "$R/usdc_reader"
for fault in jump-outside field-past offset-past deep-dict chunk-overrun; do
  $PY "$F/../tests/codecs/usd/make_crate.py" --hostile "$fault" "$F/../tests/data/usd/crate/forms.usda" \
    "$R/usdc_reader/$fault.usdc"
done
cp "$F/../tests/data/usd/crate/huge-entry.usdz" "$R/usdc_reader/huge-entry.usdz"
