#!/bin/sh
# Regenerates the seed corpora in fuzz/corpus/ from the test fixtures and from
# small archives made with 7zz, python's zipfile and gcc. Seeds are kept small
# (the repository is not a corpus store); fuzz.sh keeps what runs find
# outside the checkout. Needs /usr/bin/python3, 7zz and gcc.
set -e
F=$(cd "$(dirname "$0")" && pwd)
T="$F/../tests"
C="$F/corpus"
PY=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
rm -rf "$C"
mkdir -p "$C/uri" "$C/key_search" "$C/text_decoders" "$C/rule_file" "$C/sevenzip_package" "$C/zip_package" \
  "$C/manifest" "$C/library_probe" "$C/lerc" "$C/multipatch" "$C/jpeg_decoder" \
  "$C/gdal_decoder" "$C/obj_decoder" "$C/citygml_reader" "$C/shapebuffer_decoder" "$C/embedded_resource_path" "$C/gltf_document" \
  "$C/gltf_decoder" "$C/fbx_reader" "$C/collada_decoder" "$C/usda_reader" "$C/usdc_reader"

# URI texts: a mode byte (0: bytes widened, 1: 32-bit wchar_t), then the text.
n=0
for u in 'file:/C:/data/a.obj' 'file:///C:/data/my%20file.obj?q=1#f' 'zip:file:/C:/a.zip!/t/w.png' \
  'gltf:qbx:file:/p.qbx!/assets/car.glb!/1024/2048/car.png' 'memory://1f/20.png?name=a&width=4' \
  'unc://server/share/a.obj' 'data:image/png;base64,AAAA' 'x:/a?k=v%00w#f%00g' 'builtin:cube'; do
  n=$((n + 1))
  printf '\000%s' "$u" > "$C/uri/text-$n"
done
$PY -c "import sys; sys.stdout.buffer.write(b'\x01' + 'file:/caf\u00e9/\U0001F600.obj'.encode('utf-32-le'))" > "$C/uri/wide-1"

# Key search: the project, a line feed, the query.
printf '\n*.obj' > "$C/key_search/wildcard"
printf 'Project\nName=house* $assets/.*\\.jpg' > "$C/key_search/field-and-regex"
printf '\n"a b" '"'"'c=d'"'"' ?.srb' > "$C/key_search/quotes"

# Text and CSV files.
printf 'a,b,c\n1,2.5,x\n"q,1";"r"\n' > "$C/text_decoders/comma.csv"
printf 'x;y\n1e3;-0.5\n;\n' > "$C/text_decoders/semicolon.csv"
$PY -c "import sys; sys.stdout.buffer.write(b'\xff\xfe' + 'a\tb\n1\t2\n'.encode('utf-16-le'))" > "$C/text_decoders/utf16.csv"
printf 'plain text\r\nwith lines\n' > "$C/text_decoders/text.txt"

# Rule files: a main file and its imports, joined with "\n@@import <name>\n".
S="$T/data/srb"
cp "$S/Simple.srb" "$C/rule_file/simple"
cp "$S/OldStyle.srb" "$C/rule_file/old-style"
join() {  # join OUT MAIN IMPORT...
  out=$1; main=$2; shift 2
  cat "$S/$main.srb" > "$out"
  for i in "$@"; do printf '\n@@import %s\n' "$i" >> "$out"; cat "$S/$i.srb" >> "$out"; done
}
join "$C/rule_file/import-set" Main 'Main$lib' Lib
join "$C/rule_file/cycle" CycA CycB
join "$C/rule_file/hidden" Hidden HiddenLib

