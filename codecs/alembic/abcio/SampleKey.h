//===- codecs/alembic/abcio/SampleKey.h - Digest keys of samples ----------===//
//
// The 16-byte key written in front of every non-empty sample: MurmurHash3
// x64 128 (seed 0) of the sample's bytes, the two 64-bit halves stored
// little-endian. String samples are hashed as written: each string followed
// by one NUL.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ALEMBIC_ABCIO_SAMPLEKEY_H
#define VRD_CODECS_ALEMBIC_ABCIO_SAMPLEKEY_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace abcio {

using SampleDigest = std::array<std::uint8_t, 16>;

SampleDigest digestSample(const void* bytes, std::size_t count);

} // namespace abcio

#endif
