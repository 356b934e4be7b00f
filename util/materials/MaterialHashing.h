//===- util/materials/MaterialHashing.h - Hashes of shaders and materials -===//
#ifndef VRD_UTIL_MATERIALS_MATERIALHASHING_H
#define VRD_UTIL_MATERIALS_MATERIALHASHING_H

#include <cstdint>
#include <string>

namespace util {

/// S(s): 0 combined with each UTF-16 code unit of \p text in order.
uint64_t hashWideString(const std::wstring& text);

} // namespace util

#endif // VRD_UTIL_MATERIALS_MATERIALHASHING_H