# Packages and manifests.
mkdir -p "$WORK/pkg/assets" "$WORK/plain/.ws/Lib"
cat > "$C/manifest/entries.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<resolvemap><entry key="tree" value="assets/tree.obj"/><entry key="nested" value="zip:textures/set.zip!/wall.png"/><entry key="glb" value="assets/car.glb#off=1&amp;len=2&amp;mimetype=image/png"/><entry key="a" value="a.obj"/></resolvemap>
XML
cp "$C/manifest/entries.xml" "$WORK/pkg/.resolvemap.xml"
printf 'v 0 0 0\n' > "$WORK/pkg/a.obj"
printf 'v 1 0 0\n' > "$WORK/pkg/assets/tree.obj"
printf 'v 2 0 0\n' > "$WORK/plain/.ws/Lib/lamp.obj"
printf 'x\n' > "$WORK/plain/b.txt"
(cd "$WORK/pkg" && 7zz a -bd -y "$C/sevenzip_package/manifest.qbx" . > /dev/null)
(cd "$WORK/plain" && 7zz a -bd -y -mx0 "$C/sevenzip_package/listing.qbx" . > /dev/null)
$PY - "$WORK" "$C/zip_package" <<'PYEOF'
import os, sys, zipfile
work, out = sys.argv[1], sys.argv[2]
for name, root, method in (("manifest.zip", "pkg", zipfile.ZIP_DEFLATED), ("listing.zip", "plain", zipfile.ZIP_STORED)):
    with zipfile.ZipFile(os.path.join(out, name), "w", method) as z:
        base = os.path.join(work, root)
        for folder, _, files in sorted(os.walk(base)):
            for f in sorted(files):
                path = os.path.join(folder, f)
                z.write(path, os.path.relpath(path, base))
PYEOF

# A small shared library exporting the plug-in entry points.
printf 'void registerExtensionFactories(void* m) { (void)m; }\nint getVersionMajor(void) { return 3; }\n' > "$WORK/lib.c"
gcc -shared -fPIC -Os -s -nostdlib -Wl,--build-id=none -o "$C/library_probe/plugin.so" "$WORK/lib.c"
# LERC blobs: the smallest LERC1 blob, and LERC2 bands of versions 2 and 3
# (a 1 x 1 tile in mode 1; a 4 x 4 band with a run-length mask).
$PY - "$C/lerc" <<'PYEOF'
import struct, sys
out = sys.argv[1]
def fletcher(b):
    s1 = s2 = 0xFFFF
    words = len(b) // 2
    i = 0
    while words:
        n = min(words, 359); words -= n
        for _ in range(n):
            s1 += (b[i] << 8) | b[i + 1]; i += 2; s2 += s1
        s1 = (s1 & 0xFFFF) + (s1 >> 16); s2 = (s2 & 0xFFFF) + (s2 >> 16)
    if len(b) & 1:
        s1 += b[i] << 8; s2 += s1
    s1 = (s1 & 0xFFFF) + (s1 >> 16); s2 = (s2 & 0xFFFF) + (s2 >> 16)
    return (s2 << 16) | s1
def lerc2(version, rows, cols, valid, dtype, maxerr, zmin, zmax, body):
    head = 62 if version >= 3 else 58
    fields = struct.pack('<6i', rows, cols, valid, 8, head + len(body), dtype) + struct.pack('<3d', maxerr, zmin, zmax)
    blob = bytearray(b'Lerc2 ' + struct.pack('<i', version) + (b'\0' * 4 if version >= 3 else b'') + fields + body)
    if version >= 3:
        struct.pack_into('<I', blob, 10, fletcher(bytes(blob[14:])))
    return bytes(blob)
lerc1 = b'CntZImage ' + struct.pack('<iiiid', 11, 8, 1, 1, 0.01) + struct.pack('<iiif', 0, 0, 0, 1.0) + \
    struct.pack('<iiif', 1, 1, 1, 0.0) + b'\x02'
open(out + '/lerc1-smallest', 'wb').write(lerc1)
mode1 = struct.pack('<i', 0) + b'\x00\x01' + struct.pack('<d', 1.0) + b'\x84\x01\xa0'
open(out + '/lerc2-v2-mode1', 'wb').write(lerc2(2, 1, 1, 1, 7, 0.1, 1.0, 3.0, mode1))
masked = struct.pack('<i', 6) + b'\x02\x00\x7f\xff\x00\x80' + b'\x00\x00\x00' + bytes(k % 2 for k in range(15))
open(out + '/lerc2-v3-masked', 'wb').write(lerc2(3, 4, 4, 15, 0, 0.5, 0.0, 1.0, masked))
PYEOF

