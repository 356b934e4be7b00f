//===- support/MaterialHashOracle.h - Shader and material hashes in Python ===//
//
// An independent Python transcription of the hashes of shader definitions and
// material value sets: combine, mix and S over UTF-16 code units. Tests append
// their own lines that print hexadecimal results.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_MATERIALHASHORACLE_H
#define VRD_TESTS_SUPPORT_MATERIALHASHORACLE_H

namespace vrdtest {

inline const char* materialHashOracle() {
  return R"(
import struct
M = (1 << 64) - 1
def mix(x):
    x ^= x >> 32; x = (x * 0x0e9846af9b1a615d) & M
    x ^= x >> 32; x = (x * 0x0e9846af9b1a615d) & M
    x ^= x >> 28
    return x
def combine(seed, v):
    return mix((seed + 0x9e3779b9 + v) & M)
def S(s):
    h = 0
    data = s.encode('utf-16-le')
    for i in range(0, len(data), 2):
        h = combine(h, data[i] | (data[i + 1] << 8))
    return h
def shader_hash(name, keys):
    # keys: list of (name, type, count) in id order
    h = combine(0, S(name))
    m = 0
    for kname, kid in sorted(((k[0], i) for i, k in enumerate(keys)), key=lambda p: p[0].encode('utf-32-be')):
        m = combine(m, combine(combine(0, S(kname)), kid))
    h = combine(h, m)
    t = 0
    for _, ktype, count in keys:
        t = combine(t, combine(combine(0, ktype & M), count))
    h = combine(h, t)
    return combine(h, len(keys))
def double_bits(x):
    return struct.unpack('<Q', struct.pack('<d', x + 0.0))[0]
def map_hash(entries, element_hash):
    # entries: list of (key hash, [elements]) in key order
    h = 0
    for key, elements in entries:
        h = combine(h, key)
        h = combine(h, len(elements))
        for e in elements:
            h = combine(h, element_hash(e))
    return h
def value_set_hash(shader, maps, shader_set):
    h = combine(0, shader)
    for m in maps:
        h = combine(h, m)
    return combine(h, shader_set)
)";
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_MATERIALHASHORACLE_H
