//===- core/tracking/GTNode.cpp - Nodes of the geometry-tracking tree -----===//
#include "core/tracking/GTNode.h"

#include <algorithm>
#include <ostream>
#include <string>

// Checks the tracking tree from a node downwards. A plain node first checks its own tracker, then
// compares it with each child's, and only when all of that holds calls the children's virtual
// check, so each node class applies its own rules. A failure further down is passed up as false
// without another closing line, which leaves the last line naming the class whose own rules were
// broken.
GTNode::~GTNode() = default;

GTNLeaf::~GTNLeaf() = default;

const wchar_t* meshTypeName(int meshType) {
  switch (meshType) {
  case 1: return L"faces";
  case 2: return L"edges";
  case 3: return L"vertices";
  default: return L"";
  }
}

bool GTNode::checkTracker(std::ostream& out) const {
  // An untracked node passes, because a null tracker is a legal state.
  return !mMeshTracker || mMeshTracker->check(out);
}

bool GTNode::checkChildren(std::ostream& out) const {
  // Null children are skipped here; the check methods that call this report them beforehand.
  for (const std::shared_ptr<GTNode>& child : mChildren)
    if (child && !child->check(out))
      return false;
  return true;
}

/// The root vertices a component tracker ties to, as a sorted set.
static std::vector<uint32_t> rootVertexSet(const std::optional<ComponentTracker>& tracker) {
  std::vector<uint32_t> roots;
  if (tracker)
    for (const ComponentTracker::VertexInfo& info : tracker->mVertexInfos)
      if (info.mRootVertexIndex != util::kNoIndex)
        roots.push_back(info.mRootVertexIndex);
  // Sorting must come first, since std::unique drops only neighbouring duplicates: roots 2, 0, 2
  // become 0, 2.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

static const util::IndexList& rootFaces(const std::optional<ComponentTracker>& tracker) {
  // Static, so that the reference returned for an absent tracker stays valid; absent and empty
  // trackers thus compare as equal.
  static const util::IndexList none;
  return tracker ? tracker->mRootFaceIndices : none;
}

// Needs mMeshTracker to be set, which check tests before calling.
bool GTNode::checkChildTracker(const GTNode& child, std::ostream& out) const {
  if (!child.mMeshTracker) {
    out << "  GTNode has a mesh tracker but child does NOT!\n";
    return false;
  }
  // A child that shares its parent's tracker cannot differ from it, so the comparison is skipped.
  if (child.mMeshTracker == mMeshTracker)
    return true;
  bool valid = true;
  const std::vector<MeshTracker::MeshInfo>& parentInfos = mMeshTracker->mMeshInfos;
  const std::vector<MeshTracker::MeshInfo>& childInfos = child.mMeshTracker->mMeshInfos;
  if (parentInfos.size() != childInfos.size()) {
    out << "  mMeshInfos.size() (parent) != mMeshInfos.size() (child)!\n";
    valid = false;
  }
  // Infos past the shorter list have nothing to be compared with.
  const size_t common = std::min(parentInfos.size(), childInfos.size());
  for (size_t i = 0; i < common; ++i)
    if (parentInfos[i].mRootMeshIndex != childInfos[i].mRootMeshIndex) {
      const std::string index = std::to_string(i);
      out << "  mMeshInfos[" << index << "].mRootMeshIndex (parent) != mMeshInfos[" << index
          << "].mRootMeshIndex (child)!\n";
      valid = false;
    }
  const bool parentTracksVertices = mMeshTracker->hasComponentTrackers();
  const bool childTracksVertices = child.mMeshTracker->hasComponentTrackers();
  if (parentTracksVertices && !childTracksVertices) {
    out << "  GTNode has component trackers but child does NOT!\n";
    return false;
  }
  if (!parentTracksVertices && childTracksVertices) {
    out << "  GTNode has NO component trackers but child does!\n";
    return false;
  }
  // Neither side tracks vertices at this point, so the mesh comparison above decides the result.
  if (!parentTracksVertices)
    return valid;
  for (size_t i = 0; i < common; ++i) {
    const std::optional<ComponentTracker>& parent = parentInfos[i].mComponentTracker;
    const std::optional<ComponentTracker>& other = childInfos[i].mComponentTracker;
    if (rootFaces(parent) != rootFaces(other)) {
      out << "  mMeshInfos[" << std::to_string(i)
          << "].mComponentTracker stores different root face indices in parent and child!\n";
      valid = false;
    }
    // Compared as sets because the child may have gained vertices without a root or several
    // vertices with the same one: {2, none, 0, 2} matches {0, 2}. A root vertex present on one
    // side only is an error.
    if (rootVertexSet(parent) != rootVertexSet(other)) {
      out << "  mMeshInfos[" << std::to_string(i)
          << "].mComponentTracker stores different root vertex indices in parent and child!\n";
      valid = false;
    }
  }
  return valid;
}

bool GTNode::check(std::ostream& out) const {
  bool valid = checkTracker(out);
  for (const std::shared_ptr<GTNode>& child : mChildren) {
    if (!child) {
      out << "  GTNode has nullptr child!\n";
      valid = false;
    } else if (mMeshTracker) {
      // The call stands left of the && so that this child is compared and its problems are written
      // even after an earlier failure.
      valid = checkChildTracker(*child, out) && valid;
    } else if (child->mMeshTracker) {
      out << "  GTNode has NO mesh tracker but child does!\n";
      valid = false;
    }
  }
  if (!valid) {
    out << "GTNode::check() failed!\n";
    return false;
  }
  return checkChildren(out);
}

// Does not descend: children are themselves an error here, so their own state is not examined.
bool GTNLeaf::check(std::ostream& out) const {
  bool valid = checkTracker(out);
  if (!mChildren.empty()) {
    out << "  GTNLeaf has children!\n";
    valid = false;
  }
  if (!valid)
    out << "GTNLeaf::check() failed!\n";
  return valid;
}