# MultiPatch records from the python writer of the record tests.
printf '0 0 0\n6 1 2\n2 0 1\n' | $PY "$T/codecs/common/data/multipatch_golden.py" | {
  n=0
  while read -r hex; do
    n=$((n + 1))
    $PY -c 'import sys; open(sys.argv[1], "wb").write(bytes.fromhex(sys.argv[2]))' "$C/multipatch/record-$n" "$hex"
  done
}
# JPEG decoder: a mode byte (1: rows kept, 2: JPGA with its JPEG byte count
# as four little-endian bytes), then the bytes; images made by cjpeg.
$PY -c 'import sys; sys.stdout.buffer.write(b"P6\n4 3\n255\n" + bytes((7 * i) % 256 for i in range(36)))' > "$WORK/small.ppm"
$PY -c 'import sys; sys.stdout.buffer.write(b"P5\n3 2\n255\n" + bytes(range(0, 240, 40)))' > "$WORK/small.pgm"
cjpeg -quality 90 -baseline "$WORK/small.ppm" > "$WORK/baseline.jpg"
cjpeg -progressive "$WORK/small.ppm" > "$WORK/progressive.jpg"
cjpeg "$WORK/small.pgm" > "$WORK/grey.jpg"
for f in baseline progressive grey; do
  { printf '\000'; cat "$WORK/$f.jpg"; } > "$C/jpeg_decoder/$f"
done
{ printf '\001'; cat "$WORK/baseline.jpg"; } > "$C/jpeg_decoder/baseline-rows-kept"
$PY - "$WORK/baseline.jpg" "$C/jpeg_decoder/jpga" <<'PYEOF'
import struct, sys, zlib
jpeg = open(sys.argv[1], 'rb').read()
blob = jpeg + zlib.compress(bytes(range(12)), 9) + struct.pack('<I', len(jpeg))
open(sys.argv[2], 'wb').write(b'\x02' + struct.pack('<I', len(jpeg)) + blob)
PYEOF
# Image library decoder: a mode byte (1: rows kept; bits 1-3: the key's
# extension, 0 .png, 1 .tif, 2 .bmp, 3 .gif, 4 .tga; 0x10: decoded as a file
# too), then the image; tiny images written by PIL.
$PY - "$C/gdal_decoder" <<'PYEOF'
import io, sys
from PIL import Image
out = sys.argv[1]
def save(name, mode_byte, image, fmt, **kw):
    b = io.BytesIO(); image.save(b, fmt, **kw)
    open(out + '/' + name, 'wb').write(bytes([mode_byte]) + b.getvalue())
rgb = Image.frombytes('RGB', (4, 3), bytes((7 * i) % 256 for i in range(36)))
rgba = Image.frombytes('RGBA', (3, 2), bytes((11 * i) % 256 for i in range(24)))
grey16 = Image.frombytes('I;16', (3, 2), bytes(range(12)))
save('png-rgb', 0, rgb, 'PNG')
save('png-rgba-rows-kept', 1, rgba, 'PNG')
save('png-grey16', 0, grey16, 'PNG')
save('png-palette', 0, rgb.convert('P'), 'PNG')
save('tiff-rgb', 2, rgb, 'TIFF')
save('tiff-float', 2, Image.frombytes('F', (2, 2), bytes(range(16))), 'TIFF')
save('bmp-rgb', 4, rgb, 'BMP')
save('gif-palette', 6, rgb.convert('P'), 'GIF')
save('tga-rgba', 8, rgba, 'TGA')
save('tiff-rgb-as-file', 0x12, rgb, 'TIFF')
PYEOF
# OBJ and MTL text: a mode byte (0: OBJ file, 1: MTL library), then the text.
printf '\000v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\ng wall-1\nusemtl a\nf 1/1/1 2/2/1 3/1/1\nf -3//1 -2//1 -1//1\n' \
  > "$C/obj_decoder/groups-and-corners"
printf '\000mtllib lib.mtl\nv 1 2 \\\n3\nv 4 5 6\nv 7 8 9\no f 1 2 3 # c\ng\nfo 1/1 2 3 +4\n' > "$C/obj_decoder/continuation"
printf '\001newmtl a b\nKd 0 0 0\nKs 0.5 0.5 0.5\nNs 10\nd 0.25\nmap_Kd -s 2 2 x.png\nbump -bm 1 y.png\nnewmtl c\nTr 0.5\n' \
  > "$C/obj_decoder/library"

