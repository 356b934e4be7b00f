//===- codecs/common/EmbeddedResourcePath.h - "/offset/size/name" resource paths ===//
#ifndef VRD_CODECS_COMMON_EMBEDDEDRESOURCEPATH_H
#define VRD_CODECS_COMMON_EMBEDDEDRESOURCEPATH_H

#include <cstdint>
#include <string>

namespace common {

/// A byte range inside a container file, as composite URIs of embedded
/// resources address it.
struct EmbeddedResourceRange {
  int64_t offset = 0;
  int64_t size = 0;
};

/// Parses the path "/" offset "/" size "/" name of an embedded resource (the
/// first character is dropped whatever it is; the name may be empty and is
/// not used). Offset and size are read like std::stoi reads them (leading
/// blanks and a sign allowed, the text after the digits ignored, 32-bit).
/// Each refusal logs one error line and throws vrdx::StatusException 30:
/// "Resource path is too short: <path>" (fewer than two characters),
/// "Resource path does not follow offset/size/name syntax: <path>" (not
/// three pieces), "Could not extract offset/size of embedded resource from
/// <path>" (a number that does not convert, or is negative).
EmbeddedResourceRange parseEmbeddedResourcePath(const std::wstring& path);

} // namespace common

#endif // VRD_CODECS_COMMON_EMBEDDEDRESOURCEPATH_H
