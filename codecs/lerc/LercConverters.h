//===- codecs/lerc/LercConverters.h - Textures to LERC1 and LERC2 blobs ---===//
#ifndef VRD_CODECS_LERC_LERCCONVERTERS_H
#define VRD_CODECS_LERC_LERCCONVERTERS_H

#include <cstdint>
#include <memory>
#include <vector>

namespace vrdx {
class Texture;
}

namespace lerc {

struct LercEncoderOptions;

/// Turns one one-channel texture (GREY8, GREY16 or FLOAT32) into a blob.
/// Multi-band textures throw std::invalid_argument "Multi band textures are
/// not (yet) supported.", other formats "No way to convert texture to lerc
/// format"; a blob that cannot be made throws std::runtime_error
/// "lerc encoder: failed to encode texture".
class Converter {
public:
  virtual ~Converter();
  virtual std::vector<uint8_t> convert(const vrdx::Texture& texture, const LercEncoderOptions& options) = 0;
};

/// One byte per pixel of the texture's buffer, row 0 first: 1 for a valid
/// pixel, 0 for a no-data or NaN one.
std::vector<uint8_t> computeValidPixels(const vrdx::Texture& texture);

namespace V1 {
/// LERC1 through the LERC1 writer; the blob ends with its writer's 3 zero
/// spare bytes.
class Lerc1Converter : public Converter {
public:
  std::vector<uint8_t> convert(const vrdx::Texture& texture, const LercEncoderOptions& options) override;
};
} // namespace V1

namespace V2 {
/// LERC2 through the LERC library's C interface, one band.
class Lerc2Converter : public Converter {
public:
  std::vector<uint8_t> convert(const vrdx::Texture& texture, const LercEncoderOptions& options) override;
};
} // namespace V2

/// The converter of \p useLerc2.
std::unique_ptr<Converter> createConverter(bool useLerc2);

} // namespace lerc

#endif // VRD_CODECS_LERC_LERCCONVERTERS_H
