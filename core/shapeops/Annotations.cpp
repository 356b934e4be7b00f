//===- core/shapeops/Annotations.cpp - tag, texture and trim built-ins ----===//
//
// Built-ins that annotate the current shape's geometry rather than reshape
// it: a tag on every record of a component kind, the colour map with the
// opacity map following its alpha channel, and the cut by the trim planes.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagUtils.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/PixelFormats.h"
#include "util/Texture.h"
#include "util/TextureInfoHeader.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace ShapeOps {
namespace {

/// TagComponentSelector values and the targets of util::Mesh::addTag.
enum TagComponentSelector : int32_t { TAG_AUTO = 0, TAG_VERTICES = 1, TAG_EDGES = 2, TAG_FACES = 3 };

int tagTarget(int32_t selector) {
  switch (selector) {
  case TAG_FACES: return 1;
  case TAG_EDGES: return 2;
  case TAG_VERTICES: return 3;
  default: return 0;
  }
}

/// True when the current colour map has four bytes per pixel (RGBA8 and
/// FLOAT32): its alpha then is the opacity.
bool colourMapHasAlpha(const util::Material& material) {
  uint64_t count = 0;
  const std::shared_ptr<const util::Texture>* texture =
      material.findTextures(util::BuiltinShaderKeyIds[util::ROW_DIFFUSEMAP], &count);
  if (texture == nullptr || count == 0 || !*texture)
    return false;
  const std::shared_ptr<const util::Datablock>& info = (*texture)->getInfo();
  const uint8_t* header = info && info->mData != nullptr ? info->mData : util::TextureInfoHeader::getDefault();
  const int32_t format = util::TextureInfoHeader::readI32(header, util::TextureInfoHeader::FORMAT);
  return util::getPixelFormatBytesPerPixel(format) == 4;
}

void setMap(Processor& p, const std::wstring& name, const std::wstring& key) {
  const auto& setters = vrd::getMaterialTextureSetters();
  const auto setter = setters.find(name);
  if (setter == setters.end())
    throw std::logic_error("no texture setter for material attribute");
  p.setMaterialTexture(name, key, setter->second);
}

const ShapeOpRow kAnnotationRows[] = {
    VRD_SHAPE_OP_ROW("tag", "string", tag(p, *a.as<std::wstring>(0), TAG_AUTO)),
    VRD_SHAPE_OP_ROW("tag", "string,TagComponentSelector", tag(p, *a.as<std::wstring>(0), a.i(1))),
    VRD_SHAPE_OP_ROW("texture", "string", texture(p, *a.as<std::wstring>(0))),
    VRD_SHAPE_OP_ROW("trim", "", p.mShapeStack.top(true)->trim()),
};

} // namespace

void tag(Processor& processor, const std::wstring& name, int32_t selector) {
  util::Tag value;
  std::wstring warning;
  TagUtils::parseTag(processor.mDerivationContext->getAutoTags(), name, value, TagUtils::kUserTag, &warning);
  if (!warning.empty())
    processor.reportWarning(warning);
  Shape& shape = *processor.mShapeStack.top(true);
  GeometryAssetProxy::detach(shape.mGeometry);
  const int target = tagTarget(selector);
  for (util::Mesh* mesh : shape.mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->addTag(value, target);
}

void texture(Processor& processor, const std::wstring& path) {
  setMap(processor, L"material.colormap", path);
  // Read after the colour map was set: the new map decides.
  const bool alpha = colourMapHasAlpha(processor.mShapeStack.top(false)->mMaterial);
  setMap(processor, L"material.opacitymap", alpha ? path : std::wstring());
}

void installAnnotationRows() {
  installRowTable(kAnnotationRows, std::size(kAnnotationRows));
}

} // namespace ShapeOps
