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
  "$C/manifest" "$C/library_probe"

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
echo "corpora written to $C"
