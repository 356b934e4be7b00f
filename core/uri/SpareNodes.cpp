//===- core/uri/SpareNodes.cpp - A thread's nodes kept for new texts ------===//
#include "core/uri/SpareNodes.h"

#include <string>

namespace vrdx {

SpareNodes::~SpareNodes() {
  while (mCount > 0)
    delete mNodes[--mCount];
}

InternNode* SpareNodes::make(std::wstring_view text, size_t hash, InternTable table) {
  if (mCount == 0)
    return new InternNode(std::wstring(text), hash, table, false);
  // Nothing else refers to a kept node: either no table ever held it, or
  // its last count dropped under its shard's lock, which ordered every
  // other thread's reads of it before these writes.
  InternNode* node = mNodes[--mCount];
  node->mText.assign(text.data(), text.size());
  node->mHash = hash;
  node->mTable = table;
  node->mRefs.store(1, std::memory_order_relaxed);
  return node;
}

void SpareNodes::keep(InternNode* node) {
  if (mCount == mNodes.size() || node->mText.capacity() > kLargestKeptCapacity) {
    delete node;
    return;
  }
  mNodes[mCount++] = node;
}

} // namespace vrdx
