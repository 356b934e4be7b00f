//===- util/mesh/UVNormalization.cpp - Scaling a uv set to the unit square -===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"

#include <charconv>
#include <cmath>
#include <string>

namespace util {

namespace {

// The largest float, where every box starts.
constexpr double kBoxStart = 3.4028234663852886e38;
constexpr double kTinyRange = 1e-25;

struct UVBox {
  double minU = kBoxStart, maxU = -kBoxStart, minV = kBoxStart, maxV = -kBoxStart;

  void add(const Vector2<double>& uv) {
    minU = std::min(minU, uv.x);
    maxU = std::max(maxU, uv.x);
    minV = std::min(minV, uv.y);
    maxV = std::max(maxV, uv.y);
  }
  double du() const { return maxU - minU; }
  double dv() const { return maxV - minV; }
};

struct UVTransform {
  double offU = 0, scaleU = 1, offV = 0, scaleV = 1;
};

bool tooSmall(double range) {
  return std::fabs(range) < kTinyRange;
}

// The transform of a type over a box; false for a type outside 0-3 or a
// tested range that is too small (\p failed then names it: 'u' or 'v').
bool chooseTransform(int32_t type, const UVBox& box, UVTransform& out, char& failed) {
  const double du = box.du(), dv = box.dv();
  const bool testU = type == 0 || type == 1 || type == 2, testV = type == 0 || type == 1 || type == 3;
  if (type < 0 || type > 3) {
    failed = 0;
    return false;
  }
  if (testU && tooSmall(du)) {
    failed = 'u';
    return false;
  }
  if (testV && tooSmall(dv)) {
    failed = 'v';
    return false;
  }
  switch (type) {
  case 0: out = {box.minU, 1 / du, box.minV, 1 / dv}; break;
  case 1: {
    const double s = std::min(1 / du, 1 / dv);
    out = {box.minU, s, box.minV, s};
    break;
  }
  case 2: out = {box.minU, 1 / du, 0, 1}; break;
  default: out = {0, 1, box.minV, 1 / dv}; break;
  }
  return true;
}

// "%f": fixed, six decimals, independent of the locale.
std::wstring fixedSix(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::wstring(buffer, result.ptr);
}

} // namespace

bool Mesh::normalizeUVs(uint32_t uvSet, int32_t type, bool collective, std::wstring* warnings) {
  std::vector<Vector2<double>>& uvs = mUVSets[uvSet];
  if (collective) {
    removeUnusedUVs(uvSet);
    if (uvs.empty())
      return true;
    UVBox box;
    for (const Vector2<double>& uv : uvs)
      box.add(uv);
    UVTransform t;
    char failed = 0;
    if (!chooseTransform(type, box, t, failed)) {
      if (failed != 0 && warnings != nullptr)
        *warnings += std::wstring(L"Cannot normalize UVs, delta ") + wchar_t(failed) + L" is too small: " +
                     fixedSix(failed == 'u' ? box.du() : box.dv());
      return false;
    }
    for (Vector2<double>& uv : uvs)
      uv = Vector2<double>((uv.x - t.offU) * t.scaleU, (uv.y - t.offV) * t.scaleV);
    return true;
  }

  std::vector<Vector2<double>> rebuilt;
  rebuilt.reserve(3 * mFaces.size());
  const FaceHoleMap holes(mHoles);
  // Layer values change only once every transform is known: a bad type
  // leaves the set and the layers as they were.
  std::vector<UVTransform> transforms(mFaces.size());
  for (uint32_t f = 0; f < mFaces.size(); ++f) {
    if (holes.isHole(f))
      continue;
    UVBox box;
    auto widen = [&](const MeshFace& face) {
      if (!face.mIndexLayers.hasLayer(uvSet))
        return;
      for (uint32_t c = 0; c < face.mIndexLayers.mCount; ++c)
        box.add(uvs[face.mIndexLayers.at(uvSet, c)]);
    };
    widen(mFaces[f]);
    const IndexList* faceHoles = holes.getHoles(f);
    if (faceHoles)
      for (uint32_t hole : *faceHoles)
        if (hole < mFaces.size())
          widen(mFaces[hole]);
    char failed = 0;
    if (!chooseTransform(type, box, transforms[f], failed)) {
      if (failed == 0)
        return false;
      transforms[f] = UVTransform();
    }
  }
  for (uint32_t f = 0; f < mFaces.size(); ++f) {
    if (holes.isHole(f))
      continue;
    const UVTransform& t = transforms[f];
    mFaces[f].rebuildUVLayer(uvSet, uvs, rebuilt, t.offU, t.scaleU, t.offV, t.scaleV);
    if (const IndexList* faceHoles = holes.getHoles(f))
      for (uint32_t hole : *faceHoles)
        if (hole < mFaces.size())
          mFaces[hole].rebuildUVLayer(uvSet, uvs, rebuilt, t.offU, t.scaleU, t.offV, t.scaleV);
  }
  uvs.swap(rebuilt);
  return true;
}

} // namespace util
