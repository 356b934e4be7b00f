//===- core/derivation/SRData.h - What one rule run's structure recorded ---===//
//
// The split and repeat structure of one rule run of a shape, kept in the
// shape tree and exported to the host so that local edits can address single
// split elements and repetitions. Shared by reference counting; never changed
// once made.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_SRDATA_H
#define VRD_CORE_DERIVATION_SRDATA_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SRData {
  /// One node of the run's structure, in pre-order.
  struct Entry {
    /// Distinct names written at the node, in ascending order.
    std::vector<std::shared_ptr<const std::wstring>> mWrittenNames;
    /// Distinct names read at the node, in ascending order.
    std::vector<std::shared_ptr<const std::wstring>> mReadNames;
    /// Child indices from the root; the root's path is (0).
    std::vector<uint32_t> mPath;
  };

  std::vector<Entry> mEntries;
  /// Entry i: the path of the node at which successor i was made.
  std::vector<std::vector<uint32_t>> mShapePaths;
};

#endif // VRD_CORE_DERIVATION_SRDATA_H