# CityGML documents: 2.0 with building parts, a solid of xlinked boundary
# polygons and generic attributes; 3.0 with boundaries and generic
# attributes; a relief of triangles; rings as pos lists and coordinates.
CG2='<core:CityModel xmlns:core="http://www.opengis.net/citygml/2.0" xmlns:bldg="http://www.opengis.net/citygml/building/2.0" xmlns:dem="http://www.opengis.net/citygml/relief/2.0" xmlns:gen="http://www.opengis.net/citygml/generics/2.0" xmlns:gml="http://www.opengis.net/gml" xmlns:xlink="http://www.w3.org/1999/xlink">'
CG3='<core:CityModel xmlns:core="http://www.opengis.net/citygml/3.0" xmlns:bldg="http://www.opengis.net/citygml/building/3.0" xmlns:con="http://www.opengis.net/citygml/construction/3.0" xmlns:gen="http://www.opengis.net/citygml/generics/3.0" xmlns:gml="http://www.opengis.net/gml/3.2" xmlns:xlink="http://www.w3.org/1999/xlink">'
RING='<gml:exterior><gml:LinearRing gml:id="r1"><gml:posList srsDimension="3">0 0 0 1 0 0 1 1 0 0 0 0</gml:posList></gml:LinearRing></gml:exterior>'
printf '%s<gml:boundedBy><gml:Envelope srsName="EPSG:25832"><gml:lowerCorner>0 0 0</gml:lowerCorner><gml:upperCorner>1 1 1</gml:upperCorner></gml:Envelope></gml:boundedBy><core:cityObjectMember><bldg:Building gml:id="b"><gen:doubleAttribute name="h"><gen:value>12.5</gen:value></gen:doubleAttribute><gen:intAttribute name="n"><gen:value>3</gen:value></gen:intAttribute><bldg:consistsOfBuildingPart><bldg:BuildingPart><bldg:lod2Solid><gml:Solid><gml:exterior><gml:CompositeSurface><gml:surfaceMember xlink:href="#p1"/><gml:surfaceMember xlink:href="#p1"/></gml:CompositeSurface></gml:exterior></gml:Solid></bldg:lod2Solid><bldg:boundedBy><bldg:WallSurface><bldg:lod2MultiSurface><gml:MultiSurface gml:id="m"><gml:surfaceMember><gml:Polygon gml:id="p1">%s<gml:interior><gml:LinearRing><gml:posList>0.1 0.1 0 0.2 0.1 0 0.2 0.2 0</gml:posList></gml:LinearRing></gml:interior></gml:Polygon></gml:surfaceMember></gml:MultiSurface></bldg:lod2MultiSurface></bldg:WallSurface></bldg:boundedBy></bldg:BuildingPart></bldg:consistsOfBuildingPart></bldg:Building></core:cityObjectMember></core:CityModel>\n' "$CG2" "$RING" \
  > "$C/citygml_reader/building-parts-2"
printf '%s<core:cityObjectMember><bldg:Building><core:genericAttribute><gen:StringAttribute><gen:name>a</gen:name><gen:value>x &amp; y</gen:value></gen:StringAttribute></core:genericAttribute><bldg:buildingPart><bldg:BuildingPart/></bldg:buildingPart><core:boundary><con:WallSurface><core:lod2MultiSurface><gml:MultiSurface><gml:surfaceMember><gml:Polygon>%s</gml:Polygon></gml:surfaceMember></gml:MultiSurface></core:lod2MultiSurface></con:WallSurface></core:boundary></bldg:Building></core:cityObjectMember></core:CityModel>\n' "$CG3" "$RING" \
  > "$C/citygml_reader/boundary-3"
printf '%s<core:cityObjectMember><dem:ReliefFeature><dem:reliefComponent><dem:TINRelief><dem:tin><gml:TriangulatedSurface><gml:trianglePatches><gml:Triangle><gml:exterior><gml:LinearRing><gml:pos>0 0 0</gml:pos><gml:pos>1 0 0</gml:pos><gml:pos>0 1 0</gml:pos><gml:pos>0 0 0</gml:pos></gml:LinearRing></gml:exterior></gml:Triangle><gml:Triangle><gml:exterior><gml:LinearRing><gml:coordinates cs=";" ts="|" decimal=",">0;0;1|1,5;0;1|0;1;1</gml:coordinates></gml:LinearRing></gml:exterior></gml:Triangle></gml:trianglePatches></gml:TriangulatedSurface></dem:tin></dem:TINRelief></dem:reliefComponent></dem:ReliefFeature></core:cityObjectMember></core:CityModel>\n' "$CG2" \
  > "$C/citygml_reader/relief-triangles"
