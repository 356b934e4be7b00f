//===- tests/core/shapeops/ScatterOracle.h - A replay of scatter's draws ---===//
//
// The shape generator replayed in Python: uniform draws in float32, the
// polar normal draw with glibc's logf through ctypes, the truncated draw in
// a scope and the scope frames, written from the generator's definition.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_SCATTERORACLE_H
#define VRD_TESTS_CORE_SHAPEOPS_SCATTERORACLE_H

#include "support/PythonOracle.h"

#include "util/Vector.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace scatteroracle {

using V = util::Vector3<double>;

/// Replays the shape generator: uniform draws in float32, the polar normal
/// draw with glibc's logf, the truncated draw in a scope, the scope frames.
inline const char* const kGeneratorOracle = R"PY(
import ctypes, json, math, sys
import numpy as np
f32 = np.float32
libm = ctypes.CDLL('libm.so.6')
libm.logf.restype = ctypes.c_float
libm.logf.argtypes = [ctypes.c_float]
M, A, C = 714025, 4096, 150889
job = json.loads(sys.stdin.read())
state, has, spare = job['state'], job['has'], job['spare']
def step():
    global state
    state = (A * state + C) % M
    return state
def uniform():
    return float(f32(step()) / f32(M - 1))
def normal(mean, dev):
    global has, spare
    if has:
        has = 0
        return mean + dev * spare
    while True:
        x1 = f32(2.0) * f32(step()) / f32(M - 1) - f32(1.0)
        x2 = f32(2.0) * f32(step()) / f32(M - 1) - f32(1.0)
        w = x2 * x2 + x1 * x1
        if f32(0.0) < w < f32(1.0):
            break
    f = float(f32(math.sqrt(-2.0 * float(libm.logf(float(w))) / float(w))))
    spare = float(f32(f) * x1)
    has = 1
    return float(x2) * dev * f + mean
def in_scope(size, mean, dev):
    if abs(size) <= 1e-8:
        return 0.0
    ok = lambda r: 0.0 <= r <= size if size > 0 else size <= r <= 0.0
    r = normal(mean, dev)
    while not ok(r):
        r = normal(mean, dev)
    return r
def rot(r):
    def sc(d):
        return math.sin(d * math.pi / 180.0), math.cos(d * math.pi / 180.0)
    (sx, cx), (sy, cy), (sz, cz) = sc(r[0]), sc(r[1]), sc(r[2])
    return np.array([[cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx],
                     [sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx],
                     [-sy, cy * sx, cy * cx]])
R = rot(job['rot'])
pos = np.array(job['pos'])
size = job['size']
clamped = [s if abs(s) >= 1e-5 else (1e-5 if s >= 0 else -1e-5) for s in size]
out = []
for i in range(job['n']):
    if job['kind'] == 'uniform':
        u = [uniform(), uniform(), uniform()]
        p = pos + R.dot(np.array([clamped[k] * u[k] for k in range(3)]))
    else:
        q = [in_scope(size[k], job['mean'][k], job['dev'][k]) for k in range(3)]
        p = pos + R.dot(np.array(q))
    out.append(' '.join(repr(float(c)) for c in p))
print('\n'.join(out))
print(state, has, repr(spare))
if job.get('children'):
    seeds = []
    for i in range(job['n']):
        child = (step() + 188179) % M
        grand = (A * ((A * child + C) % M) + C) % M
        seeds.append(str((grand + 188179) % M))
    print(' '.join(seeds))
)PY";

inline std::string jsonNumbers(const V& v) {
  std::string out = "[";
  vrdtest::appendOracleNumbers(out, &v.x, 1);
  out += ",";
  vrdtest::appendOracleNumbers(out, &v.y, 1);
  out += ",";
  vrdtest::appendOracleNumbers(out, &v.z, 1);
  return out + "]";
}

/// A scope and the generator state it scatters from.
struct ReplayJob {
  uint32_t state = 0;
  int32_t hasSpare = 0;
  double spare = 0.0;
  V size, position, rotation;
};

/// The replay's n points (three numbers each), its final state, cache flag
/// and cached value, and with \p children the seeds of the leaves that the
/// successors of the points create (one child copy of each point's shape,
/// then the leaf made from it).
inline std::vector<double> replay(const ReplayJob& r, int n, const char* kind, const V& mean = V(),
                                  const V& dev = V(), bool children = false) {
  std::ostringstream job;
  job << "{\"state\":" << r.state << ",\"has\":" << r.hasSpare << ",\"spare\":";
  std::string spare;
  vrdtest::appendOracleNumbers(spare, &r.spare, 1);
  job << spare << ",\"size\":" << jsonNumbers(r.size) << ",\"pos\":" << jsonNumbers(r.position)
      << ",\"rot\":" << jsonNumbers(r.rotation) << ",\"n\":" << n << ",\"kind\":\"" << kind
      << "\",\"mean\":" << jsonNumbers(mean) << ",\"dev\":" << jsonNumbers(dev)
      << ",\"children\":" << (children ? "true" : "false") << "}";
  return vrdtest::parseOracleNumbers(vrdtest::runPython(kGeneratorOracle, job.str()));
}

} // namespace scatteroracle

#endif // VRD_TESTS_CORE_SHAPEOPS_SCATTERORACLE_H
