//===- core/components/EdgeAttributeTags.cpp - Edge attributes as tags ---===//
#include "core/components/EdgeAttributeTags.h"

#include "core/components/Component.h"
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentGeometry.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/EdgeAttributes.h"
#include "core/derivation/TagUtils.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using StringAttribute = EdgeAttributes::StringMap::value_type;

/// The string attributes by ascending name, the order getEdgeTags uses.
std::vector<const StringAttribute*> stringAttributes(const EdgeAttributes* attributes) {
  std::vector<const StringAttribute*> out;
  if (attributes == nullptr || !attributes->mStrings)
    return out;
  for (const StringAttribute& entry : *attributes->mStrings)
    out.push_back(&entry);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

/// Exactly the initial shape's placement: all 15 numbers equal.
bool samePlacement(const Shape& a, const Shape& b) {
  return a.mScopeSize == b.mScopeSize && a.mScopePosition == b.mScopePosition &&
         a.mScopeRotation == b.mScopeRotation && a.mPivotPosition == b.mPivotPosition &&
         a.mPivotOrientation == b.mPivotOrientation;
}

} // namespace

void computeEdgeTags(const EdgeAttributes* attributes, Shape& shape, EdgeTagTexts& out) {
  out.clear();
  const std::vector<const StringAttribute*> named = stringAttributes(attributes);
  std::vector<std::unique_ptr<ComponentSource>> sources;
  applyComponentGeometry(shape, sources);
  std::vector<std::unique_ptr<Component>> components;
  extractComponents(COMP_SELECTOR_FACE_EDGES, sources, components, false, false);
  if (components.empty())
    return;
  out.resize(components.size());
  if (named.empty())
    return;
  // The edge shapes come from a copy, so that the shape's generator stays.
  Shape copy(shape, false);
  EdgeValueTable table;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::unique_ptr<Shape> edge = components[i]->createShape(copy, true, 0.0, nullptr);
    // One table serves every attribute: it depends on the shape only.
    attributes->computeEdgeValues(*edge, table);
    out[i].reserve(named.size());
    for (const StringAttribute* attribute : named)
      out[i].push_back(L"edgeattr." + attribute->first + L"." +
                       table.selectString(attribute->second).value_or(std::wstring()));
  }
}

void addEdgeTagTexts(Processor& processor, Shape& shape, const EdgeTagTexts& texts) {
  TagNameTable& names = processor.mDerivationContext->getAutoTags();
  std::wstring warning;
  std::wstring parsed;
  size_t e = 0;
  // A copy keeps the old proxy's name and frame; only tag layers and tables
  // change, so the geometry stays where it was.
  std::unique_ptr<GeometryAssetProxy> proxy = GeometryAssetProxy::copyFrom(*shape.mGeometry);
  util::Tag tag;
  for (util::Mesh* mesh : proxy->mMeshes) {
    if (mesh == nullptr)
      continue;
    for (util::MeshFace& face : mesh->mFaces) {
      const uint32_t n = face.getCornerCount();
      if (!face.hasIndexLayer10())
        face.mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, n, util::kNoTagSet);
      const uint32_t layered = face.mIndexLayers.mCount;
      for (uint32_t c = 0; c < n; ++c, ++e) {
        // Lists from another source may be fewer than the corners.
        if (e >= texts.size() || c >= layered)
          continue;
        uint32_t& entry = face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, c);
        for (const std::wstring& text : texts[e]) {
          TagUtils::parseTag(names, text, tag, TagUtils::kUserTag, warning.empty() ? &parsed : nullptr);
          if (warning.empty())
            warning = parsed;
          entry = mesh->mTagSets.addTag(entry, tag);
        }
      }
    }
    boost::dynamic_bitset<uint32_t> every(mesh->mVertexCoords.size());
    every.set();
    util::Mesh::remapTags(every, mesh->mFaces, mesh->mTagSets);
    mesh->invalidateCaches();
  }
  if (!warning.empty())
    processor.reportWarning(L"Some edgeAttrs led to warnings: '" + warning + L"'");
  shape.setGeometryProxy(GeometryAssetProxyRef(proxy.release()));
}

void setTagsFromEdgeAttrs(Processor& processor) {
  Shape& shape = *processor.mShapeStack.top(true);
  if (shape.isGeometryEmpty())
    return;
  const EdgeAttributes* attributes =
      processor.mDerivationContext ? processor.mDerivationContext->mEdgeAttributes.get() : nullptr;
  EdgeTagTexts texts;
  const Shape* initial = attributes != nullptr ? attributes->mRoot : nullptr;
  // The stored values need the very proxy object of the initial shape, not
  // an equal copy.
  if (initial != nullptr && shape.mGeometry.get() == initial->mGeometry.get() &&
      (&shape == initial || samePlacement(shape, *initial)))
    attributes->getEdgeTags(texts);
  else
    computeEdgeTags(attributes, shape, texts);
  if (texts.empty())
    return;
  addEdgeTagTexts(processor, shape, texts);
}
