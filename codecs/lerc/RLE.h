//===- codecs/lerc/RLE.h - Run-length coding of LERC mask bytes -----------===//
#ifndef VRD_CODECS_LERC_RLE_H
#define VRD_CODECS_LERC_RLE_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <memory>

namespace LercNS {

/// Codes byte arrays as segments of int16 counts: 1 … 32767 literal bytes,
/// -1 … -32767 one repeated byte, -32768 the end marker.
class RLE {
public:
  /// \p minNumEven equal bytes must follow before a run segment starts.
  explicit RLE(int minNumEven = 5) : mMinNumEven(minNumEven) {}
  virtual ~RLE();

  /// Exact length of the stream compress() makes; 0 for no input.
  size_t computeNumBytes(const Byte* arr, size_t numBytes) const;
  /// Allocates and fills the stream; false for no input or a failed allocation.
  bool compress(const Byte* arr, size_t numBytes, std::unique_ptr<Byte[]>& stream, size_t& streamLength) const;
  /// Expands \p stream into \p out. True only when the stream ends (end
  /// marker) inside \p streamLength and expands to exactly \p outLength bytes;
  /// never reads or writes outside either range.
  bool decompress(const Byte* stream, size_t streamLength, Byte* out, size_t outLength) const;
  /// The number of bytes \p stream expands to, read from its segment counts
  /// alone, so a caller can check it before allocating the output. False
  /// for a stream decompress() would refuse for any output length.
  static bool expandedLength(const Byte* stream, size_t streamLength, size_t& length);

private:
  int mMinNumEven;
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_RLE_H
