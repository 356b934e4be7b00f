//===- codecs/dxt/MipmapChain.cpp - Mipmap levels that keep their cut-outs ===//
#include "codecs/dxt/MipmapChain.h"

#include <algorithm>
#include <cmath>

namespace dxt {

namespace {

// Makes the smaller levels of a mipmap chain in floating point and turns them into bytes.
// downsample averages the source pixels under each target pixel, using weights that boxTaps works
// out separately for columns and rows. scaleAlphaToCoverage then searches one alpha factor for the
// whole level, aiming at the share alphaTestCoverage measured, and quantize rounds the result. The
// functions share no state, so the caller keeps the order: downsample, scale, quantize.
constexpr float BYTE_TO_UNIT = 1.0f / 255.0f;
// Scale factors searched for the alpha coverage, and the steps of the search.
constexpr float MAX_ALPHA_SCALE = 4.0f;
// After the first try at 1, at most the stretch from 1 to 4 is left and each step halves it, so 16
// steps narrow the factor to less than 0.0001.
constexpr int ALPHA_SCALE_STEPS = 16;

struct Tap {
  uint32_t index;
  float weight;
};

// The source pixels each target pixel of one axis covers, with the share of
// the target pixel each one fills (the weights of one target sum to 1).
struct AxisTaps {
  std::vector<uint32_t> first; // target i uses taps[first[i] .. first[i + 1])
  std::vector<Tap> taps;
};

// Size 5 to target 2 gives a scale of 2.5: target 0 takes pixels 0 and 1 at weight 0.4 and pixel 2
// at 0.2, target 1 takes pixel 2 at 0.2 and pixels 3 and 4 at 0.4. An even size halved gives two
// taps of 0.5, and size 1 keeps one tap of weight 1.
AxisTaps boxTaps(uint32_t size, uint32_t target) {
  AxisTaps axis;
  axis.first.reserve(target + 1);
  axis.taps.reserve(static_cast<size_t>(target) * 3);
  const double scale = static_cast<double>(size) / target;
  for (uint32_t i = 0; i < target; ++i) {
    axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
    const double lo = i * scale;
    const double hi = (i + 1) * scale;
    for (auto s = static_cast<uint32_t>(lo); s < size && s < hi; ++s) {
      const double overlap = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
      // Rounding in lo and hi can leave a sliver of a neighbouring pixel, which is dropped here.
      if (overlap > 1e-9)
        axis.taps.push_back({s, static_cast<float>(overlap / scale)});
    }
  }
  // The closing entry lets the last target read first[i + 1] like the others.
  axis.first.push_back(static_cast<uint32_t>(axis.taps.size()));
  return axis;
}

uint32_t half(uint32_t size) {
  return std::max<uint32_t>(1, size / 2);
}

// Area-weighted downsampling; \p unit maps a source sample to 0 … 1.
template <typename Sample> FloatLevel downsample(const Sample* source, uint32_t width, uint32_t height, float unit) {
  FloatLevel level;
  level.width = half(width);
  level.height = half(height);
  // The weighted rows are added up in place, so the pixels must start at zero.
  level.pixels.assign(static_cast<size_t>(level.width) * level.height * 4, 0.0f);
  const AxisTaps columns = boxTaps(width, level.width);
  const AxisTaps rows = boxTaps(height, level.height);
  for (uint32_t y = 0; y < level.height; ++y) {
    float* target = level.pixels.data() + static_cast<size_t>(y) * level.width * 4;
    for (uint32_t r = rows.first[y]; r < rows.first[y + 1]; ++r) {
      const Tap row = rows.taps[r];
      const Sample* line = source + static_cast<size_t>(row.index) * width * 4;
      const float rowWeight = row.weight * unit;
      for (uint32_t x = 0; x < level.width; ++x) {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (uint32_t c = columns.first[x]; c < columns.first[x + 1]; ++c) {
          const Tap column = columns.taps[c];
          const Sample* pixel = line + static_cast<size_t>(column.index) * 4;
          for (int k = 0; k < 4; ++k)
            sum[k] += column.weight * static_cast<float>(pixel[k]);
        }
        for (int k = 0; k < 4; ++k)
          target[x * 4 + k] += rowWeight * sum[k];
      }
    }
  }
  return level;
}

// The comparison is strict, as in alphaTestCoverage. Both must use the same rule, or the search
// would aim at a share counted differently.
size_t countPassing(const std::vector<float>& alphas, float scale) {
  size_t passing = 0;
  for (const float alpha : alphas)
    passing += alpha * scale > ALPHA_REFERENCE ? 1 : 0;
  return passing;
}

} // namespace

// Follows the longer side down to 1, dropping fractions as half does: 5 × 3 gives 5, 2, 1, so
// three levels.
uint32_t countMipmapLevels(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t side = std::max(width, height); side > 1; side /= 2)
    ++levels;
  return levels;
}

double alphaTestCoverage(const uint8_t* bytes, size_t pixelCount) {
  if (pixelCount == 0)
    return 0.0;
  size_t passing = 0;
  for (size_t i = 0; i < pixelCount; ++i)
    passing += static_cast<float>(bytes[i * 4 + 3]) * BYTE_TO_UNIT > ALPHA_REFERENCE ? 1 : 0;
  return static_cast<double>(passing) / static_cast<double>(pixelCount);
}

FloatLevel downsampleBox(const uint8_t* bytes, uint32_t width, uint32_t height) {
  return downsample(bytes, width, height, BYTE_TO_UNIT);
}

FloatLevel downsampleBox(const FloatLevel& level) {
  return downsample(level.pixels.data(), level.width, level.height, 1.0f);
}

void scaleAlphaToCoverage(FloatLevel& level, double coverage) {
  const size_t count = level.pixels.size() / 4;
  if (count == 0)
    return;
  std::vector<float> alphas(count);
  for (size_t i = 0; i < count; ++i)
    alphas[i] = level.pixels[i * 4 + 3];

  // Compared as pixel counts: the coverage is a share of another level's size.
  const double wanted = coverage * static_cast<double>(count);
  float low = 0.0f;
  float high = MAX_ALPHA_SCALE;
  // Trying 1 first leaves a level whose coverage already matches unchanged.
  float scale = 1.0f;
  for (int step = 0; step < ALPHA_SCALE_STEPS; ++step) {
    const auto passing = static_cast<double>(countPassing(alphas, scale));
    // Halving works because a larger factor cannot make fewer pixels pass. With alphas 0.4, 0.4,
    // 0.1, 0.1 and two wanted, factor 1 passes none, so low becomes 1; the next try, 2.5, passes
    // exactly two and ends the search.
    if (passing < wanted)
      low = scale;
    else if (passing > wanted)
      high = scale;
    else
      break;
    scale = 0.5f * (low + high);
  }
  if (scale == 1.0f)
    return;
  for (size_t i = 0; i < count; ++i)
    level.pixels[i * 4 + 3] = std::min(1.0f, alphas[i] * scale);
}

void quantize(const FloatLevel& level, std::vector<uint8_t>& bytes) {
  bytes.resize(level.pixels.size());
  for (size_t i = 0; i < level.pixels.size(); ++i) {
    const float value = std::clamp(level.pixels[i], 0.0f, 1.0f);
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 and is stored as
    // 128.
    bytes[i] = static_cast<uint8_t>(value * 255.0f + 0.5f);
  }
}

} // namespace dxt
