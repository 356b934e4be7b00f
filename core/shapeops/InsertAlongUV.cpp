//===- core/shapeops/InsertAlongUV.cpp - An asset along the texture coordinates ===//
//
// The checks and preparation around util::insertMeshAlongUV: the shape's
// meshes are merged into one target, the asset is normalised to the unit
// cube of its box, and every asset mesh is laid over the target's uv cells.
// Each problem keeps the original geometry; the mapper's own flags are
// reported but do not stop the operation.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ShapeOps.h"

#include "core/processor/Processor.h"
#include "core/shapeops/FixedText.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/ToIntChecked.h"
#include "util/cutting/AlongUVInsertion.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ShapeOps {
namespace {

constexpr wchar_t kAlongUVPrefix[] = L"insertAlongUV operation: ";
// Accepted sets are 0 to 9; insertAlongUV turns away 10 and above as well as negative numbers.
constexpr int64_t kUVSetCount = 10;
/// The mapper's flags and their texts, in reporting order.
const std::pair<uint8_t, const wchar_t*> kFlagTexts[] = {
    {util::kAlongUVNoPolygon, L"Found no uv range in some shape faces."},
    {util::kAlongUVTooLarge, L"Found too many uv ranges in some shape faces."},
    {util::kAlongUVNotTriOrQuad, L"Some shape faces are neither triangles nor quads."},
    {util::kAlongUVUnmappable, L"Mapping error for some shape faces."},
};

void warnAlongUV(Processor& processor, const std::wstring& text) {
  processor.reportWarning(kAlongUVPrefix + text);
}

/// "%d" of a 64-bit value, as the C locale writes it.
std::wstring decimalText(int64_t value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 are enough and the
  // error code needs no check. to_chars writes no terminator, which is why the string is built up
  // to the returned end pointer.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return std::wstring(digits, written.ptr);
}

// The caller must have ruled out negative sets, since the cast would turn -1 into a huge index. A
// set that exists but holds no coordinates counts as missing.
bool hasUVSet(const util::Mesh& mesh, int64_t uvSet) {
  const auto set = static_cast<std::size_t>(uvSet);
  return set < mesh.mUVSets.size() && !mesh.mUVSets[set].empty();
}

/// Checks the meshes in order and answers false after the first warning.
bool checkMeshes(Processor& processor, const GeometryAssetProxy& proxy, int64_t uvSet) {
  // k counts null slots too, so the number in the warning is the position in the proxy: with the
  // slots mesh, null, mesh the last one is reported as 2.
  for (std::size_t k = 0; k < proxy.mMeshes.size(); ++k) {
    const util::Mesh* mesh = proxy.mMeshes[k];
    if (mesh == nullptr)
      continue;
    if (!hasUVSet(*mesh, uvSet)) {
      warnAlongUV(processor, L"Mesh " + decimalText(static_cast<int64_t>(k)) + L" has no texture coordinates on uv set " +
                          decimalText(uvSet) + L"! Keeping original geometry.");
      return false;
    }
    if (!mesh->mLines.empty()) {
      warnAlongUV(processor, L"Not supported on edges. Keeping original geometry.");
      return false;
    }
    if (!mesh->mPoints.empty()) {
      warnAlongUV(processor, L"Not supported on vertices. Keeping original geometry.");
      return false;
    }
  }
  return true;
}

const ShapeOpRow kInsertAlongUVRows[] = {
    VRD_SHAPE_OP_ROW("insertAlongUV", "float,string,float",
                     insertAlongUV(p, a.f(0), *a.as<std::wstring>(1), a.f(2), HEIGHT_SCOPE_Y, ALIGN_HEIGHT_POSITION)),
    VRD_SHAPE_OP_ROW("insertAlongUV", "float,string,float,HeightDirection,HeightAlignment",
                     insertAlongUV(p, a.f(0), *a.as<std::wstring>(1), a.f(2), a.i(3), a.i(4))),
};

} // namespace

