//===- codecs/lerc/BitPacking.h - Unpacking top-first 32-bit words --------===//
#ifndef VRD_CODECS_LERC_BITPACKING_H
#define VRD_CODECS_LERC_BITPACKING_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>

namespace LercNS {

/// Unpacks \p n values of \p bits (1 … 31) bits from 32-bit little-endian words
/// filled from the most significant bit down, as LERC1 and LERC2 before
/// version 3 store them; the last word keeps only its ⌈r / 8⌉ top bytes.
/// Reads exactly ⌈n × bits / 8⌉ bytes at \p ptr (the caller checks them).
void unpackMsbWords(const Byte* ptr, uint32_t* out, size_t n, int bits);

} // namespace LercNS

#endif // VRD_CODECS_LERC_BITPACKING_H
