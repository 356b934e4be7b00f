//===- core/geometry/CoreToExtensionConversion.cpp - Core meshes outward --===//
#include "GeometryConversion.h"

#include "CoreMeshConversion.h"
#include "HoleGroupIndex.h"
#include "core/materials/MaterialImpl.h"
#include "util/Mesh.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Material.h"
#include "vrdx/MeshBuilder.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace {

// Turns the core meshes of a geometry asset into vrdx meshes. The entry point at the end pairs
// each mesh with its texture regions and converted materials and hands both to convertCoreMesh(),
// which checks the hole indices and then picks one of two ways. A mesh that passes
// passesBuilderCheck() has its payload arrays written directly by assembleMesh(); any other goes
// through a vrdx::MeshBuilder. The two ways have to agree on record order (faces, points, lines),
// material and region indices and the offset, so a change to one needs its counterpart in the
// other.
const char* const kFunctionName = "convertCoreGeometryToMeshes";

// The result has one entry per material run, or a single entry made from mMaterial when the mesh
// has no runs. That single entry is what index 0, the answer of MaterialRunCursor for such a mesh,
// refers to.
std::vector<std::shared_ptr<vrdx::Material>> convertMaterials(const util::Mesh& mesh,
                                                              const MaterialCache* materialCache) {
  // Declared outside the branch because source may point at it during the loop below.
  std::vector<util::Material> single;
  const std::vector<util::Material>* source = &mesh.mMaterials;
  if (source->empty()) {
    single.push_back(mesh.mMaterial);
    source = &single;
  }
  std::vector<std::shared_ptr<vrdx::Material>> result;
  result.reserve(source->size());
  for (const util::Material& material : *source) {
    if (materialCache == nullptr) {
      result.push_back(std::make_shared<vrdx::MaterialImpl>(material));
      continue;
    }
    // A given cache has to be complete: a missing material throws instead of being converted on
    // the spot.
    const auto found = materialCache->find(material);
    if (found == materialCache->end())
      throw util::RuntimeErrorST(std::string(kFunctionName) +
                                 ": material cache did not contain all materials as expected, aborting.");
    result.push_back(found->second);
  }
  return result;
}

// One past the last uv set that holds coordinates.
uint32_t countUsedUVSets(const util::Mesh& mesh) {
  // Only empty sets at the end are cut off. With coordinates in sets 0 and 2 the count is 3, and
  // the empty set 1 keeps its place so that set numbers stay valid as array positions.
  uint32_t count = 0;
  for (uint32_t k = 0; k < mesh.mUVSets.size() && k < util::Mesh::kUVSetCount; ++k)
    if (!mesh.mUVSets[k].empty())
      count = k + 1;
  return count;
}

// Walks the faces in order: the run of a face is the last entry whose start
// lies at or before it, the entries read up to the first start beyond it.
// That first start only moves forward with the face, so the walk is linear
// and answers what Mesh::faceMaterialIndex answers.
class MaterialRunCursor {
public:
  explicit MaterialRunCursor(const util::Mesh& mesh) : mMesh(mesh) {}
  // Faces have to be asked for in ascending order, as mNext never moves back. With starts {0, 5,
  // 9}, face 4 leaves mNext at 1 and gives run 0, and face 5 moves it to 2 and gives run 1. Of two
  // equal starts the later one wins. A face before the first start gets run 0.
  uint32_t indexOf(uint32_t face) {
    if (mMesh.mMaterials.empty())
      return 0;
    const util::IndexList& starts = mMesh.mMaterialStarts;
    while (mNext < starts.size() && starts[mNext] <= face)
      ++mNext;
    return mNext == 0 ? 0 : static_cast<uint32_t>(mNext - 1);
  }

private:
  // Held by reference, so the mesh has to outlive the cursor.
  const util::Mesh& mMesh;
  // How many leading starts have been passed so far; the current run is the one before it.
  size_t mNext = 0;
};

