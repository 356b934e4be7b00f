//===- tests/codecs/common/AtlasOracle.h - numpy rebuild of atlas pages --===//
#ifndef VRD_TESTS_CODECS_COMMON_ATLASORACLE_H
#define VRD_TESTS_CODECS_COMMON_ATLASORACLE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrdtest {

// numpy rebuilds every cell from the region's source crop, padded with its
// edge pixels, and checks that everything outside the cells is gap colour.
// One run checks every scene (each ends with a line "end"), answering a line
// per scene: numpy's start-up costs more than the checks.
inline const char* const ATLAS_ORACLE = R"PY(
import sys
import numpy as np

def read(words, count):
    return [int(w) for w in words[:count]], words[count:]

def check(lines):
    head = lines[0].split()
    W, H, B = int(head[0]), int(head[1]), int(head[2])
    atlas = np.frombuffer(bytes.fromhex(head[3]), dtype=np.uint8).reshape(H, W, B)
    covered = np.zeros((H, W), dtype=bool)
    errors = []
    for n, line in enumerate(lines[1:]):
        w = line.split()
        x0, x1, y0, y1, sw, sh, sb, cx0, cx1, cy0, cy1 = [int(v) for v in w[:11]]
        src = np.frombuffer(bytes.fromhex(w[11]), dtype=np.uint8).reshape(sh, sw, sb)
        crop = src[cy0:cy1, cx0:cx1, :]
        if sb < B:
            crop = np.concatenate([crop, np.full(crop.shape[:2] + (B - sb,), 255, np.uint8)], axis=2)
        gx, gy = (x1 - x0) - crop.shape[1], (y1 - y0) - crop.shape[0]
        expected = np.pad(crop, ((gy // 2, gy - gy // 2), (gx // 2, gx - gx // 2), (0, 0)), mode="edge")
        got = atlas[y0:y1, x0:x1, :]
        if got.shape != expected.shape or not np.array_equal(got, expected):
            errors.append("region %d differs" % n)
        covered[y0:y1, x0:x1] = True
    if np.any(atlas[~covered] != 0):
        errors.append("gap not 0")
    return "; ".join(errors) if errors else "ok"

scene = []
for line in sys.stdin.read().split("\n"):
    if line == "end":
        print(check(scene))
        scene = []
    elif line.strip():
        scene.append(line)
)PY";

inline std::string hexOf(const uint8_t* bytes, size_t count) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_ATLASORACLE_H
