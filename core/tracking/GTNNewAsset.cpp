//===- core/tracking/GTNNewAsset.cpp - Geometry replaced ------------------===//
#include "core/tracking/GTNNewAsset.h"

#include <ostream>
#include <string>

// Verifies the point where tracking restarts: the node's own tracker may be checked, but its
// single child must have none, and the child's subtree is visited only once the node itself has
// passed.
GTNNewAsset::~GTNNewAsset() = default;

bool GTNNewAsset::check(std::ostream& out) const {
  bool valid = checkTracker(out);
  // A wrong count does not end the check; the children present are still examined and reported.
  if (mChildren.size() != 1) {
    out << "  GTNNewAsset has " << std::to_string(mChildren.size()) << " children! Expected 1!\n";
    valid = false;
  }
  for (const std::shared_ptr<GTNode>& child : mChildren) {
    if (!child) {
      out << "  GTNNewAsset has nullptr child!\n";
      valid = false;
    } else if (child->mMeshTracker) {
      out << "  GTNNewAsset child has a mesh tracker! Expected to have none!\n";
      valid = false;
    }
  }
  if (!valid) {
    out << "GTNNewAsset::check() failed!\n";
    return false;
  }
  return checkChildren(out);
}