void addPolygonFaces(const util::Mesh& mesh, uint32_t uvSetCount, const std::vector<UVSetTextureRegions>* regions,
                     vrdx::MeshBuilder& builder) {
  // The polygon half of the builder's way. Faces have to be added before points and lines, so that
  // the face numbers the holes refer to are also their numbers in the result.
  const HoleGroupIndex holeGroups(mesh.mHoles, mesh.mFaces.size());
  MaterialRunCursor materials(mesh);
  // Regions given for uv sets beyond the used ones are left out.
  const size_t regionSets = regions == nullptr ? 0 : std::min<size_t>(regions->size(), uvSetCount);
  std::vector<const uint32_t*> uvIndices;
  std::vector<size_t> uvCounts;
  const uint32_t faceCount = static_cast<uint32_t>(mesh.mFaces.size());
  for (uint32_t f = 0; f < faceCount; ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    // Both lists are reused from face to face. Without the clearing, resize() would keep the last
    // face's pointer in the slot of a layer this face lacks.
    uvIndices.clear();
    uvCounts.clear();
    for (uint32_t k = 0; k < uvSetCount; ++k) {
      if (!face.mIndexLayers.hasLayer(k))
        continue;
      // Grows only as far as the last layer present. A face with layers 0 and 2 ends up with three
      // slots, of which slot 1 stays null with count 0.
      uvIndices.resize(k + 1, nullptr);
      uvCounts.resize(k + 1, 0);
      uvIndices[k] = face.mIndexLayers.mValues.data() + face.mIndexLayers.blockStart(k);
      uvCounts[k] = face.mIndexLayers.mCount;
    }

    uint32_t holeCount = 0;
    const uint32_t* holes = holeGroups.findHoles(f, holeCount);
    const uint32_t added =
        builder.addFace(face.mVertexIndices.data(), face.mVertexIndices.size(), holes, holeCount, materials.indexOf(f),
                        face.mNormalIndices.data(), face.mNormalIndices.size(), uvIndices, uvCounts);
    for (size_t k = 0; k < regionSets; ++k) {
      // The list may be shorter than the face list; faces beyond its end get no call here, where
      // regionOf() answers region 0 for the direct way.
      const std::vector<uint32_t>& faceRegions = (*regions)[k].faceRegionIndices;
      if (f < faceRegions.size())
        builder.setFaceTextureRegionIndex(added, static_cast<uint32_t>(k), faceRegions[f]);
    }
  }
}

// Points go before lines, the order assembleMesh() follows too. Both kinds get material index 0
// and no uvs, whatever the mesh holds for them.
void addLinesAndPoints(const util::Mesh& mesh, vrdx::MeshBuilder& builder) {
  const std::vector<const uint32_t*> noUVs;
  const std::vector<size_t> noCounts;
  for (const std::vector<util::MeshFace>* records : {&mesh.mPoints, &mesh.mLines})
    for (const util::MeshFace& record : *records)
      builder.addFace(record.mVertexIndices.data(), record.mVertexIndices.size(), nullptr, 0, 0,
                      record.mNormalIndices.data(), record.mNormalIndices.size(), noUVs, noCounts);
}

