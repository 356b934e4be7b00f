//===- codecs/citygml/AppearanceMembers.cpp - Surface data of a document --===//
#include "codecs/citygml/AppearanceMembers.h"

#include "codecs/citygml/CityObjectNodes.h"
#include "codecs/citygml/Identifiers.h"
#include "codecs/citygml/XmlWriter.h"

#include <stdexcept>
#include <utility>

namespace gml {

namespace {

// NaN stays NaN: neither comparison holds for it.
double clampUnit(double value) {
  if (value > 1.0)
    return 1.0;
  if (value < 0.0)
    return 0.0;
  return value;
}

// Clamping comes before narrowing, and matching and writing both use this float, so materials that
// differ only beyond float precision share a member.
float shininessOf(const vrdx::Material& material) {
  return static_cast<float>(clampUnit(material.shininess()));
}

// Inverts opacity: 0.25 becomes 0.75, while an opacity of 1.5 gives -0.5 and is clamped to 0.
float transparencyOf(const vrdx::Material& material) {
  return static_cast<float>(clampUnit(1.0 - material.opacity()));
}

// Reads three components without checking, so callers must test the length first. The weights add
// up to 1, so a grey keeps its own value.
double luminance(const std::vector<double>& colour) {
  return 0.7152 * colour[1] + 0.2126 * colour[0] + 0.0722 * colour[2];
}

// Lists of equal length and equal values; NaN is equal to nothing.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
  // Checked first so that the loop can index both lists by the length of one.
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]))
      return false;
  return true;
}

// A colour of fewer than three components is written with the missing
// ones as 0: the triple must be complete to be schema-valid.
void writeColour(XmlWriter& writer, std::wstring_view name, const std::vector<double>& colour) {
  auto at = [&](size_t i) { return i < colour.size() ? colour[i] : 0.0; };
  writer.writeTripleElement(name, at(0), at(1), at(2));
}

// Surface data are GML objects: a 3.0 document (GML 3.2) gives each an id.
std::wstring objectId(const XmlWriter& writer) {
  return writer.mVersion >= 3 ? generateId() : std::wstring();
}

} // namespace

// The intensity is the ambient luminance relative to the diffuse one, limited to 0 to 1. Ambient
// grey 0.2 over diffuse grey 0.8 gives 0.25. A missing or incomplete ambient colour gives 0.
float ambientIntensityOf(const vrdx::Material& material) {
  const std::vector<double>& ambient = material.ambientColor();
  if (ambient.size() < 3)
    return 0.0f;
  const double la = luminance(ambient);
  // Written as a negation so that NaN is caught along with zero and negative luminance.
  if (!(la > 0.0))
    return 0.0f;
  const std::vector<double>& diffuse = material.diffuseColor();
  const double ld = diffuse.size() >= 3 ? luminance(diffuse) : 0.0;
  // A missing or black diffuse colour makes the divisor 0, and the infinite quotient is then cut
  // to 1. A NaN diffuse luminance passes both limits and is returned as NaN, which keeps such a
  // material from matching.
  const float ratio = static_cast<float>(la / ld);
  if (ratio > 1.0f)
    return 1.0f;
  if (ratio < 0.0f)
    return 0.0f;
  return ratio;
}

// The order of the diffuse map decides: null and invalid entries are skipped and the first usable
// one wins. Matching and the member index both rely on this same choice.
std::shared_ptr<vrdx::Texture> firstValidDiffuseTexture(const vrdx::Material& material) {
  for (const std::shared_ptr<vrdx::Texture>& texture : material.diffuseMap())
    if (texture && texture->isValid())
      return texture;
  return nullptr;
}

bool hasUsableDiffuseTexture(const std::shared_ptr<vrdx::Material>& material) {
  return material && firstValidDiffuseTexture(*material) != nullptr;
}

namespace {

// Lets the constructor check the pointer inside its initializer list.
const vrdx::Material& requireMaterial(const std::shared_ptr<vrdx::Material>& material) {
  if (!material)
    throw std::invalid_argument("an appearance member needs a material");
  return *material;
}

} // namespace

// The base is initialized before the members, so a null material throws there, before the other
// initializers dereference it.
BasicMaterialAppearanceMemberNode::BasicMaterialAppearanceMemberNode(const std::shared_ptr<vrdx::Material>& material)
    : AppearanceMemberNode(requireMaterial(material).name()), mDiffuseColor(material->diffuseColor()),
      mEmissiveColor(material->emissiveColor()), mSpecularColor(material->specularColor()),
      mShininess(shininessOf(*material)), mTransparency(transparencyOf(*material)),
      mAmbientIntensity(ambientIntensityOf(*material)) {}

// Accepts a material only if it would produce the same surface data as this member. One with a
// usable diffuse texture is refused whatever its colours, since it belongs to a texture member.
// The comparisons must stay in step with the key built by AppearanceMemberIndex.
bool BasicMaterialAppearanceMemberNode::matches(const std::shared_ptr<vrdx::Material>& material) const {
  if (!material || hasUsableDiffuseTexture(material))
    return false;
  if (material->name() != mMaterialName)
    return false;
  if (!sameValues(material->diffuseColor(), mDiffuseColor) || !sameValues(material->emissiveColor(), mEmissiveColor) ||
      !sameValues(material->specularColor(), mSpecularColor))
    return false;
  // Float comparisons: what is written decides, and NaN never matches.
  return shininessOf(*material) == mShininess && transparencyOf(*material) == mTransparency &&
         ambientIntensityOf(*material) == mAmbientIntensity;
}

