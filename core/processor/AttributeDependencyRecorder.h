//===- core/processor/AttributeDependencyRecorder.h - Attribute reads -----===//
#ifndef VRD_CORE_PROCESSOR_ATTRIBUTEDEPENDENCYRECORDER_H
#define VRD_CORE_PROCESSOR_ATTRIBUTEDEPENDENCYRECORDER_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/// What the attribute computations of one processor's runs depend on: a
/// stack of records, one per attribute whose value is being computed, each
/// listing the ids of the attributes it read (-1 for anything that is not an
/// attribute), the ids read outside such records, and the finished
/// dependency lists by attribute id. Made only when the processor tracks
/// reads; belongs to that processor.
class AttributeDependencyRecorder {
public:
  /// The marker of a dependency on shape state rather than an attribute.
  static constexpr int32_t NON_ATTRIBUTE = -1;

  struct Record {
    std::wstring mName;
    std::vector<int32_t> mIds;
  };

  /// Appends NON_ATTRIBUTE to the top record when one is open.
  void recordNonAttribute() {
    if (!mRecords.empty())
      mRecords.back().mIds.push_back(NON_ATTRIBUTE);
  }

  /// Closes the top record after attribute \p id was written: its list
  /// becomes id's dependencies, and id is read by the record beneath.
  void completeWrite(int32_t id);

  /// Forgets everything (a processor's reset).
  void clear();

  /// Ids read outside the records.
  std::vector<int32_t> mReads;
  /// Open records, innermost last.
  std::vector<Record> mRecords;
  /// Finished dependency lists by attribute id.
  std::unordered_map<int32_t, std::vector<int32_t>> mDependencies;
};

#endif // VRD_CORE_PROCESSOR_ATTRIBUTEDEPENDENCYRECORDER_H