# Appearances: 2.0 global textures and X3D materials with targets on a
# polygon and on its multi-surface, isFront false, a georeferenced texture;
# 3.0 local texture associations and an id-less material.
CITYGML2_ROOT='<core:CityModel xmlns:core="http://www.opengis.net/citygml/2.0" xmlns:bldg="http://www.opengis.net/citygml/building/2.0" xmlns:app="http://www.opengis.net/citygml/appearance/2.0" xmlns:gml="http://www.opengis.net/gml">'
CITYGML3_ROOT='<core:CityModel xmlns:core="http://www.opengis.net/citygml/3.0" xmlns:bldg="http://www.opengis.net/citygml/building/3.0" xmlns:app="http://www.opengis.net/citygml/appearance/3.0" xmlns:gml="http://www.opengis.net/gml/3.2">'
printf '%s<core:cityObjectMember><bldg:Building><bldg:lod2MultiSurface><gml:MultiSurface gml:id="ms"><gml:surfaceMember><gml:Polygon gml:id="p1">%s</gml:Polygon></gml:surfaceMember></gml:MultiSurface></bldg:lod2MultiSurface></bldg:Building></core:cityObjectMember><app:appearanceMember><app:Appearance><app:theme>t</app:theme><app:surfaceDataMember><app:ParameterizedTexture gml:id="tx"><app:imageURI>tex/a%%20b.png</app:imageURI><app:target uri="#p1"><app:TexCoordList><app:textureCoordinates ring="#r1">0 0 1 0 1 1 0 0</app:textureCoordinates></app:TexCoordList></app:target></app:ParameterizedTexture></app:surfaceDataMember><app:surfaceDataMember><app:X3DMaterial><app:diffuseColor>1 0 0</app:diffuseColor><app:isFront>false</app:isFront><app:target>ms</app:target></app:X3DMaterial></app:surfaceDataMember><app:surfaceDataMember><app:GeoreferencedTexture gml:id="g"><app:imageURI>g.png</app:imageURI></app:GeoreferencedTexture></app:surfaceDataMember></app:Appearance></app:appearanceMember></core:CityModel>' "$CITYGML2_ROOT" "$RING" \
  > "$C/citygml_reader/appearance-2"
printf '%s<core:cityObjectMember><bldg:Building><core:appearance><app:Appearance><app:surfaceData><app:ParameterizedTexture gml:id="tx"><app:imageURI>../a.png</app:imageURI><app:textureParameterization><app:TextureAssociation><app:target>#p1</app:target><app:textureParameterization><app:TexCoordList><app:textureCoordinates>0 0 1 0 1 1 0 0</app:textureCoordinates><app:ring>#r1</app:ring></app:TexCoordList></app:textureParameterization></app:TextureAssociation></app:textureParameterization></app:ParameterizedTexture></app:surfaceData><app:surfaceData><app:X3DMaterial><app:ambientIntensity>0.5</app:ambientIntensity><app:target>p1</app:target></app:X3DMaterial></app:surfaceData></app:Appearance></core:appearance><core:lod2MultiSurface><gml:MultiSurface><gml:surfaceMember><gml:Polygon gml:id="p1">%s</gml:Polygon></gml:surfaceMember></gml:MultiSurface></core:lod2MultiSurface></bldg:Building></core:cityObjectMember></core:CityModel>' "$CITYGML3_ROOT" "$RING" \
  > "$C/citygml_reader/appearance-3"

# Shape buffers from the reference writer's field documents: part types,
# normals and texture coordinates, material blocks with raw and JPGA textures.
n=0
while read -r doc; do
  n=$((n + 1))
  echo "{\"kind\":\"fields\",$doc}" | $PY "$T/codecs/shapebuffer/shape_records.py" |
    $PY -c 'import sys; open(sys.argv[1], "wb").write(bytes.fromhex(sys.stdin.read().strip()))' \
      "$C/shapebuffer_decoder/buffer-$n"
done <<'EOF2'
"points":[[0,0,0],[1,0,0],[0,1,1],[1,1,1],[0,2,0]],"parts":[0],"desc":[0]
"points":[[0,0,0],[2,0,0],[2,2,0],[0,2,0],[0,0,0],[0.5,0.5,0],[0.5,1,0],[1,1,0],[0.5,0.5,0]],"parts":[0,5],"desc":[2,3]
"points":[[0,0,0],[1,0,0],[1,1,0],[0,1,1]],"parts":[0,3],"desc":[6,65537],"normals":[0,0,1,0,0,1,0,0,1,0,0,1],"uvs":[0,0,1,0,1,1,0,1],"blocks":[[{"color":[255,0,0]},{"transparency":20}],[{"shared":0},{"cull":true}]]
"points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[6],"blocks":[[{"texture":{"bpp":3,"width":1,"height":1,"tc":1,"data":"ff0000"}},{"texture":{"bpp":4,"width":1,"height":1,"tc":3,"alphaOffset":2,"data":"ffd8789c"}},{"shininess":50}]]
"shapeType":32,"noZ":true,"points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[6]
EOF2