void addArrays(const util::Mesh& mesh, const util::Vector3<double>& offset, uint32_t uvSetCount,
               const std::vector<UVSetTextureRegions>* regions, vrdx::MeshBuilder& builder) {
  // One scratch buffer serves all arrays in turn, so it is cleared before each refill. The offset
  // is added to positions only, since moving a mesh leaves its normals as they are.
  std::vector<double> flat;
  flat.reserve(3 * mesh.mVertexCoords.size());
  for (const util::Vector3<double>& p : mesh.mVertexCoords) {
    flat.push_back(p.x + offset.x);
    flat.push_back(p.y + offset.y);
    flat.push_back(p.z + offset.z);
  }
  builder.addVertexCoords(flat);

  flat.clear();
  for (const util::Vector3<double>& n : mesh.mVertexNormals) {
    flat.push_back(n.x);
    flat.push_back(n.y);
    flat.push_back(n.z);
  }
  builder.addNormalCoords(flat);

  for (uint32_t k = 0; k < uvSetCount; ++k) {
    flat.clear();
    for (const util::Vector2<double>& uv : mesh.mUVSets[k]) {
      flat.push_back(uv.x);
      flat.push_back(uv.y);
    }
    builder.addUVCoords(k, flat);
    // With 12 region values the first four are skipped and eight are passed on, which makes two
    // regions after the default one.
    if (regions != nullptr && k < regions->size()) {
      const std::vector<double>& coords = (*regions)[k].regionCoords;
      // The first region is the default one every set starts with.
      if (coords.size() > 4)
        builder.addTextureRegionCoords(k, coords.data() + 4, coords.size() - 4);
    }
  }
}

// Below this squared length the builder drops every normal of the mesh, with
// a text: such meshes take the builder's way.
constexpr double kBuilderShortNormalSquared = 0.001;

// Gives std::make_shared a public constructor that takes a finished payload.
class ConvertedMesh final : public vrdx::Mesh {
public:
  explicit ConvertedMesh(const Payload* payload) : Mesh(payload) {}
};

// The regions of uv set k: how many there are and the face indices, or
// false when the builder would refuse them.
bool countRegions(const std::vector<UVSetTextureRegions>* regions, uint32_t k, uint32_t& count) {
  // Starts at 1 for the default region, which exists even without any region data.
  count = 1;
  if (regions == nullptr || k >= regions->size() || (*regions)[k].regionCoords.size() <= 4)
    return true;
  // Twelve values leave 8 after the default region, so the count becomes 3. Fourteen leave 10,
  // which is no multiple of 4, and the answer is false.
  const size_t values = (*regions)[k].regionCoords.size() - 4;
  count += static_cast<uint32_t>(values / 4);
  return values % 4 == 0;
}

uint32_t regionOf(const std::vector<UVSetTextureRegions>* regions, uint32_t k, uint32_t face) {
  if (regions == nullptr || k >= regions->size())
    return 0;
  const std::vector<uint32_t>& faceRegions = (*regions)[k].faceRegionIndices;
  return face < faceRegions.size() ? faceRegions[face] : 0;
}

// Checks one face, point or line: at least one corner, every index within its array, and normals
// and uvs given either for all corners or not at all.
bool recordPassesCheck(const util::MeshFace& record, const util::Mesh& mesh, uint32_t uvSetCount) {
  const size_t corners = record.mVertexIndices.size();
  if (corners == 0)
    return false;
  for (uint32_t v : record.mVertexIndices)
    if (v >= mesh.mVertexCoords.size())
      return false;
  if (!record.mNormalIndices.empty()) {
    if (record.mNormalIndices.size() != corners)
      return false;
    for (uint32_t n : record.mNormalIndices)
      if (n >= mesh.mVertexNormals.size())
        return false;
  }
  // Points and lines are checked with a uvSetCount of 0, as neither way passes on their uvs.
  for (uint32_t k = 0; k < uvSetCount; ++k) {
    if (!record.mIndexLayers.hasLayer(k))
      continue;
    // PayloadAssembly::addFace() copies one value per corner out of a layer, so a layer of another
    // length must not get that far.
    if (record.mIndexLayers.mCount != corners)
      return false;
    for (uint32_t i = 0; i < corners; ++i)
      if (record.mIndexLayers.at(k, i) >= mesh.mUVSets[k].size())
        return false;
  }
  return true;
}