// The shape's geometry is not replaced until at least one asset mesh has been mapped, so each
// earlier return leaves it in place.
void insertAlongUV(Processor& processor, double uvSetValue, const std::wstring& key, double height,
                   int32_t direction, int32_t alignment) {
  // In the default rounding mode halves go to the even neighbour: 0.5 gives set 0, 1.5 gives set
  // 2, and 9.5 gives 10, which is rejected below.
  const double rounded = std::rint(uvSetValue);
  const std::optional<int64_t> uvSet = util::toIntChecked<int64_t>(rounded);
  if (!uvSet || *uvSet < 0 || *uvSet >= kUVSetCount) {
    // When the value does not fit an int64_t there is no integer to print, so the text falls back
    // to the rounded double.
    warnAlongUV(processor, L"Illegal uvset " + (uvSet ? decimalText(*uvSet) : fixedText(rounded)) +
                        L"! Keeping original geometry.");
    return;
  }
  Shape& shape = *processor.mShapeStack.top(true);
  if (shape.isGeometryEmpty())
    return;
  if (!checkMeshes(processor, *shape.mGeometry, *uvSet))
    return;
  // The ranges only tell whether the set spans an area at all.
  for (int axis = 0; axis < 2; ++axis) {
    double lo = 0.0, hi = 0.0;
    GeometryAssetProxy::getUVRange(*shape.mGeometry, static_cast<std::size_t>(*uvSet), axis, &lo, &hi);
    // Written as a negation so that NaN bounds fail too. A set whose coordinates share one value,
    // say lo = hi = 0.5, spans no area and is turned away here.
    if (!(lo < hi)) {
      warnAlongUV(processor, axis == 0 ? L"No u coordinates found! Keeping original geometry."
                                : L"No v coordinates found! Keeping original geometry.");
      return;
    }
  }

  GeometryAssetProxyRef target = shape.mGeometry;
  const util::Matrix<double> targetTransform = target->computeScopeTransform(shape.mScopeSize);
  if (target->mMeshes.size() >= 2) {
    // The merge writes into mesh 0, so target first becomes a private copy; the proxy still held
    // by the shape must stay intact for the returns further down.
    GeometryAssetProxy::detach(target);
    util::Mesh& first = *target->mMeshes[0];
    for (std::size_t k = 1; k < target->mMeshes.size(); ++k)
      if (target->mMeshes[k] != nullptr)
        first.append(*target->mMeshes[k], true, false);
  }
  const util::Mesh& merged = *target->mMeshes[0];

  const GeometryAssetProxyRef asset = processor.insertGeometryAsset(key, nullptr, true);
  util::Matrix<double> assetTransform = asset->computeScopeTransform(util::Vector3<double>(1.0, 1.0, 1.0));
  if (alignment == KEEP_HEIGHT_POSITION) {
    util::Matrix<double> lift;
    // Element 13 is the shift along y. An asset whose box starts at y = 2 is moved by 2, so its
    // own height offset survives the normalisation; other alignments drop it.
    lift[13] = asset->getBoundingBox()[1];
    util::multiplyMatrix4InPlace(assetTransform, lift);
  }

  // The same variable goes through each mapping call and is read once after the loop, so a text
  // appears at most once however many asset meshes there are.
  uint8_t flags = 0;
  std::vector<util::Mesh*> mapped;
  for (const util::Mesh* mesh : asset->mMeshes) {
    if (mesh == nullptr)
      continue;
    std::unique_ptr<util::Mesh> result =
        util::insertMeshAlongUV(*mesh, assetTransform, static_cast<uint32_t>(*uvSet), merged, targetTransform, height,
                                direction == HEIGHT_VERTEX_NORMAL, flags);
    // Ownership moves from the unique_ptr to the raw pointers that the new proxy receives. The
    // early return below is taken only when the list is empty, so it leaves no mesh behind.
    if (result)
      mapped.push_back(result.release());
  }
  for (const auto& flag : kFlagTexts)
    if ((flags & flag.first) != 0)
      warnAlongUV(processor, flag.second);
  if (mapped.empty()) {
    warnAlongUV(processor, L"Resulted in empty geometry! Keeping original geometry.");
    return;
  }
  shape.startGeometryTracking(false);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("InsertAlongUVMesh", mapped)));
  // The scope can only be fitted once the new proxy is in place, because it is measured from the
  // shape's current geometry.
  shape.fitScopeToGeometry(false);
}

void installInsertAlongUVRows() {
  installRowTable(kInsertAlongUVRows, std::size(kInsertAlongUVRows));
}

} // namespace ShapeOps