# Embedded resource paths: offset, size, name.
n=0
for p in '/300/5000/house_0.jpga' '/300/5000/' '/0/0/x' '/ +12/-3/y' '/2147483647/1/z' '/a/b/c' '//' '/1/2/3/4'; do
  n=$((n + 1))
  printf '%s' "$p" > "$C/embedded_resource_path/path-$n"
done

# glTF documents: a mode byte (0: JSON, 1: GLB), then the document.
$PY "$F/gltf_seeds.py" "$C/gltf_document"
# The decoder reads the same documents.
$PY "$F/gltf_seeds.py" "$C/gltf_decoder"

# USDA layers: the hand-written files of the USD layer's tests.
cp "$T/data/usd/golden.usda" "$C/usda_reader/golden.usda"
for f in "$T"/data/usd/reader/*.usda; do cp "$f" "$C/usda_reader/"; done
for f in "$T"/data/usd/stage/*/*.usda; do
  cp "$f" "$C/usda_reader/stage-$(basename "$(dirname "$f")")-$(basename "$f")"
done

# Crate files and USDZ packages: the hand-written crates of the reader's tests
# and crates of the text fixtures from make_crate.py in its forms, packages
# from make_usdz.py holding them.
cp "$T"/data/usd/crate/*.usdc "$C/usdc_reader/"
for f in "$T"/data/usd/reader/*.usda "$T"/data/usd/crate/tiny.usda; do
  b=$(basename "$f" .usda)
  $PY "$T/codecs/usd/make_crate.py" "$f" "$C/usdc_reader/$b.usdc"
  $PY "$T/codecs/usd/make_crate.py" --plain "$f" "$C/usdc_reader/$b-plain.usdc"
done
$PY "$T/codecs/usd/make_crate.py" --token-chunks "$T/data/usd/crate/tiny.usda" "$C/usdc_reader/tiny-chunks.usdc"
printf '\211PNG\r\n\032\n' > "$WORK/wall.png"
$PY "$T/codecs/usd/make_usdz.py" "$WORK/inner.usdz" "a.usda=$T/data/usd/crate/tiny.usda"
$PY "$T/codecs/usd/make_usdz.py" "$C/usdc_reader/package.usdz" "root.usdc=$C/usdc_reader/tiny.usdc" \
  "textures/wall.png=$WORK/wall.png" "sub/part.usda=$T/data/usd/reader/meshes.usda" "inner.usdz=$WORK/inner.usdz"
$PY "$T/codecs/usd/make_usdz.py" --misaligned "$C/usdc_reader/misaligned.usdz" "root.usda=$T/data/usd/crate/tiny.usda"

# FBX files: written by our writer (binary 7400 and 7500, raw and compressed
# arrays, ASCII), and small hand-written ASCII ones.
g++ -std=c++17 -O1 -I"$F/.." "$F/fbx_seeds.cpp" "$F"/../codecs/fbx/fbxio/*.cpp -lz -o "$WORK/fbx_seeds"
"$WORK/fbx_seeds" "$C/fbx_reader"
cat > "$C/fbx_reader/hand-arrays.fbx" <<'EOF2'
; FBX 7.5.0 project file
Objects:  {
	Geometry: 1, "Geometry::g", "Mesh" {
		Vertices: *6 {
			a: 0,0,0,1.5,-2e3,inf
		}
		PolygonVertexIndex: *3 {
			a: 0,1,-3
		}
		Shading: T
	}
}
EOF2
cat > "$C/fbx_reader/hand-content.fbx" <<'EOF2'
; FBX 7.7.0 project file
FBXHeaderExtension:  {
	FBXVersion: 7700
}
Objects:  {
	Video: 2, "Video::v &quot;q&quot;", "Clip" {
		Filename: "a.png"
		Content: ,
		 "iVBORw0KGgo=",
		 "AAAA"
	}
}
EOF2
# COLLADA documents: the decoder tests' hand-written ones.
cp "$T"/codecs/collada/data/*.dae "$C/collada_decoder/"

echo "corpora written to $C"