// True when the builder's check would pass the converted mesh unchanged, so
// its arrays may be laid out directly; anything it would refuse or repair
// takes the builder's way, with its texts.
bool passesBuilderCheck(const util::Mesh& mesh, uint32_t uvSetCount, const std::vector<UVSetTextureRegions>* regions) {
  // Written as a negated >= so that a NaN length fails too. The limit is on the square: a normal
  // of length 0.03 gives 0.0009 and fails, one of length 0.04 gives 0.0016 and passes.
  for (const util::Vector3<double>& n : mesh.mVertexNormals)
    if (!(n.lengthSquared() >= kBuilderShortNormalSquared))
      return false;
  std::vector<uint32_t> regionCounts(uvSetCount);
  for (uint32_t k = 0; k < uvSetCount; ++k)
    if (!countRegions(regions, k, regionCounts[k]))
      return false;
  const uint32_t faceCount = static_cast<uint32_t>(mesh.mFaces.size());
  for (uint32_t f = 0; f < faceCount; ++f) {
    if (!recordPassesCheck(mesh.mFaces[f], mesh, uvSetCount))
      return false;
    // Tested for every used set, even one the face has no layer for, because the region index is
    // stored for each face and set regardless.
    for (uint32_t k = 0; k < uvSetCount; ++k)
      if (regionOf(regions, k, f) >= regionCounts[k])
        return false;
  }
  for (const std::vector<util::MeshFace>* records : {&mesh.mPoints, &mesh.mLines})
    for (const util::MeshFace& record : *records)
      if (!recordPassesCheck(record, mesh, 0))
        return false;
  return true;
}

// The arrays a builder would make of the same faces, laid out in one pass
// without per-face records: faces, then points, then lines.
class PayloadAssembly {
public:
  // Index arrays: 0 vertices, 1 holes, 2 materials, 3 normals, then for set k the uvs at 4 + 2k
  // and the regions at 5 + 2k. Counts and offsets: 0 vertices, 1 holes, 2 normals, 3 + k uvs. Two
  // sets thus need 8 index arrays and 5 each of counts and offsets, with set 1 at index arrays 6
  // and 7 and count array 4.
  PayloadAssembly(vrdx::Mesh::Payload& payload, uint32_t sets) : mPayload(payload), mSets(sets) {
    payload.mIndexArrays.resize(2 * size_t(sets) + 4);
    payload.mCountArrays.resize(size_t(sets) + 3);
    payload.mOffsetArrays.resize(size_t(sets) + 3);
  }

  // Covers the arrays whose sizes follow from the three totals; assembleMesh() reserves the normal
  // and uv indices itself. These are capacities only, so a wrong total costs time and not
  // correctness.
  void reserve(size_t faces, size_t corners, size_t holes) {
    vrdx::Mesh::Payload& p = mPayload;
    p.mIndexArrays[0].reserve(corners);
    p.mIndexArrays[1].reserve(holes);
    p.mIndexArrays[2].reserve(faces);
    for (auto& counts : p.mCountArrays)
      counts.reserve(faces);
    for (auto& offsets : p.mOffsetArrays)
      offsets.reserve(faces);
    for (uint32_t k = 0; k < mSets; ++k)
      p.mIndexArrays[5 + 2 * size_t(k)].reserve(faces);
  }

