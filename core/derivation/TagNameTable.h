//===- core/derivation/TagNameTable.h - Tag components as numbers ---------===//
//
// Tags are stored, compared and matched as lists of integers; a table turns
// each component text into an id. Ids are handed out in the order texts are
// first seen and never change. Worker threads of one generate call share a
// derivation's table: look-ups, by far the common case, take the shared
// lock only.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_TAGNAMETABLE_H
#define VRD_CORE_DERIVATION_TAGNAMETABLE_H

#include "util/TagSetTable.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

class TagNameTable {
public:
  TagNameTable() = default;
  /// The texts and ids of \p other, with a lock of its own.
  TagNameTable(const TagNameTable& other);
  TagNameTable& operator=(const TagNameTable&) = delete;

  /// The id of \p text, entered with the next id when it is new.
  uint32_t intern(const std::wstring& text);
  /// The components of \p tag (after its kind) joined by "."; "" for a list
  /// shorter than two elements.
  std::wstring toString(const util::Tag& tag) const;
  /// The text of \p id; null for an id not handed out.
  std::shared_ptr<const std::wstring> text(uint32_t id) const;
  std::size_t size() const;

private:
  mutable std::shared_mutex mLock;
  std::map<std::wstring, uint32_t> mIds;
  std::vector<std::shared_ptr<const std::wstring>> mTexts;
};

#endif // VRD_CORE_DERIVATION_TAGNAMETABLE_H
