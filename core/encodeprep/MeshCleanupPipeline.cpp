//===- core/encodeprep/MeshCleanupPipeline.cpp - Output mesh clean-up -----===//
#include "MeshCleanupPipeline.h"

#include "core/geometry/GeometryImpl.h"

#include "util/StringConversion.h"
#include "util/Triangulator.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Mesh.h"

#include <string>
#include <utility>

namespace vrdx {

namespace {

// Carries one mesh through clean-up to a finished geometry, with its texture region lists
// travelling beside it. addMeshToResults sets the order and owns the mesh; the helpers change it
// in place, or replace it where the triangulator returns a new one. A step that drops or splits
// faces reports an index list, which is applied to the regions at once, before a later step can
// renumber the faces again. What outlives a call sits in the caller's triangulator holder and
// property map.
constexpr uint32_t kMeshEntityKind = 1;
constexpr double kPlanarToleranceDegrees = 0.25;

// Removes the entries of the faces in \p removed (ascending) from every
// region face list in one pass; a list shorter than the faces only loses the
// entries it has.
void dropRemovedFaces(TextureRegionSets& regions, const util::IndexList& removed) {
  if (removed.empty())
    return;
  // Both sequences ascend, so one cursor into each is enough, and writing never overtakes reading.
  // With removed {1, 3}, the list {5, 6, 7, 8, 9} becomes {5, 7, 9}.
  for (UVSetTextureRegions& set : regions) {
    std::vector<uint32_t>& list = set.faceRegionIndices;
    size_t out = 0;
    size_t next = 0;
    for (size_t f = 0; f < list.size(); ++f) {
      while (next < removed.size() && removed[next] < f)
        ++next;
      if (next < removed.size() && removed[next] == f)
        continue;
      list[out++] = list[f];
    }
    list.resize(out);
  }
}

// Gives every face made from another face that face's region; a source past
// the end of a list had the default region.
void takeSourceFaceRegions(TextureRegionSets& regions, const util::IndexList& sourceFaces) {
  // The new list is built apart because one source may feed several faces. Sources {0, 0, 1} over
  // the list {4} give {4, 4, 0}, so even a short list ends with one entry per new face.
  for (UVSetTextureRegions& set : regions) {
    std::vector<uint32_t> list;
    list.reserve(sourceFaces.size());
    for (const uint32_t source : sourceFaces)
      list.push_back(source < set.faceRegionIndices.size() ? set.faceRegionIndices[source] : 0u);
    set.faceRegionIndices = std::move(list);
  }
}

// Vertices, normals or uvs left without a face, line or point don't count as content.
bool hasNothing(const util::Mesh& mesh) {
  return mesh.mFaces.empty() && mesh.mLines.empty() && mesh.mPoints.empty();
}

void processHoles(std::unique_ptr<util::Mesh>& mesh, TextureRegionSets& regions, HoleProcessor::Action action,
                  TriangulatorHolder& triangulator) {
  switch (action) {
  case HoleProcessor::TRIANGULATE_FACES_WITH_HOLES: {
    util::IndexList sourceFaces;
    // The old mesh is freed only when the result is assigned, so it is still intact while the
    // triangulator reads it.
    mesh = triangulator.getOrCreateTriangulator().triangulateFacesWithHoles(*mesh, &sourceFaces);
    takeSourceFaceRegions(regions, sourceFaces);
    break;
  }
  case HoleProcessor::REMOVE_HOLES: {
    util::IndexList removed;
    mesh->deleteHoles(&removed);
    dropRemovedFaces(regions, removed);
    break;
  }
  // Only the hole list is emptied; the faces keep their number and order, so the region lists stay
  // aligned untouched.
  case HoleProcessor::HOLES_AS_FACES:
    mesh->mHoles.clear();
    mesh->invalidateCaches();
    break;
  default: break;
  }
}

// SET_ALL takes both branches, and the order matters: once the old normals are gone, all of them
// count as missing and are filled anew.
void processNormals(util::Mesh& mesh, VertexNormalProcessor::Action action) {
  if (action == VertexNormalProcessor::DELETE || action == VertexNormalProcessor::SET_ALL)
    mesh.removeNormals();
  if (action == VertexNormalProcessor::SET_MISSING || action == VertexNormalProcessor::SET_ALL)
    mesh.fillMissingNormals();
}

void shareIndices(util::Mesh& mesh, int32_t sharing) {
  const bool normals = (sharing & EncodePreparator::PreparationFlags::SHARE_NORMAL_INDICES) != 0;
  const bool uvSet0 = (sharing & EncodePreparator::PreparationFlags::SHARE_UV_INDICES) != 0;
  const bool allSets = (sharing & EncodePreparator::PreparationFlags::SHARE_ALL_UV_INDICES) != 0;
  if (uvSet0 && allSets)
    mesh.unifyIndicesAllSets();
  else if (normals || uvSet0)
    mesh.unifyIndices(normals, uvSet0);
  else
    return;
  // Unification renumbers vertices without dropping what was derived from them.
  mesh.invalidateCaches();
}

} // namespace

void MeshPropertyMap::record(const std::shared_ptr<const Mesh>& mesh, uint32_t bits) {
  // A mesh released since may have left its entry at this address.
  mEntries.insert_or_assign(mesh.get(), Entry{mesh, bits});
}

uint32_t MeshPropertyMap::lookup(const Mesh* mesh) const {
  const auto it = mEntries.find(mesh);
  if (it == mEntries.end())
    return 0;
  // A matching address is not enough: the weak reference of a released mesh locks to null, which
  // differs from the mesh asked for, so the answer is 0.
  const std::shared_ptr<const Mesh> recorded = it->second.mMesh.lock();
  return recorded.get() == mesh ? it->second.mBits : 0u;
}

// Constructor and destructor are defined here because the header only declares util::Triangulator,
// and unique_ptr needs the complete type to delete it.
TriangulatorHolder::TriangulatorHolder() = default;
TriangulatorHolder::~TriangulatorHolder() = default;

util::Triangulator& TriangulatorHolder::getOrCreateTriangulator() {
  if (!mTriangulator)
    mTriangulator = std::make_unique<util::Triangulator>();
  return *mTriangulator;
}

// The planar test stops at the first face that fails. A mesh without faces never enters the loop
// and gets the planar bit.
uint32_t computeMeshProperties(const util::Mesh& mesh) {
  uint32_t bits = 0;
  bool planar = true;
  for (uint32_t f = 0; planar && f < mesh.mFaces.size(); ++f)
    planar = mesh.isFacePlanar(f, kPlanarToleranceDegrees);
  if (planar)
    bits |= MESH_ALL_FACES_PLANAR;
  if (!mesh.isConcave())
    bits |= MESH_ALL_FACES_CONVEX;
  return bits;
}

void addMeshToResults(std::unique_ptr<util::Mesh> mesh, TextureRegionSets regions,
                      const util::Vector3<double>& position, std::vector<std::shared_ptr<Geometry>>& results,
                      const EncodePreparator::PreparationFlags& flags, const MaterialCache* materialCache,
                      TriangulatorHolder& triangulator, MeshPropertyMap& properties) {
  if (!mesh)
    return;
  // The tolerances are the flags' floats widened, not their decimal values.
  if (flags.mergeVertices()) {
    // Welding can remove faces, so their region entries go before triangulation maps its source
    // faces onto the same lists.
    util::IndexList removed;
    mesh->mergeVertices(static_cast<double>(flags.mergeToleranceVertices()), 0, 0, false, &removed, false, nullptr);
    dropRemovedFaces(regions, removed);
  }

  if (flags.triangulate()) {
    // With lines or points present the mesh passes on as it is, holes included, since hole
    // processing runs only when triangulation is not asked for.
    if (mesh->mLines.empty() && mesh->mPoints.empty()) {
      util::IndexList sourceFaces;
      mesh = triangulator.getOrCreateTriangulator().triangulateMesh(*mesh, &sourceFaces, true);
      takeSourceFaceRegions(regions, sourceFaces);
    } else {
      vrdx::LogFormatter(vrd::LOG_WARNING,
                         "EncodePreparator::addMeshToResults() : vertex/edge mesh encountered, ignoring triangulate "
                         "option!");
    }
  } else if (!mesh->mHoles.empty()) {
    processHoles(mesh, regions, flags.processHoles(), triangulator);
  }

  // Normals wait until the faces are final, so that missing ones are filled for the faces that are
  // output.
  processNormals(*mesh, flags.processVertexNormals());
  mesh->removeUnusedNormals();
  if (flags.cleanupVertexNormals())
    mesh->mergeNormals(static_cast<double>(flags.mergeToleranceNormals()), 0);

  for (uint32_t k = 0; k < util::Mesh::kUVSetCount; ++k)
    if (!mesh->mUVSets[k].empty())
      mesh->removeUnusedUVs(k);
  if (flags.cleanupUVs())
    for (uint32_t k = 0; k < util::Mesh::kUVSetCount; ++k)
      mesh->mergeUVs(k, static_cast<double>(flags.mergeToleranceUVs()), 0);

  // Sharing follows the normal and uv clean-up, which could otherwise renumber those lists apart
  // from the vertices again.
  shareIndices(*mesh, flags.indexSharing());

  if (hasNothing(*mesh))
    return;
  // Computed while the mesh is still held here, but recorded only after the conversion, because
  // the key is the converted mesh.
  const uint32_t bits = flags.determineMeshProperties() ? computeMeshProperties(*mesh) : 0u;

  // The proxy takes the mesh only once it exists, so a failed allocation
  // still frees the mesh.
  const std::string name = mesh->mName;
  GeometryAssetProxyRef proxy(new GeometryAssetProxy(name, mesh.get()));
  (void)mesh.release();
  TextureRegionsPerMesh regionsPerMesh;
  regionsPerMesh.push_back(std::move(regions));
  std::shared_ptr<Geometry> geometry =
      GeometryImpl::createFromCoreGeometry(proxy, regionsPerMesh, position, materialCache);
  if (flags.determineMeshProperties() && !geometry->getMeshes().empty())
    properties.record(geometry->getMeshes().front(), bits);
  results.push_back(std::move(geometry));
}

// Call this before addMeshToResults, which copies the mesh's name into the proxy; a name prepared
// later would not reach it.
void prepareMeshName(util::Mesh& mesh, const NamePreparator& namePreparator,
                     const NamePreparator::NamespaceInfoPtr& meshNamespace) {
  std::wstring name = util::toUTF16FromUTF8(mesh.mName);
  namePreparator.legalizeAndUniquify(name, kMeshEntityKind, meshNamespace);
  std::string prepared = util::toUTF8FromUTF16(name);
  if (prepared != mesh.mName)
    mesh.mName = std::move(prepared);
}

} // namespace vrdx
