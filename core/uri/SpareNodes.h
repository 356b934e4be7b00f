//===- core/uri/SpareNodes.h - A thread's nodes kept for new texts --------===//
//
// Nearly every text a URI interns is new to the tables and goes again when
// the URI does, so each makes a node and its text's buffer and frees both.
// With many threads at it, the allocator's first read of the block it hands
// out is often a miss, however recently the thread freed it. A thread keeps
// a few nodes it freed, buffers included, and writes the next new texts into
// them instead.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_SPARENODES_H
#define VRD_CORE_URI_SPARENODES_H

#include "core/uri/InternedString.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vrdx {

/// Counted nodes that no table holds and no handle refers to, kept for
/// reuse. Used only by its own thread.
class SpareNodes {
public:
  SpareNodes() = default;
  SpareNodes(const SpareNodes&) = delete;
  SpareNodes& operator=(const SpareNodes&) = delete;
  ~SpareNodes();

  /// A counted node of \p text with one count: a kept one when there is one.
  InternNode* make(std::wstring_view text, size_t hash, InternTable table);
  /// Takes \p node, which no table holds and nothing refers to any more:
  /// kept for a later make, or freed.
  void keep(InternNode* node);

private:
  // A URI makes at most a batch's worth of nodes at once. Buffers that grew
  // beyond a usual text are freed, so that a short text reusing one does not
  // hold much more than it needs.
  static constexpr size_t kMostKept = 16;
  static constexpr size_t kLargestKeptCapacity = 128;

  std::array<InternNode*, kMostKept> mNodes{};
  size_t mCount = 0;
};

} // namespace vrdx

#endif // VRD_CORE_URI_SPARENODES_H
