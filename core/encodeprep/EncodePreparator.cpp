//===- core/encodeprep/EncodePreparator.cpp - vrdx::EncodePreparator ----===//
#include "vrdx/EncodePreparator.h"

#include "core/encodeprep/EncodePreparatorImpl.h"

namespace vrdx {

namespace {

// A function-local static, so the name getters can return a reference that does not depend on the
// record's lifetime.
const std::wstring& emptyName() {
  static const std::wstring empty;
  return empty;
}

// An index past the end answers false, which also covers a record whose properties were not
// collected.
bool hasPropertyBit(const std::vector<uint32_t>& properties, size_t meshIndex, uint32_t bit) {
  return meshIndex < properties.size() && (properties[meshIndex] & bit) != 0;
}

} // namespace

// A 4x4 matrix stored flat, with the translation in elements 12 to 14. Merged results start from
// it because their position is passed on together with the mesh.
const std::vector<double> EncodePreparator::IDENTITY = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                                        0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

EncodePreparator::~EncodePreparator() = default;

std::shared_ptr<EncodePreparator> EncodePreparator::create(bool clearTexturesWithoutUVs, NamePreparator& namePreparator,
                                                           const NamePreparator::NamespaceInfoPtr& meshNamespace,
                                                           const NamePreparator::NamespaceInfoPtr& materialNamespace,
                                                           const MaterialTransformer* materialTransformer) {
  return std::make_shared<EncodePreparatorImpl>(clearTexturesWithoutUVs, namePreparator, meshNamespace,
                                                materialNamespace, materialTransformer);
}

// Index 0 gives 0xFFFFFFFE and index 1 gives 0xFFFFFFFD. The index is cut to 32 bits first, so
// indices 2^32 apart share an id.
uint32_t EncodePreparator::getInitialShapePseudoShapeId(size_t initialShapeIndex) {
  // Wraps on purpose: the ids count down from 0xFFFFFFFE, below NO_SHAPE_ID.
  return static_cast<uint32_t>(0u - static_cast<uint32_t>(initialShapeIndex) - 2u);
}

EncodePreparator::FinalizedInstance::FinalizedInstance() = default;
EncodePreparator::FinalizedInstance::FinalizedInstance(const FinalizedInstance& other) = default;
EncodePreparator::FinalizedInstance::FinalizedInstance(FinalizedInstance&& other) noexcept = default;
EncodePreparator::FinalizedInstance&
EncodePreparator::FinalizedInstance::operator=(const FinalizedInstance& other) = default;
EncodePreparator::FinalizedInstance&
EncodePreparator::FinalizedInstance::operator=(FinalizedInstance&& other) noexcept = default;
EncodePreparator::FinalizedInstance::~FinalizedInstance() = default;

// A null pointer stands for an empty name; the fetch leaves it null instead of allocating an empty
// string.
const std::wstring& EncodePreparator::FinalizedInstance::getInitialShapeName() const {
  return mInitialShapeName ? *mInitialShapeName : emptyName();
}

const std::wstring& EncodePreparator::FinalizedInstance::getShapeName() const {
  return mShapeName ? *mShapeName : emptyName();
}

// Convexity is bit 1 of the mesh's property word. False can also mean that the fetch ran without
// determineMeshProperties.
bool EncodePreparator::FinalizedInstance::allMeshFacesConvex(size_t meshIndex) const {
  return hasPropertyBit(mMeshProperties, meshIndex, 1u);
}

// Planarity is bit 2 of the same word, with the same meaning of false.
bool EncodePreparator::FinalizedInstance::allMeshFacesPlanar(size_t meshIndex) const {
  return hasPropertyBit(mMeshProperties, meshIndex, 2u);
}

} // namespace vrdx