  /// Without \p regions the record is a point or line: no uvs, region 0.
  void addFace(const util::MeshFace& record, const uint32_t* holes, uint32_t holeCount, uint32_t material,
               const uint32_t* regions) {
    vrdx::Mesh::Payload& p = mPayload;
    const uint32_t corners = record.getCornerCount();
    // Offsets are the array sizes before this record's indices go in, so this has to precede the
    // inserts. Role 2, the normals, reads index array 3 because array 2 holds the materials. After
    // a first face with 4 corners, the second gets vertex offset 4.
    for (size_t role = 0; role < 3; ++role)
      p.mOffsetArrays[role].push_back(static_cast<uint32_t>(p.mIndexArrays[role == 2 ? 3 : role].size()));
    p.mIndexArrays[0].insert(p.mIndexArrays[0].end(), record.mVertexIndices.begin(), record.mVertexIndices.end());
    p.mIndexArrays[1].insert(p.mIndexArrays[1].end(), holes, holes + holeCount);
    p.mIndexArrays[2].push_back(material);
    p.mIndexArrays[3].insert(p.mIndexArrays[3].end(), record.mNormalIndices.begin(), record.mNormalIndices.end());
    p.mCountArrays[0].push_back(corners);
    p.mCountArrays[1].push_back(holeCount);
    p.mCountArrays[2].push_back(static_cast<uint32_t>(record.mNormalIndices.size()));
    for (uint32_t k = 0; k < mSets; ++k) {
      std::vector<uint32_t>& uvs = p.mIndexArrays[4 + 2 * size_t(k)];
      // Pushed even when the record has no uvs in this set: each count and offset array needs one
      // entry per record to stay in step with the others.
      p.mOffsetArrays[3 + size_t(k)].push_back(static_cast<uint32_t>(uvs.size()));
      const bool present = regions != nullptr && record.mIndexLayers.hasLayer(k);
      if (present) {
        const uint32_t* values = record.mIndexLayers.mValues.data() + record.mIndexLayers.blockStart(k);
        uvs.insert(uvs.end(), values, values + corners);
      }
      p.mCountArrays[3 + size_t(k)].push_back(present ? corners : 0);
      p.mIndexArrays[5 + 2 * size_t(k)].push_back(regions == nullptr ? 0 : regions[k]);
    }
  }

private:
  vrdx::Mesh::Payload& mPayload;
  const uint32_t mSets;
};

