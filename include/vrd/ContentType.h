//===- vrd/ContentType.h - Kinds of content -------------------------------===//
#ifndef VRD_CONTENTTYPE_H
#define VRD_CONTENTTYPE_H

#include <cstdint>

namespace vrd {

/// The kind of a piece of content: what a decoder produces, what an encoder
/// consumes, what an output or a cache section holds. The numbers are fixed;
/// the cache indexes its sections by them.
enum ContentType : int32_t {
  CT_UNDEFINED = 0,
  CT_GEOMETRY = 1,
  CT_MATERIAL = 2,
  CT_TEXTURE = 3,
  CT_SHADER = 4,
  CT_SRB = 5, ///< a compiled rule file
  CT_INITIALSHAPE = 6,
  CT_SRLERROR = 7,
  CT_SRLPRINT = 8,
  CT_SRLREPORT = 9,
  CT_ATTRIBUTE = 10,
  CT_SHAPETREE = 11,
  CT_STRING = 12,
  CT_TABLE = 13,
  CT_COUNT = 14 ///< the number of kinds; not a kind
};

} // namespace vrd

#endif // VRD_CONTENTTYPE_H
