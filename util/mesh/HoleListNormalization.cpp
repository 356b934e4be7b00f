//===- util/mesh/HoleListNormalization.cpp - Cleaning a hole list ---------===//
#include "util/HoleListNormalization.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

void normalizeHolesArray(const uint32_t* holes, size_t count, size_t faceCount, util::IndexList& out) {
  out.clear();
  if (count < 2 || holes[count - 1] != util::kNoIndex)
    return;
  // Outer faces in order of first appearance, each with its holes.
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> groups;
  std::unordered_map<uint32_t, size_t> groupOf;
  std::unordered_set<uint64_t> listed; // (outer << 32) | hole
  for (size_t k = 0; k < count;) {
    const uint32_t outer = holes[k];
    if (outer == util::kNoIndex) { // an empty group
      ++k;
      continue;
    }
    size_t end = k + 1;
    while (holes[end] != util::kNoIndex) // the list ends with one
      ++end;
    if (outer < faceCount) {
      auto found = groupOf.emplace(outer, groups.size());
      if (found.second)
        groups.emplace_back(outer, std::vector<uint32_t>());
      std::vector<uint32_t>& kept = groups[found.first->second].second;
      for (size_t j = k + 1; j < end; ++j) {
        const uint32_t hole = holes[j];
        if (hole < faceCount && hole != outer && listed.insert((uint64_t(outer) << 32) | hole).second)
          kept.push_back(hole);
      }
    }
    k = end + 1;
  }
  for (const auto& group : groups) {
    if (group.second.empty())
      continue;
    out.push_back(group.first);
    out.insert(out.end(), group.second.begin(), group.second.end());
    out.push_back(util::kNoIndex);
  }
}
