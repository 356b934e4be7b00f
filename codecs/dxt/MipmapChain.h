//===- codecs/dxt/MipmapChain.h - Mipmap levels that keep their cut-outs --===//
//
// Each level is a box-filtered half of the one before. Averaging thins out
// alpha-tested cut-outs (foliage, fences) level by level, so every level's
// alpha is scaled until the share of pixels passing the alpha test at 0.5
// equals that of the full-size image.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_DXT_MIPMAPCHAIN_H
#define VRD_CODECS_DXT_MIPMAPCHAIN_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dxt {

/// The alpha-test reference the levels keep their coverage at.
constexpr float ALPHA_REFERENCE = 0.5f;

/// A level in the working precision: four floats (0 … 1) per pixel, in the
/// channel order of the image it was made from (alpha last).
struct FloatLevel {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> pixels;
};

/// The number of levels of the full chain from width × height down to 1 × 1.
uint32_t countMipmapLevels(uint32_t width, uint32_t height);

/// The share of pixels of four-byte pixels \p bytes (alpha in byte 3) whose
/// alpha passes the test at ALPHA_REFERENCE.
double alphaTestCoverage(const uint8_t* bytes, size_t pixelCount);

/// The next level of \p bytes (width × height pixels of four bytes): each
/// side halved (at least 1), every target pixel the area-weighted mean of
/// the source pixels it covers.
FloatLevel downsampleBox(const uint8_t* bytes, uint32_t width, uint32_t height);
/// The same for a level in working precision.
FloatLevel downsampleBox(const FloatLevel& level);

/// Scales the alpha of \p level (clamped to 1) so that the share of its
/// pixels passing the alpha test comes as close to \p coverage as a search
/// over scale factors from 0 to 4 finds.
void scaleAlphaToCoverage(FloatLevel& level, double coverage);

/// \p level as four bytes per pixel, rounded, into \p bytes (resized).
void quantize(const FloatLevel& level, std::vector<uint8_t>& bytes);

} // namespace dxt

#endif // VRD_CODECS_DXT_MIPMAPCHAIN_H
