//===- codecs/lerc/LercFuzzHarness.h - Every LERC reader over one input ---===//
//
// One function over bytes, so the mutation sweep of the tests and a libFuzzer
// target can share it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_LERC_LERCFUZZHARNESS_H
#define VRD_TESTS_CODECS_LERC_LERCFUZZHARNESS_H

#include "codecs/lerc/LercInterface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrdtest {

/// Decodes at most this many elements per call, so hostile sizes cannot make
/// the harness itself allocate much.
constexpr uint64_t kLercFuzzMaxElements = uint64_t(1) << 20;

inline bool isLercResult(LercNS::LercResult r) {
  return static_cast<int32_t>(r) >= 0 && static_cast<int32_t>(r) <= 3;
}

/// Describes \p data and, when the described sizes are small, decodes it as
/// described and as a fixed 8 × 8 Float32 band. True when every call answered
/// a result code.
inline bool lercReadAll(const uint8_t* data, size_t size) {
  using namespace LercNS;
  const uint32_t blobSize = static_cast<uint32_t>(size);
  uint32_t info[7] = {};
  double ranges[3] = {};
  bool ok = true;
  const LercResult described = getLercBlobInfo(size == 0 ? nullptr : data, blobSize, info, ranges, 7, 3);
  ok = ok && isLercResult(described);
  if (size == 0)
    return ok;
  if (described == LercResult::Success) {
    const uint64_t elements = uint64_t(info[2]) * info[3] * (info[4] == 0 ? 1 : info[4]);
    if (info[1] <= 7 && info[2] > 0 && info[3] > 0 && info[4] > 0 && elements <= kLercFuzzMaxElements &&
        info[2] <= INT32_MAX && info[3] <= INT32_MAX) {
      std::vector<double> values(static_cast<size_t>(elements));
      std::vector<Byte> valid(static_cast<size_t>(uint64_t(info[2]) * info[3]));
      ok = ok && isLercResult(decodeLercBlob(data, blobSize, valid.data(), static_cast<int32_t>(info[2]),
                                             static_cast<int32_t>(info[3]), static_cast<int32_t>(info[4]), info[1],
                                             values.data()));
    }
  }
  std::vector<float> fixed(64);
  std::vector<Byte> fixedValid(64);
  ok = ok && isLercResult(decodeLercBlob(data, blobSize, fixedValid.data(), 8, 8, 1, 6, fixed.data()));
  return ok;
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_LERC_LERCFUZZHARNESS_H
