//===- core/derivation/AutoTags.h - Names of the automatic tags -----------===//
//
// The tags that shape operations put on faces by themselves, as a name table
// the tag builtins convert tag texts with. The process-wide table is built by
// the shape operations; a derivation context keeps its own copy.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_AUTOTAGS_H
#define VRD_CORE_DERIVATION_AUTOTAGS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// Tag-name components and their ids: the map from text to id and the texts
/// in id order.
struct AutoTagNames {
  std::map<std::wstring, int32_t> mIds;
  std::vector<std::wstring> mTexts;
};

class AutoTags {
public:
  /// The process-wide table, built once. Throws std::runtime_error
  /// "not implemented: AutoTags::getNames" until the shape operations build it.
  static const AutoTagNames& getNames();
};

#endif // VRD_CORE_DERIVATION_AUTOTAGS_H