// Derives what depends on the complete arrays, so it runs after the last addFace() and after the
// coordinates are filled in.
void finishPayload(vrdx::Mesh::Payload& p) {
  const size_t faceCount = p.mCountArrays[0].size();
  // -1 marks a record that is no hole. If face 0 has the holes 3 and 4, entries 3 and 4 become 0.
  // The hole indices are used as positions unchecked, which relies on checkHoles() having run.
  p.mEncirclingFaces.assign(faceCount, -1);
  for (size_t f = 0; f < faceCount; ++f) {
    const uint32_t first = p.mOffsetArrays[1][f];
    for (uint32_t j = 0; j < p.mCountArrays[1][f]; ++j)
      p.mEncirclingFaces[p.mIndexArrays[1][first + j]] = static_cast<int32_t>(f);
  }
  // The box of the vertices the faces use, as the builder computes it.
  double min[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, max[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  // The coordinates already include the offset, so the box does too. A vertex that no record uses
  // does not widen it. With no corner at all the box would stay inverted, from DBL_MAX to
  // -DBL_MAX.
  const std::vector<double>& coords = p.mCoordArrays[0];
  for (uint32_t v : p.mIndexArrays[0])
    for (int i = 0; i < 3; ++i) {
      min[i] = std::min(min[i], coords[3 * size_t(v) + i]);
      max[i] = std::max(max[i], coords[3 * size_t(v) + i]);
    }
  p.mBoundingBox = vrdx::BoundingBox(min, max);
}

std::shared_ptr<vrdx::Mesh> assembleMesh(const util::Mesh& mesh, const util::Vector3<double>& offset,
                                         uint32_t uvSetCount, const std::vector<UVSetTextureRegions>* regions,
                                         std::vector<std::shared_ptr<vrdx::Material>> materials) {
  auto payload = std::make_unique<vrdx::Mesh::Payload>();
  vrdx::Mesh::Payload& p = *payload;
  p.mName = util::toUTF16FromUTF8(mesh.mName);
  // Positions are at 0, normals at 1, and for set k the uvs at 2 + 2k and the region coordinates
  // at 3 + 2k.
  p.mCoordArrays.resize(2 + 2 * size_t(uvSetCount));
  std::vector<double>& coords = p.mCoordArrays[0];
  coords.reserve(3 * mesh.mVertexCoords.size());
  for (const util::Vector3<double>& v : mesh.mVertexCoords)
    coords.insert(coords.end(), {v.x + offset.x, v.y + offset.y, v.z + offset.z});
  std::vector<double>& normals = p.mCoordArrays[1];
  normals.reserve(3 * mesh.mVertexNormals.size());
  for (const util::Vector3<double>& n : mesh.mVertexNormals)
    normals.insert(normals.end(), {n.x, n.y, n.z});
  for (uint32_t k = 0; k < uvSetCount; ++k) {
    std::vector<double>& uvs = p.mCoordArrays[2 + 2 * size_t(k)];
    uvs.reserve(2 * mesh.mUVSets[k].size());
    for (const util::Vector2<double>& uv : mesh.mUVSets[k])
      uvs.insert(uvs.end(), {uv.x, uv.y});
    std::vector<double>& regionCoords = p.mCoordArrays[3 + 2 * size_t(k)];
    // The default region is always written as these values; the first four source values are
    // skipped, as in addArrays().
    regionCoords = {0.0, 0.0, 1.0, 1.0};
    if (regions != nullptr && k < regions->size() && (*regions)[k].regionCoords.size() > 4)
      regionCoords.insert(regionCoords.end(), (*regions)[k].regionCoords.begin() + 4, (*regions)[k].regionCoords.end());
  }

  const size_t recordCount = mesh.mFaces.size() + mesh.mPoints.size() + mesh.mLines.size();
  size_t corners = 0;
  for (const std::vector<util::MeshFace>* records : {&mesh.mFaces, &mesh.mPoints, &mesh.mLines})
    for (const util::MeshFace& record : *records)
      corners += record.mVertexIndices.size();
  PayloadAssembly assembly(p, uvSetCount);
  assembly.reserve(recordCount, corners, mesh.mHoles.size());
  for (uint32_t k = 0; k < uvSetCount; ++k)
    p.mIndexArrays[4 + 2 * size_t(k)].reserve(corners);
  // An upper bound, as records may come without normals.
  p.mIndexArrays[3].reserve(mesh.mVertexNormals.empty() ? 0 : corners);

  const HoleGroupIndex holeGroups(mesh.mHoles, mesh.mFaces.size());
  MaterialRunCursor runs(mesh);
  std::vector<uint32_t> faceRegions(uvSetCount);
  const uint32_t faceCount = static_cast<uint32_t>(mesh.mFaces.size());
  // Ascending order is needed by the run cursor, and it keeps payload face numbers equal to core
  // ones, so hole indices are copied without translation.
  for (uint32_t f = 0; f < faceCount; ++f) {
    uint32_t holeCount = 0;
    const uint32_t* holes = holeGroups.findHoles(f, holeCount);
    for (uint32_t k = 0; k < uvSetCount; ++k)
      faceRegions[k] = regionOf(regions, k, f);
    assembly.addFace(mesh.mFaces[f], holes, holeCount, runs.indexOf(f), faceRegions.data());
  }
  for (const std::vector<util::MeshFace>* records : {&mesh.mPoints, &mesh.mLines})
    for (const util::MeshFace& record : *records)
      assembly.addFace(record, nullptr, 0, 0, nullptr);
  finishPayload(p);
  p.mMaterials = std::move(materials);

  // The unique_ptr lets go only after the mesh exists; if make_shared throws, the payload is still
  // freed.
  std::shared_ptr<vrdx::Mesh> result = std::make_shared<ConvertedMesh>(payload.get());
  (void)payload.release();
  return result;
}

// Every hole names a face of the mesh.
void checkHoles(const util::Mesh& mesh) {
  const HoleGroupIndex holeGroups(mesh.mHoles, mesh.mFaces.size());
  const uint32_t faceCount = static_cast<uint32_t>(mesh.mFaces.size());
  for (uint32_t f = 0; f < faceCount; ++f) {
    uint32_t count = 0;
    const uint32_t* holes = holeGroups.findHoles(f, count);
    for (uint32_t j = 0; j < count; ++j)
      if (holes[j] >= faceCount)
        throw std::runtime_error("illegal hole index.");
  }
}
} // namespace

std::shared_ptr<vrdx::Mesh> convertCoreMesh(const util::Mesh& mesh, const util::Vector3<double>& offset,
                                            const std::vector<UVSetTextureRegions>* regions,
                                            std::vector<std::shared_ptr<vrdx::Material>> materials, bool directLayout) {
  // Comes before the choice of way, so that a bad hole index throws the same error in both and
  // never reaches finishPayload().
  checkHoles(mesh);
  if (!mesh.mLines.empty() || !mesh.mPoints.empty())
    vrdx::LogFormatter(vrd::LOG_WARNING,
                       "convertCoreGeometryToMeshes() : vertex/edge faces encountered, ignoring material details!");
  const uint32_t uvSetCount = countUsedUVSets(mesh);
  // The materials are moved only in the branch that returns, so they are still intact for the
  // builder below.
  if (directLayout && passesBuilderCheck(mesh, uvSetCount, regions))
    return assembleMesh(mesh, offset, uvSetCount, regions, std::move(materials));

  vrdx::MeshBuilder builder;
  addPolygonFaces(mesh, uvSetCount, regions, builder);
  addLinesAndPoints(mesh, builder);
  addArrays(mesh, offset, uvSetCount, regions, builder);
  builder.addMaterials(materials);
  builder.setName(util::toUTF16FromUTF8(mesh.mName));
  // Filled by the builder's check; any text goes to the debug log and does not stop the
  // conversion.
  std::wstring checkText;
  std::shared_ptr<vrdx::Mesh> result = builder.createSharedAndReset(&checkText);
  if (!checkText.empty())
    vrdx::LogFormatter(vrd::LOG_DEBUG, "convertCoreGeometryToMeshes() : %s") % checkText;
  return result;
}

void convertCoreGeometryToMeshes(const GeometryAssetProxyRef& proxy, const TextureRegionsPerMesh& textureRegions,
                                 const util::Vector3<double>& offset, std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const MaterialCache* materialCache) {
  if (!proxy)
    return;
  const std::vector<util::Mesh*>& coreMeshes = proxy->mMeshes;
  const int meshCount = static_cast<int>(coreMeshes.size());
  // Nothing is appended unless every mesh converts.
  std::vector<std::shared_ptr<vrdx::Mesh>> converted;
  converted.reserve(coreMeshes.size());
  for (int i = 0; i < meshCount; ++i) {
    const util::Mesh* mesh = coreMeshes[i];
    if (mesh == nullptr)
      continue;
    // Skipped meshes leave no gap in the output, so it can be shorter than the input and positions
    // need not match.
    if (mesh->mFaces.empty() && mesh->mLines.empty() && mesh->mPoints.empty()) {
      vrdx::LogFormatter(vrd::LOG_DEBUG, "GeometryImpl::GeometryImpl() : mesh with no faces encountered, ignoring. "
                                         "[mesh '%s', %d of %d of GAP '%s']") %
          mesh->mName % i % meshCount % proxy->mName;
      continue;
    }
    // Looked up by the position in the core list, skipped meshes included: if mesh 1 of three is
    // null, mesh 2 still uses textureRegions[2]. Meshes past the end of the list are converted
    // without regions.
    const std::vector<UVSetTextureRegions>* regions =
        static_cast<size_t>(i) < textureRegions.size() ? &textureRegions[i] : nullptr;
    converted.push_back(convertCoreMesh(*mesh, offset, regions, convertMaterials(*mesh, materialCache), true));
  }
  // Appends behind whatever the caller's list already holds.
  meshes.insert(meshes.end(), converted.begin(), converted.end());
}
