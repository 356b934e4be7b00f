//===- vrd/ContentType.h - Kinds of decoded content -----------------------===//
#ifndef VRD_CONTENTTYPE_H
#define VRD_CONTENTTYPE_H

#include <cstdint>

namespace vrd {

/// The kinds of content that decoders produce and caches keep, by number.
enum ContentType : int32_t {
  CT_UNDEFINED = 0,
  CT_GEOMETRY = 1,
  CT_MATERIAL = 2,
  CT_TEXTURE = 3,
  CT_SHADER = 4,
  CT_SRB = 5,
  CT_INITIALSHAPE = 6,
  CT_SRLERROR = 7,
  CT_SRLPRINT = 8,
  CT_SRLREPORT = 9,
  CT_ATTRIBUTE = 10,
  CT_SHAPETREE = 11,
  CT_STRING = 12,
  CT_TABLE = 13,
  CT_COUNT = 14
};

} // namespace vrd

#endif // VRD_CONTENTTYPE_H
