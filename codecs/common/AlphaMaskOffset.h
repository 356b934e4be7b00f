//===- codecs/common/AlphaMaskOffset.h - Where a JPEG blob's mask begins --===//
#ifndef VRD_CODECS_COMMON_ALPHAMASKOFFSET_H
#define VRD_CODECS_COMMON_ALPHAMASKOFFSET_H

#include <cstdint>
#include <optional>

namespace vrdx {
class URI;
}

namespace common {

/// The byte offset in the URI's query item "alphaMaskOffset": nothing when
/// the item is absent or empty or characters follow the number. Leading
/// white space and a sign are read as wcstoull does ("-1" is 2^64 - 1).
/// Throws std::invalid_argument "invalid stoull argument" without digits and
/// std::out_of_range "stoull argument out of range" beyond 64 bits. Callers
/// that cut a blob at the offset check it against the blob's size.
std::optional<uint64_t> getAlphaMaskOffset(const vrdx::URI& uri);

} // namespace common

#endif // VRD_CODECS_COMMON_ALPHAMASKOFFSET_H
