//===- codecs/lerc/LercCorpus.h - Seeded rasters for the LERC tests -------===//
#ifndef VRD_TESTS_CODECS_LERC_LERCCORPUS_H
#define VRD_TESTS_CODECS_LERC_LERCCORPUS_H

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/Lerc2.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vrdtest {

/// One raster of the corpus: raw little-endian values of all bands, one byte
/// per pixel of validity (empty: all valid).
struct LercRaster {
  std::string name;
  int type = 0;
  int cols = 0;
  int rows = 0;
  int bands = 1;
  double maxError = 0;
  std::vector<unsigned char> values;
  std::vector<unsigned char> valid;
};

constexpr int kLercTypeSizes[8] = {1, 1, 2, 2, 4, 4, 4, 8};

/// Calls \p f with a value of the C++ element type of LERC type \p type.
template <typename F> auto withLercType(int type, F&& f) {
  switch (type) {
  case 0: return f(int8_t());
  case 1: return f(uint8_t());
  case 2: return f(int16_t());
  case 3: return f(uint16_t());
  case 4: return f(int32_t());
  case 5: return f(uint32_t());
  case 6: return f(float());
  default: return f(double());
  }
}

/// The validity bytes as our bit mask, made as the LERC interface makes it:
/// all bits set (padding included), then the invalid pixels cleared.
inline LercNS::BitMask toBitMask(const LercRaster& r) {
  LercNS::BitMask mask;
  mask.setSize(r.cols, r.rows);
  mask.setAllValid();
  for (size_t k = 0; k < r.valid.size(); ++k)
    if (r.valid[k] == 0)
      mask.setInvalid(static_cast<int64_t>(k));
  return mask;
}

/// Our encoding of \p r; \p result receives the result code.
inline std::vector<unsigned char> encodeWithOurs(const LercRaster& r, LercNS::LercResult& result) {
  const LercNS::BitMask mask = toBitMask(r);
  std::vector<unsigned char> out(r.values.size() * 2 + 4096 * static_cast<size_t>(r.bands));
  size_t written = 0;
  result = withLercType(r.type, [&](auto zero) {
    using T = decltype(zero);
    std::vector<T> data(r.values.size() / sizeof(T));
    std::memcpy(data.data(), r.values.data(), r.values.size());
    return LercNS::encodeBands<T>(data.data(), r.cols, r.rows, r.bands, r.valid.empty() ? nullptr : &mask, r.maxError,
                                  out.data(), out.size(), written);
  });
  out.resize(written);
  return out;
}

enum class Content { Constant, Ramp, Noise, Extremes, Smooth };
enum class MaskKind { AllValid, NoneValid, RandomInvalid, OneInvalid, Partial };

/// Fills \p r's values for its type and size.
inline void fillContent(LercRaster& r, Content content, std::mt19937& rng) {
  withLercType(r.type, [&](auto zero) {
    using T = decltype(zero);
    const size_t n = static_cast<size_t>(r.cols) * r.rows * r.bands;
    std::vector<T> v(n);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    const bool small = sizeof(T) == 1;
    for (size_t k = 0; k < n; ++k) {
      const size_t pixel = k % (static_cast<size_t>(r.cols) * r.rows);
      const double i = static_cast<double>(pixel / r.cols), j = static_cast<double>(pixel % r.cols);
      double x = 0;
      switch (content) {
      case Content::Constant: x = small ? 7 : 1234; break;
      case Content::Ramp:
        x = std::is_floating_point_v<T> ? i * 0.5 + j * 0.25 : std::fmod(i + 2 * j, small ? 100.0 : 30000.0);
        break;
      case Content::Noise:
        x = std::is_floating_point_v<T> ? unit(rng) * 200 - 100 : std::floor(unit(rng) * (small ? 100 : 1000));
        break;
      case Content::Extremes: x = (k % 3 == 0) ? lo : ((k % 3 == 1) ? hi : 0); break;
      case Content::Smooth: x = 60 + 50 * std::sin(i / 9.0) * std::cos(j / 13.0) + std::floor(unit(rng) * 6); break;
      }
      if (std::is_signed_v<T> && small && content == Content::Smooth)
        x -= 100;
      v[k] = static_cast<T>(x);
    }
    r.values.resize(n * sizeof(T));
    std::memcpy(r.values.data(), v.data(), r.values.size());
    return 0;
  });
}

inline void fillMask(LercRaster& r, MaskKind kind, std::mt19937& rng) {
  const size_t n = static_cast<size_t>(r.cols) * r.rows;
  r.valid.clear();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  switch (kind) {
  case MaskKind::AllValid: break;
  case MaskKind::NoneValid: r.valid.assign(n, 0); break;
  case MaskKind::RandomInvalid:
  case MaskKind::Partial:
    r.valid.resize(n);
    for (auto& b : r.valid)
      b = unit(rng) < 0.3 ? 0 : 1;
    break;
  case MaskKind::OneInvalid:
    r.valid.assign(n, 1);
    r.valid[n / 2] = 0;
    break;
  }
}

/// The seeded corpus: the eight types × four masks × seven maxErrors × five
/// sizes × four contents, plus a 16-pixel-block image, natural-looking 8-bit
/// images for Huffman coding and three-band rasters with a partial mask.
inline std::vector<LercRaster> makeLercCorpus() {
  std::vector<LercRaster> corpus;
  std::mt19937 rng(20261217);
  const double maxErrors[] = {0, 0.5, 0.7, 1, 2.9, 0.01, 1e-5};
  const int sizes[][2] = {{1, 1}, {7, 13}, {17, 9}, {64, 64}, {257, 131}};
  const MaskKind masks[] = {MaskKind::AllValid, MaskKind::NoneValid, MaskKind::RandomInvalid, MaskKind::OneInvalid};
  const char* maskNames[] = {"all", "none", "random", "one"};
  const Content contents[] = {Content::Constant, Content::Ramp, Content::Noise, Content::Extremes};
  const char* contentNames[] = {"constant", "ramp", "noise", "extremes"};
  for (int type = 0; type < 8; ++type)
    for (const auto& size : sizes)
      for (int c = 0; c < 4; ++c)
        for (int m = 0; m < 4; ++m) {
          LercRaster base;
          base.type = type;
          base.cols = size[0];
          base.rows = size[1];
          fillContent(base, contents[c], rng);
          fillMask(base, masks[m], rng);
          for (double maxError : maxErrors) {
            LercRaster r = base;
            r.maxError = maxError;
            r.name = "t" + std::to_string(type) + "_" + std::to_string(r.cols) + "x" + std::to_string(r.rows) + "_" +
                     contentNames[c] + "_" + maskNames[m] + "_e" + std::to_string(maxError);
            corpus.push_back(std::move(r));
          }
        }

  LercRaster block16;
  block16.name = "block16";
  block16.type = 2;
  block16.cols = block16.rows = 1000;
  block16.maxError = 0.5;
  block16.values.resize(1000 * 1000 * sizeof(int16_t));
  for (int i = 0; i < 1000; ++i)
    for (int j = 0; j < 1000; ++j) {
      const int16_t v = static_cast<int16_t>((i / 16) * 64 + j / 16);
      std::memcpy(&block16.values[(static_cast<size_t>(i) * 1000 + j) * sizeof v], &v, sizeof v);
    }
  corpus.push_back(block16);

  for (int type : {0, 1})
    for (MaskKind kind : {MaskKind::AllValid, MaskKind::RandomInvalid}) {
      LercRaster r;
      r.name = std::string("huffman_t") + std::to_string(type) + (kind == MaskKind::AllValid ? "_all" : "_masked");
      r.type = type;
      r.cols = 300;
      r.rows = 200;
      r.maxError = 0.5;
      fillContent(r, Content::Smooth, rng);
      fillMask(r, kind, rng);
      corpus.push_back(std::move(r));
    }

  for (int type = 0; type < 8; ++type)
    for (double maxError : {0.0, 0.5, 2.0}) {
      LercRaster r;
      r.name = "bands3_t" + std::to_string(type) + "_e" + std::to_string(maxError);
      r.type = type;
      r.cols = 37;
      r.rows = 23;
      r.bands = 3;
      r.maxError = maxError;
      fillContent(r, Content::Noise, rng);
      fillMask(r, MaskKind::Partial, rng);
      corpus.push_back(std::move(r));
    }
  return corpus;
}

/// The corpus of the interop tests, which push every raster through liblerc
/// and our code several times. Under the sanitizers, whose allocator makes
/// every large raster buffer dear, it keeps every raster except the 64x64 and
/// 257x131 ones of the grid, of which each type, content and mask keeps one
/// maximum error, rotating so that every type still meets every maximum error
/// at both sizes. The Release build checks the whole corpus.
inline std::vector<LercRaster> makeLercInteropCorpus() {
  std::vector<LercRaster> corpus = makeLercCorpus();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The grid comes first: 8 types x 5 sizes x 4 contents x 4 masks, seven
  // maximum errors each, in that nesting.
  constexpr size_t kErrors = 7, kGrid = 8 * 5 * 4 * 4 * kErrors;
  std::vector<LercRaster> subset;
  for (size_t i = 0; i < corpus.size(); ++i) {
    LercRaster& r = corpus[i];
    const bool large = i < kGrid && r.cols * r.rows >= 64 * 64;
    const size_t combination = i / kErrors; // type, size, content and mask
    if (!large || i % kErrors == combination % kErrors)
      subset.push_back(std::move(r));
  }
  return subset;
#else
  return corpus;
#endif
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_LERC_LERCCORPUS_H