// A plain material applies to the whole target, so the ring, mesh and face are ignored.
void BasicMaterialAppearanceMemberNode::addTarget(std::wstring_view targetId, std::wstring_view, const vrdx::Mesh&,
                                                  uint32_t) {
  mTargets.emplace(targetId);
}

void BasicMaterialAppearanceMemberNode::write(XmlWriter& writer) const {
  // The wrapping element is named differently from version 3 on, while the content below stays the
  // same.
  writer.startElement(writer.mVersion >= 3 ? L"app:surfaceData" : L"app:surfaceDataMember");
  writer.startElement(L"app:X3DMaterial", objectId(writer));
  writer.writeTextElement(L"app:ambientIntensity", fixedSixText(mAmbientIntensity));
  writeColour(writer, L"app:diffuseColor", mDiffuseColor);
  writeColour(writer, L"app:emissiveColor", mEmissiveColor);
  writeColour(writer, L"app:specularColor", mSpecularColor);
  writer.writeTextElement(L"app:shininess", fixedSixText(mShininess));
  writer.writeTextElement(L"app:transparency", fixedSixText(mTransparency));
  for (const std::wstring& target : mTargets)
    writer.writeTextElement(L"app:target", target);
  // Closes the material, then its wrapper.
  writer.endElement();
  writer.endElement();
}

TextureAppearanceMemberNode::TextureAppearanceMemberNode(std::wstring materialName,
                                                         std::shared_ptr<vrdx::Texture> texture,
                                                         std::wstring imageURI)
    : AppearanceMemberNode(std::move(materialName)), mTexture(std::move(texture)), mImageURI(std::move(imageURI)) {}

// Compares textures by value, not by pointer, so separate objects with equal data share one
// member.
bool TextureAppearanceMemberNode::matches(const std::shared_ptr<vrdx::Material>& material) const {
  if (!material)
    return false;
  const std::shared_ptr<vrdx::Texture> texture = firstValidDiffuseTexture(*material);
  return texture && mTexture && *mTexture == *texture;
}

// Records one coordinate list per call and never merges them, so a target with several rings gets
// several lists. All coordinates come from UV layer 0.
void TextureAppearanceMemberNode::addTarget(std::wstring_view targetId, std::wstring_view ringId,
                                            const vrdx::Mesh& mesh, uint32_t faceIndex) {
  const std::vector<double>& uv = mesh.getUVCoords(0);
  const uint32_t* indices = mesh.getFaceUVIndices(faceIndex, 0);
  const uint32_t count = mesh.getFaceUVCount(faceIndex, 0);
  TexCoordList list{std::wstring(ringId), std::wstring(targetId), {}};
  list.coordinates.reserve(size_t(count) * 2);
  // Without indices the loop does nothing, and the ring is still recorded with an empty list.
  for (uint32_t i = 0; i < count && indices != nullptr; ++i) {
    // UVs are stored flat in pairs, so index 3 reads entries 6 and 7.
    list.coordinates.push_back(uv[size_t(indices[i]) * 2]);
    list.coordinates.push_back(uv[size_t(indices[i]) * 2 + 1]);
  }
  mTexCoordLists.push_back(std::move(list));
}

void TextureAppearanceMemberNode::write(XmlWriter& writer) const {
  const bool v3 = writer.mVersion >= 3;
  writer.startElement(v3 ? L"app:surfaceData" : L"app:surfaceDataMember");
  writer.startElement(L"app:ParameterizedTexture", objectId(writer));
  writer.writeTextElement(L"app:imageURI", mImageURI);
  writer.writeTextElement(L"app:wrapMode", L"wrap");
  for (const TexCoordList& list : mTexCoordLists) {
    // Before version 3 the target's id is a uri attribute on an element that encloses the
    // coordinates, and the ring is an attribute of the list.
    if (!v3) {
      writer.startElement(L"app:target", {}, XmlAttributes{{L"uri", list.targetId}});
      writer.startElement(L"app:TexCoordList");
      writer.writeListElement(L"app:textureCoordinates", list.coordinates, 2, XmlAttributes{{L"ring", list.ringId}});
      writer.endElement();
      writer.endElement();
      continue;
    }
    // From version 3 on an association object carries the target as text, and the coordinate list
    // sits one parameterization deeper with its ring as a separate element. Both objects get an id
    // of their own.
    writer.startElement(L"app:textureParameterization");
    writer.startElement(L"app:TextureAssociation", generateId());
    writer.writeTextElement(L"app:target", list.targetId);
    writer.startElement(L"app:textureParameterization");
    writer.startElement(L"app:TexCoordList", generateId());
    writer.writeListElement(L"app:textureCoordinates", list.coordinates, 2);
    writer.writeTextElement(L"app:ring", list.ringId);
    // Closes the coordinate list, the inner parameterization, the association and the outer
    // parameterization; the count must follow the elements opened above.
    for (int i = 0; i < 4; ++i)
      writer.endElement();
  }
  // Closes the texture and its wrapper, after all lists have been written inside them.
  writer.endElement();
  writer.endElement();
}

} // namespace gml
