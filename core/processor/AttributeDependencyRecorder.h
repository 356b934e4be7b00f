//===- core/processor/AttributeDependencyRecorder.h - Attribute reads -----===//
#ifndef VRD_CORE_PROCESSOR_ATTRIBUTEDEPENDENCYRECORDER_H
#define VRD_CORE_PROCESSOR_ATTRIBUTEDEPENDENCYRECORDER_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// What the attribute computations of one processor's runs depend on: a
/// stack of records, one per attribute whose value is being computed, each
/// listing the ids of the attributes it read (-1 for anything that is not an
/// attribute), the ids read while reads are collected, and the finished
/// dependency lists by attribute id. Made only when the processor tracks
/// reads; belongs to that processor.
///
/// The collect-reads flag switches between the two uses: a derivation's
/// runs collect the ids their rules read; the attribute initialisation
/// records, for each attribute it computes, what that value was made of.
class AttributeDependencyRecorder {
public:
  /// The marker of a dependency on shape state rather than an attribute.
  static constexpr int32_t NON_ATTRIBUTE = -1;

  struct Record {
    std::wstring mName;
    std::vector<int32_t> mIds;
  };

  /// A read of attribute \p id: into the read set while reads are
  /// collected, else into the top record when one is open.
  void recordRead(int32_t id) {
    if (mCollectReads)
      mReads.insert(id);
    else if (!mRecords.empty())
      mRecords.back().mIds.push_back(id);
  }

  /// Appends NON_ATTRIBUTE to the top record when one is open.
  void recordNonAttribute() {
    if (!mRecords.empty())
      mRecords.back().mIds.push_back(NON_ATTRIBUTE);
  }

  /// Opens the record of the attribute \p name whose value is about to be
  /// computed (its look-up found no value).
  void openFrame(const std::wstring& name) { mRecords.push_back(Record{name, {}}); }

  /// Closes the top record after attribute \p id was written, unless reads
  /// are collected: its list becomes id's dependencies, and id is read by
  /// the record beneath.
  void completeWrite(int32_t id);

  /// Whether completeWrite would change anything (the caller may then skip
  /// looking up the id).
  bool completesWrites() const { return !mCollectReads && !mRecords.empty(); }

  /// Forgets everything (a processor's reset); the flag stays.
  void clear();

  bool mCollectReads = false;
  /// Ids read while reads were collected.
  std::unordered_set<int32_t> mReads;
  /// Open records, innermost last.
  std::vector<Record> mRecords;
  /// Finished dependency lists by attribute id.
  std::unordered_map<int32_t, std::vector<int32_t>> mDependencies;
};

#endif // VRD_CORE_PROCESSOR_ATTRIBUTEDEPENDENCYRECORDER_H
