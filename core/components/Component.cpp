//===- core/components/Component.cpp - Vertices, edges, faces and groups -===//
#include "core/components/Component.h"

#include "core/components/ComponentSource.h"

#include <utility>

namespace {

// Multiplies by the upper 3x3 part only; elements 12 to 14 are not read, so a translation leaves
// the normal alone. Cofactors keep a normal perpendicular to its surface under uneven scaling: a
// scale of (2, 1, 1) has cofactors (1, 2, 2) on the diagonal, which turn the direction (1, 1, 0)
// into (1, 2, 0) before normalising.
util::Vector3<double> carryNormal(const util::Matrix<double>& cofactors, const util::Vector3<double>& normal) {
  // Column-major: element (row r, column c) is at c * 4 + r.
  const double* m = cofactors.data();
  util::Vector3<double> out(m[0] * normal.x + m[4] * normal.y + m[8] * normal.z,
                            m[1] * normal.x + m[5] * normal.y + m[9] * normal.z,
                            m[2] * normal.x + m[6] * normal.y + m[10] * normal.z);
  // Too short to normalise: left as it is.
  const double length = out.length();
  return length > util::kDegenerateLength ? out * (1.0 / length) : out;
}

// The vector is allocated on the first call and overwritten in place afterwards.
void storeNormal(std::unique_ptr<util::Vector3<double>>& slot, const util::Matrix<double>& cofactors,
                 const util::Vector3<double>& normal) {
  if (!slot)
    slot = std::make_unique<util::Vector3<double>>();
  *slot = carryNormal(cofactors, normal);
}

} // namespace

Component::~Component() = default;

// The source is borrowed, not owned, so it has to outlive the component. mIndex stays kNoIndex
// here.
SingleComponent::SingleComponent(ComponentSource* source, std::unique_ptr<util::MeshFace> face, uint32_t flags,
                                 const util::Vector3<double>* direction)
    : Component(flags), mFace(std::move(face)), mSource(source) {
  if (direction != nullptr)
    mDirection = std::make_unique<util::Vector3<double>>(*direction);
}

SingleComponent::SingleComponent(ComponentSource* source, uint32_t index, uint32_t flags)
    : Component(flags), mSource(source), mIndex(index) {}

// mIndex carries no record type, so this order of points, lines, faces must stay the same as the
// one the extraction uses when it hands out indices. The index is not range checked.
const util::MeshFace& SingleComponent::getFace() const {
  if (mFace)
    return *mFace;
  const util::Mesh& mesh = *mSource->mMesh;
  if (!mesh.mPoints.empty())
    return mesh.mPoints[mIndex];
  if (!mesh.mLines.empty())
    return mesh.mLines[mIndex];
  return mesh.mFaces[mIndex];
}

// Once the copy exists getFace() returns it too, so edits show in this component and leave the
// source mesh unchanged.
util::MeshFace& SingleComponent::ownFace() {
  if (!mFace)
    mFace = std::make_unique<util::MeshFace>(getFace());
  return *mFace;
}

// Starts from the record's own normal, not from a stored result, so repeated calls do not
// accumulate transforms.
void SingleComponent::computeObjectNormal(const util::Matrix<double>& cofactors) {
  storeNormal(mObjectNormal, cofactors, getFace().mNormal);
}

void SingleComponent::computeWorldNormal(const util::Matrix<double>& cofactors) {
  storeNormal(mWorldNormal, cofactors, getFace().mNormal);
}

void GroupedComponent::computeObjectNormal(const util::Matrix<double>& cofactors) {
  for (const std::unique_ptr<Component>& child : mChildren)
    child->computeObjectNormal(cofactors);
}

void GroupedComponent::computeWorldNormal(const util::Matrix<double>& cofactors) {
  for (const std::unique_ptr<Component>& child : mChildren)
    child->computeWorldNormal(cofactors);
}

// An empty group matches nothing.
bool GroupedComponent::matches(Processor& processor, int32_t comp) {
  for (const std::unique_ptr<Component>& child : mChildren)
    if (child->matches(processor, comp))
      return true;
  return false;
}

bool GroupedComponent::isTagged(Processor& processor, const util::TagQuery& query, int32_t subcomponentSelector) {
  for (const std::unique_ptr<Component>& child : mChildren)
    if (child->isTagged(processor, query, subcomponentSelector))
      return true;
  return false;
}

// Groups may nest, hence the recursion. The pointers stay owned by the tree and are valid as long
// as it is. The cast at the end relies on anything that is not a group being a SingleComponent.
void flattenComponents(Component& component, std::vector<SingleComponent*>& out) {
  if (auto* group = dynamic_cast<GroupedComponent*>(&component)) {
    for (const std::unique_ptr<Component>& child : group->mChildren)
      flattenComponents(*child, out);
    return;
  }
  out.push_back(static_cast<SingleComponent*>(&component));
}
