//===- codecs/citygml/Identifiers.h - Identifiers the encoder makes up ----===//
#ifndef VRD_CODECS_CITYGML_IDENTIFIERS_H
#define VRD_CODECS_CITYGML_IDENTIFIERS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace gml {

/// A fresh random version-4 UUID in its 36-character lower-case text form,
/// drawn again until it begins with a letter, so that it is a valid XML id.
/// Thread-safe: one process-wide generator under one mutex, made on first
/// use (nothing is opened when the library loads). Throws what the random
/// source throws (std::runtime_error from the generator); no identifier is
/// returned then and the next call tries again.
std::wstring generateId();

/// Sixteen random bytes per call.
using IdByteSource = std::function<void(std::array<uint8_t, 16>&)>;

/// Tests only: draws from \p source instead of the operating system's
/// random source; an empty function restores that.
void setIdByteSourceForTesting(IdByteSource source);

/// Tests only: how many times the operating system's generator was made.
size_t idGeneratorConstructionCount();

} // namespace gml

#endif // VRD_CODECS_CITYGML_IDENTIFIERS_H
