//===- util/mesh/FaceReplacements.h - Faces that took the place of others -===//
//
// Operations that merge or split faces record, per face, the faces that
// took its place; those may have been replaced in turn. Resolving a face
// follows the records to the faces that stand for it now. Merges record one
// replacement each, so a large coplanar merge makes long chains, and the
// faces of one hole group share them: every face is resolved once and its
// answer kept. A record that leads back to a face still being resolved
// (a cycle) adds nothing.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_FACEREPLACEMENTS_H
#define UTIL_MESH_FACEREPLACEMENTS_H

#include "util/MeshFace.h"

#include <cstdint>
#include <map>
#include <unordered_map>

namespace util {

class FaceReplacementResolver {
public:
  /// \p replacements: a face to the faces that took its place, in order; it
  /// must outlive the resolver.
  explicit FaceReplacementResolver(const std::map<uint32_t, IndexList>& replacements) : mReplacements(replacements) {}

  /// Appends to \p out what \p face resolves to: itself when it has no
  /// record (or a record naming only itself), else, in record order, what
  /// each replacement resolves to.
  void resolve(uint32_t face, IndexList& out);
  /// Records followed and answers looked up so far: the work done.
  uint64_t steps() const { return mSteps; }

private:
  /// The record of \p face, or null when it stands for itself.
  const IndexList* recordOf(uint32_t face) const;

  const std::map<uint32_t, IndexList>& mReplacements;
  std::unordered_map<uint32_t, IndexList> mResolved;
  uint64_t mSteps = 0;
};

} // namespace util

#endif // UTIL_MESH_FACEREPLACEMENTS_H
