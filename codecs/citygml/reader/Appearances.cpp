//===- codecs/citygml/reader/Appearances.cpp - Appearances of a document --===//
#include "codecs/citygml/reader/Appearances.h"

#include <charconv>
#include <cmath>

namespace gml {
namespace reader {

namespace {

// Turns the appearance elements the XML parser passes on into surface data in the model, then
// attaches them to polygons. startElement answers how each element is to be read, and endElement
// stores the collected text of those not skipped. Between the calls three indices hold the open
// appearance, surface data and texture target, with SIZE_MAX for none. Once the document is read,
// resolve turns target ids into polygons, so it needs complete id maps and geometries whose
// polygon lists are already filled in.
bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whitespace-separated numbers; a token that is no finite number stops the
// list there.
std::vector<float> numbers(std::string_view text) {
  // An example: "1 +2 x 3" gives 1 and 2, because the bad token ends the list but keeps what came
  // before it.
  std::vector<float> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isWhite(text[i]))
      ++i;
    size_t end = i;
    while (end < text.size() && !isWhite(text[end]))
      ++end;
    if (end == i)
      break;
    double value = 0;
    const char* first = text.data() + i;
    // std::from_chars takes no leading plus sign, so it is stepped over here.
    if (*first == '+')
      ++first;
    const auto result = std::from_chars(first, text.data() + end, value);
    // The end pointer check refuses tokens such as "1.5m" that only begin with a number. The
    // finite check is needed as well, since std::from_chars reads "inf" and "nan".
    if (result.ec != std::errc() || result.ptr != text.data() + end || !std::isfinite(value))
      break;
    out.push_back(static_cast<float>(value));
    i = end;
  }
  return out;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && isWhite(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isWhite(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

// Trims before looking for the hash, so " #a " and "a" both give "a". Ids are stored without a
// hash, which makes the result usable as a look-up key.
std::string withoutHash(std::string_view uri) {
  std::string id = trimmed(uri);
  if (!id.empty() && id.front() == '#')
    id.erase(0, 1);
  return id;
}

void setTriple(float* target, const std::string& text) {
  const std::vector<float> values = numbers(text);
  // With fewer than three readable numbers the target keeps its previous value instead of being
  // half overwritten. Numbers after the third are ignored.
  if (values.size() >= 3)
    for (int i = 0; i < 3; ++i)
      target[i] = values[i];
}

void setScalar(float& target, const std::string& text) {
  const std::vector<float> values = numbers(text);
  if (!values.empty())
    target = values[0];
}

} // namespace

// The pointer goes into a vector that grows with each new surface data, so ask for it again in
// every call and do not keep it.
SurfaceData* AppearanceReader::current() {
  return mSurfaceData < mModel.surfaceData.size() ? &mModel.surfaceData[mSurfaceData] : nullptr;
}

AppearanceReader::Role AppearanceReader::startElement(std::string_view local, std::string_view id,
                                                      std::string_view href, std::string_view uri,
                                                      std::string_view ring, size_t depth) {
  if (local == "Appearance") {
    mAppearance = mAppearances.size();
    mAppearances.emplace_back();
    mSurfaceData = SIZE_MAX;
    return Role::Enter;
  }
  if (mAppearance == SIZE_MAX)
    return Role::Skip;
  // A theme counts only directly in the appearance, while no surface data is open.
  if (local == "theme" && mSurfaceData == SIZE_MAX)
    return Role::Text;
  if (local == "surfaceDataMember" || local == "surfaceData")
    return Role::Enter;
  if (local == "GeoreferencedTexture") {
    mModel.warnings.push_back("Georeferenced texture '" + std::string(id) + "' is not decoded.");
    return Role::Skip;
  }
  // While one surface data is open this does not match, so a nested one cannot replace it.
  if ((local == "X3DMaterial" || local == "ParameterizedTexture") && mSurfaceData == SIZE_MAX) {
    SurfaceData data;
    data.kind = local == "X3DMaterial" ? SurfaceData::Kind::Material : SurfaceData::Kind::Texture;
    // Two id-less surface data must not share one material.
    data.id = id.empty() ? "#cg-sd-" + std::to_string(++mSynthetic) : std::string(id);
    // Taken before the push_back below, the size is the index the new element will get. The
    // appearance refers to it by that index, which stays good when the vector reallocates.
    mSurfaceData = mModel.surfaceData.size();
    mSurfaceDepth = depth;
    mModel.surfaceData.push_back(std::move(data));
    mAppearances[mAppearance].surfaceData.push_back(mSurfaceData);
    mTarget = SIZE_MAX;
    return Role::Enter;
  }
  SurfaceData* data = current();
  if (data == nullptr)
    return Role::Skip;
  if (data->kind == SurfaceData::Kind::Material) {
    if (local == "ambientIntensity" || local == "diffuseColor" || local == "emissiveColor" ||
        local == "specularColor" || local == "shininess" || local == "transparency" || local == "isFront" ||
        local == "target")
      return Role::Text;
    return Role::Skip;
  }
  if (local == "imageURI" || local == "isFront")
    return Role::Text;
  if (local == "target") {
    // The target stays open after this return, and the coordinate lists below it are stored under
    // mTarget.
    if (!uri.empty()) { // 2.0: the target element holds its coordinate lists
      mTarget = data->textureTargets.size();
      data->textureTargets.push_back(TextureTarget{withoutHash(uri), {}});
      return Role::Enter;
    }
    if (mTarget != SIZE_MAX && !href.empty()) { // 3.0 by reference
      // Stored right here because endElement is not called for a skipped element.
      data->textureTargets[mTarget].uri = withoutHash(href);
      return Role::Skip;
    }
    return mTarget != SIZE_MAX ? Role::Text : Role::Skip;
  }
  if (local == "textureParameterization")
    return Role::Enter;
  if (local == "TextureAssociation") {
    mTarget = data->textureTargets.size();
    data->textureTargets.emplace_back();
    return Role::Enter;
  }
  if (local == "TexCoordList" && mTarget != SIZE_MAX)
    return Role::Enter;
  if (local == "textureCoordinates" && mTarget != SIZE_MAX) {
    // Empty when the element has no ring attribute. endElement then knows that the ring is named
    // by a later element.
    mRingAttribute = withoutHash(ring);
    return Role::Text;
  }
  if (local == "ring" && mTarget != SIZE_MAX)
    return Role::Text;
  return Role::Skip;
}

void AppearanceReader::endElement(std::string_view local, const std::string& text, size_t depth) {
  if (local == "Appearance" && mSurfaceData == SIZE_MAX) {
    mAppearance = SIZE_MAX;
    return;
  }
  if (mAppearance == SIZE_MAX)
    return;
  if (local == "theme" && mSurfaceData == SIZE_MAX) {
    mAppearances[mAppearance].theme = trimmed(text);
    return;
  }
  SurfaceData* data = current();
  if (data == nullptr)
    return;
  // The depth is the one remembered when the surface data opened, so only its own end tag closes
  // it.
  if (depth == mSurfaceDepth && (local == "X3DMaterial" || local == "ParameterizedTexture")) {
    mSurfaceData = SIZE_MAX;
    mTarget = SIZE_MAX;
    return;
  }
  if (local == "isFront") {
    const std::string value = withoutHash(text);
    // Only "false" and "0" mean the back side; an empty or unknown value counts as front.
    data->front = !(value == "false" || value == "0");
    return;
  }
  if (data->kind == SurfaceData::Kind::Material) {
    X3DValues& v = data->values;
    if (local == "ambientIntensity")
      setScalar(v.ambientIntensity, text);
    else if (local == "diffuseColor")
      setTriple(v.diffuse, text);
    else if (local == "emissiveColor")
      setTriple(v.emissive, text);
    else if (local == "specularColor")
      setTriple(v.specular, text);
    else if (local == "shininess")
      setScalar(v.shininess, text);
    else if (local == "transparency")
      setScalar(v.transparency, text);
    else if (local == "target")
      data->targets.push_back(withoutHash(text));
    return;
  }
  if (local == "imageURI") {
    data->imageURI = trimmed(text);
    return;
  }
  // This covers the case of no open target too, as SIZE_MAX is not below the size.
  if (mTarget >= data->textureTargets.size())
    return;
  TextureTarget& target = data->textureTargets[mTarget];
  if (local == "target") {
    // A 2.0 target names its polygon in an attribute and holds no text.
    if (!withoutHash(text).empty())
      target.uri = withoutHash(text);
  } else if (local == "textureCoordinates") {
    // With a ring attribute the coordinates can be filed at once. Otherwise they wait in
    // mPendingCoordinates until the ring element names their ring.
    if (!mRingAttribute.empty())
      target.rings[mRingAttribute] = numbers(text);
    else
      mPendingCoordinates = numbers(text);
    mRingAttribute.clear();
  } else if (local == "ring") {
    // Coordinates given again for the same ring replace the earlier ones.
    target.rings[withoutHash(text)] = std::move(mPendingCoordinates);
    mPendingCoordinates.clear();
  }
}

// A polygon id wins over an equal geometry id, and an unknown id gives an empty list without a
// warning. For a geometry the walk collects its own polygons and those of its whole subtree, using
// an explicit stack instead of recursion.
std::vector<size_t> AppearanceReader::polygonsOf(const std::string& uri,
                                                 const std::unordered_map<std::string, size_t>& polygonIds,
                                                 const std::unordered_map<std::string, size_t>& geometryIds) {
  if (const auto polygon = polygonIds.find(uri); polygon != polygonIds.end())
    return {polygon->second};
  std::vector<size_t> out;
  const auto geometry = geometryIds.find(uri);
  if (geometry == geometryIds.end())
    return out;
  // Geometries form a tree (children are nested elements): no cycle.
  std::vector<size_t> pending{geometry->second};
  while (!pending.empty()) {
    const Geometry& g = mModel.geometries[pending.back()];
    pending.pop_back();
    out.insert(out.end(), g.polygons.begin(), g.polygons.end());
    pending.insert(pending.end(), g.children.begin(), g.children.end());
  }
  return out;
}

void AppearanceReader::resolve(const std::unordered_map<std::string, size_t>& polygonIds,
                               const std::unordered_map<std::string, size_t>& geometryIds, size_t factor) {
  size_t targets = 0;
  for (const SurfaceData& data : mModel.surfaceData)
    targets += data.targets.size() + data.textureTargets.size();
  // With a factor of 4, 100 polygons and 20 targets the budget is 480 entries.
  const size_t budget = factor * (mModel.polygons.size() + targets);
  bool warned = false;
  // Accepts or refuses the polygons of a target as a whole, so no target is applied to only some
  // of its polygons. A refused target spends nothing, and the warning appears once per call.
  auto charge = [&](size_t n) {
    if (mBudgetSpent + n > budget) {
      if (!warned)
        mModel.warnings.push_back("Too many appearance targets (more than " + std::to_string(budget) +
                                  " polygons); further targets are dropped.");
      warned = true;
      return false;
    }
    mBudgetSpent += n;
    return true;
  };
  for (const Appearance& appearance : mAppearances) {
    for (const size_t index : appearance.surfaceData) {
      const SurfaceData& data = mModel.surfaceData[index];
      // Surface data for the back side stays in the model but reaches no polygon.
      if (!data.front)
        continue;
      if (data.kind == SurfaceData::Kind::Material) {
        for (const std::string& uri : data.targets) {
          const std::vector<size_t> polygons = polygonsOf(uri, polygonIds, geometryIds);
          if (!charge(polygons.size()))
            continue;
          for (const size_t p : polygons)
            mModel.polygons[p].materials.push_back(PolygonAppearance{appearance.theme, index, 0});
        }
        continue;
      }
      for (size_t t = 0; t < data.textureTargets.size(); ++t) {
        const std::vector<size_t> polygons = polygonsOf(data.textureTargets[t].uri, polygonIds, geometryIds);
        if (!charge(polygons.size()))
          continue;
        // The target's index t is stored along with the surface data, since the texture
        // coordinates per ring belong to the target. Materials have no such part and store 0.
        for (const size_t p : polygons)
          mModel.polygons[p].textures.push_back(PolygonAppearance{appearance.theme, index, t});
      }
    }
  }
}

} // namespace reader
} // namespace gml
