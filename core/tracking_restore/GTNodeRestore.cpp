//===- core/tracking_restore/GTNodeRestore.cpp - Restoring tracked geometry ===//
//
// The restore of every node class, run from the leaves up once an inline
// sub-derivation with select, modify or recompose has ended: plain nodes
// merge their branches per root mesh, subdivisions rebuild each root mesh
// from its tracked pieces, new assets fold their geometry into one mesh,
// leaves pass their shape on once its tracking data holds together.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeMaterials.h"
#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/TrackedMeshAssembler.h"
#include "core/tracking_restore/RestoredGeometry.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/console/StandardError.h"

#include <boost/dynamic_bitset.hpp>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Strategies up to and including this value make a subdivision merge its children's meshes per
// root mesh; larger values rejoin the tracked pieces.
constexpr int kStrategyUnify = 1;

// Keeps order and null entries, so position i belongs to result i. The pointers are borrowed from
// the results.
std::vector<const Shape*> shapesOf(const std::vector<GTNode::Result>& results) {
  std::vector<const Shape*> out;
  for (const GTNode::Result& result : results)
    out.push_back(result.mShape);
  return out;
}

/// Answers whether a shape was made from \p merged.
bool finishWithMeshes(Shape* templateShape, std::vector<std::unique_ptr<util::Mesh>>& merged,
                      const util::Material& material, GTNode::Result& out) {
  // Callers may pass out.mShape itself as the template. The pointer arrives by value, so
  // overwriting out.mShape below does not disturb it. With no mesh left the result has no shape,
  // which is how an emptied node is reported.
  if (merged.empty() || templateShape == nullptr) {
    out.mShape = nullptr;
    return false;
  }
  out.mShape = restore::makeRestoredShape(*templateShape, merged, material);
  return true;
}

/// Writes each line of \p text to standard error, one write per line.
void writeDiagnostics(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    util::writeStandardErrorLine(line);
}

} // namespace

// Returns true when a new shape was made. No children give a null shape with the node's own
// tracker; a single child's result passes through as it is, tracker included. From two children
// on, the meshes are grouped by root mesh and merged, with the incoming out.mShape as the template
// of the new shape.
bool GTNode::restore(int /*strategy*/, const std::vector<Result>& childResults, Result& out, std::wstring& warning) {
  if (childResults.empty()) {
    out = Result{nullptr, mMeshTracker};
    return false;
  }
  if (childResults.size() == 1) {
    out = childResults.front();
    return false;
  }
  util::Material material(util::Shader::getDefaultShader());
  bool equal = true;
  const int type = restore::restoreType(shapesOf(childResults), material, equal);
  std::vector<GeometryAssetProxyRef> proxies;
  restore::MeshGroups groups;
  restore::collectMeshesByRootMesh(childResults, type, !equal, proxies, groups, warning);
  // Set before the merge because mergeMeshesPerRootMesh receives this pointer and works with the
  // result's tracker.
  out.mMeshTracker = mMeshTracker;
  std::vector<std::unique_ptr<util::Mesh>> merged = restore::mergeMeshesPerRootMesh(groups, out.mMeshTracker, false);
  return finishWithMeshes(out.mShape, merged, material, out);
}

// Returns false when the leaf's shape can stay as it is, true when shape and tracker were rebuilt.
// The tracker's own check runs first, then the tests between tracker and geometry, and a failure
// of either leads to the repair further down.
bool GTNLeaf::restore(int /*strategy*/, const std::vector<Result>& /*childResults*/, Result& out,
                      std::wstring& /*warning*/) {
  if (mIsNIL) {
    out = Result{nullptr, mMeshTracker};
    return false;
  }
  out.mMeshTracker = mMeshTracker;
  if (!mMeshTracker || out.mShape == nullptr)
    return false;
  Shape& shape = *out.mShape;
  const size_t meshCount = shape.mGeometry ? shape.mGeometry->mMeshes.size() : 0;

  std::ostringstream diagnostics;
  bool repair = !mMeshTracker->check(diagnostics);
  if (!repair) {
    // The map needs one entry per mesh of the shape: 3 meshes against a map of 2 entries force the
    // repair, before the loop below can index the map with i = 2.
    const size_t mapSize = mMeshTracker->mCurrent2TrackerMeshIndexMap.size();
    if (meshCount != mapSize) {
      diagnostics << "    GeometryAssetProxy contains " << meshCount
                  << " meshes, but mCurrent2TrackerMeshIndexMap.size() == " << mapSize << "\n";
      repair = true;
    } else if (mMeshTracker->hasComponentTrackers()) {
      for (size_t i = 0; i < meshCount && !repair; ++i) {
        const uint32_t k = mMeshTracker->mCurrent2TrackerMeshIndexMap[i];
        // An index past the mesh infos yields a null component instead of an out-of-range read,
        // and a null component forces the repair. A null mesh has nothing to compare and does not
        // force it.
        const ComponentTracker* component =
            k < mMeshTracker->mMeshInfos.size() && mMeshTracker->mMeshInfos[k].mComponentTracker
                ? &*mMeshTracker->mMeshInfos[k].mComponentTracker
                : nullptr;
        const util::Mesh* mesh = shape.mGeometry->mMeshes[i];
        repair = component == nullptr || (mesh != nullptr && !component->check(*mesh, diagnostics));
      }
    }
    if (repair)
      diagnostics << "  MeshTracker::check(gap) failed!\n";
  }
  writeDiagnostics(diagnostics.str());
  if (!repair)
    return false;

  // Fresh tracker vertices at the world positions; meshes beyond the map
  // get mesh infos of their own, so nothing is looked up past its end.
  std::vector<GeometryAssetProxyRef> proxies;
  restore::appendWorldGeometry(shape, proxies, false);
  // Until here out.mMeshTracker is the node's own tracker, so the detach comes before the first
  // write, and the reference below is taken after it.
  MeshTracker::detach(out.mMeshTracker);
  MeshTracker& tracker = *out.mMeshTracker;
  // Read before infos are added, so that new infos get a component tracker exactly when the
  // tracker worked with them beforehand.
  const bool components = tracker.hasComponentTrackers();
  const uint32_t firstRoot = tracker.mMeshInfos.empty() ? 0 : tracker.mMeshInfos.front().mRootMeshIndex;
  std::vector<std::unique_ptr<util::Mesh>> copies;
  const std::vector<util::Mesh*> none;
  for (const util::Mesh* mesh : proxies.empty() ? none : proxies.front()->mMeshes) {
    // The number of copies made so far is also the current mesh index, which is why a null mesh
    // must still produce a copy.
    const size_t i = copies.size();
    // With one mesh info and the map {0}, mesh 1 finds no entry: a second info is added, the map
    // grows to two entries and map[1] becomes 1.
    if (i >= tracker.mCurrent2TrackerMeshIndexMap.size() ||
        tracker.mCurrent2TrackerMeshIndexMap[i] >= tracker.mMeshInfos.size()) {
      MeshTracker::MeshInfo info;
      info.mRootMeshIndex = firstRoot;
      if (components)
        info.mComponentTracker.emplace();
      tracker.mMeshInfos.push_back(std::move(info));
      tracker.mCurrent2TrackerMeshIndexMap.resize(i + 1);
      tracker.mCurrent2TrackerMeshIndexMap[i] = static_cast<uint32_t>(tracker.mMeshInfos.size() - 1);
    }
    auto copy = std::make_unique<util::Mesh>(mesh ? *mesh : util::Mesh("empty"));
    // Layer 0 holds the names of the old tracker vertices. It has to go before updateMesh, or the
    // mesh would still refer to them.
    copy->removeVertexLayer(0);
    MeshTracker::updateMesh(out.mMeshTracker, i, *copy);
    MeshTracker::transformMeshVertices(out.mMeshTracker, i, *copy, util::Matrix<double>());
    copies.push_back(std::move(copy));
  }
  out.mShape = restore::makeRestoredShape(shape, copies, shape.mMaterial);
  return true;
}

// Looks at the first child result alone. Returns false when there is no shape or the child can be
// handed on unchanged, otherwise folds its meshes into one.
bool GTNNewAsset::restore(int /*strategy*/, const std::vector<Result>& childResults, Result& out,
                          std::wstring& /*warning*/) {
  if (childResults.empty() || childResults.front().mShape == nullptr) {
    out = Result{nullptr, mMeshTracker};
    return false;
  }
  Shape& child = *childResults.front().mShape;
  const size_t meshCount = child.mGeometry ? child.mGeometry->mMeshes.size() : 0;
  // A child that is already one mesh needs no work if the tracker maps one mesh and tracks no
  // components. With component trackers even a single mesh goes on, since its tracker vertices
  // must be brought to the world positions.
  if (mMeshTracker && !mMeshTracker->hasComponentTrackers() && mMeshTracker->mCurrent2TrackerMeshIndexMap.size() == 1 &&
      meshCount == 1) {
    out = Result{&child, mMeshTracker};
    return false;
  }
  std::vector<GeometryAssetProxyRef> proxies;
  restore::appendWorldGeometry(child, proxies, false);
  std::vector<std::unique_ptr<util::Mesh>> merged;
  if (!proxies.empty())
    for (const util::Mesh* mesh : proxies.front()->mMeshes) {
      if (mesh == nullptr)
        continue;
      // The first non-null mesh is copied and the later ones are appended to that copy, so merged
      // ends with at most one mesh: meshes A, null, B give one mesh made of A and B.
      if (merged.empty())
        merged.push_back(std::make_unique<util::Mesh>(*mesh));
      else
        merged.front()->append(*mesh, true, false);
    }
  out.mMeshTracker = mMeshTracker;
  if (out.mMeshTracker) {
    MeshTracker::detach(out.mMeshTracker);
    // The geometry is one mesh now, so the map is cut to its first entry; an empty map stays
    // empty.
    util::IndexList& map = out.mMeshTracker->mCurrent2TrackerMeshIndexMap;
    if (map.size() > 1)
      map.resize(1);
    if (out.mMeshTracker->hasComponentTrackers() && !merged.empty()) {
      MeshTracker::updateMesh(out.mMeshTracker, 0, *merged.front());
      MeshTracker::transformMeshVertices(out.mMeshTracker, 0, *merged.front(), util::Matrix<double>());
    }
  }
  return finishWithMeshes(&child, merged, child.mMaterial, out);
}

namespace {

using Piece = std::pair<const util::Mesh*, const ComponentTracker*>;

// Points take precedence over lines and lines over faces; a mesh without elements yields its empty
// face list. Root element indices are counted in this list, so the range check and the used bits
// must both go through here.
const std::vector<util::MeshFace>& elementsOf(const util::Mesh& mesh) {
  return !mesh.mPoints.empty() ? mesh.mPoints : !mesh.mLines.empty() ? mesh.mLines : mesh.mFaces;
}

/// Whether a child's tracker can take part in the reassembly: component
/// trackers on every mesh info, and every root mesh, root vertex and root
/// element it names present in \p geometry.
bool isReassemblable(const MeshTrackerPtr& tracker, const GeometryAssetProxy& geometry) {
  if (!tracker)
    return false;
  // The order of the tests matters: the root mesh index is checked before it is used to fetch the
  // root. Vertices with kNoIndex have no root vertex and pass. For a root of 8 vertices, index 7
  // passes and 8 rejects the whole tracker.
  for (const MeshTracker::MeshInfo& info : tracker->mMeshInfos) {
    if (!info.mComponentTracker || info.mRootMeshIndex >= geometry.mMeshes.size() ||
        geometry.mMeshes[info.mRootMeshIndex] == nullptr)
      return false;
    const util::Mesh& root = *geometry.mMeshes[info.mRootMeshIndex];
    for (const ComponentTracker::VertexInfo& vertex : info.mComponentTracker->mVertexInfos)
      if (vertex.mRootVertexIndex != util::kNoIndex && vertex.mRootVertexIndex >= root.mVertexCoords.size())
        return false;
    const size_t elements = elementsOf(root).size();
    for (const uint32_t e : info.mComponentTracker->mRootFaceIndices)
      if (e >= elements)
        return false;
  }
  // The piece search in GTNSubdivision::restore indexes mMeshInfos through this map without a test
  // of its own, so it relies on this check.
  for (const uint32_t k : tracker->mCurrent2TrackerMeshIndexMap)
    if (k >= tracker->mMeshInfos.size())
      return false;
  return true;
}

/// Gives \p mesh, appended as current mesh \p i without a tracker entry,
/// a mesh info of its own with fresh tracker vertices.
void trackAppendedMesh(MeshTrackerPtr& tracker, size_t i, util::Mesh& mesh) {
  // Without a tracker there is nothing to record and the mesh stays untouched.
  if (!tracker)
    return;
  MeshTracker::detach(tracker);
  MeshTracker::MeshInfo info;
  info.mRootMeshIndex = tracker->mMeshInfos.empty() ? 0 : tracker->mMeshInfos.front().mRootMeshIndex;
  const bool components = tracker->hasComponentTrackers();
  if (components)
    info.mComponentTracker.emplace();
  tracker->mMeshInfos.push_back(std::move(info));
  // The caller passes the number of output meshes so far as i, so the map ends with i + 1 entries,
  // the last one for this mesh.
  tracker->mCurrent2TrackerMeshIndexMap.resize(i + 1);
  tracker->mCurrent2TrackerMeshIndexMap[i] = static_cast<uint32_t>(tracker->mMeshInfos.size() - 1);
  if (components) {
    mesh.removeVertexLayer(0);
    MeshTracker::updateMesh(tracker, i, mesh);
    MeshTracker::transformMeshVertices(tracker, i, mesh, util::Matrix<double>());
  }
}

} // namespace

// Low strategies merge the children per root mesh. Higher ones sort the children's pieces by root
// mesh, run one assembler per root, remap the tracker to the surviving roots and append the
// children that could not be reassembled last. Returns whether a shape was made.
bool GTNSubdivision::restore(int strategy, const std::vector<Result>& childResults, Result& out,
                             std::wstring& warning) {
  if (childResults.empty()) {
    out = Result{nullptr, mMeshTracker};
    return false;
  }
  const size_t rootCount = mGeometry ? mGeometry->mMeshes.size() : 0;
  std::vector<const Shape*> shapes = shapesOf(childResults);

  bool unused = false;
  if (mRestoreUnused && mGeometry) {
    // One bit per root element, set when a child's tracker names it. Children without a shape
    // count too, so deleted elements are not taken for unused ones. With 6 elements of which 0 to
    // 4 are named, bit 5 stays clear and unused becomes true. The range tests are needed because
    // the trackers have not been through isReassemblable yet.
    std::vector<boost::dynamic_bitset<uint32_t>> used(rootCount);
    for (size_t i = 0; i < rootCount; ++i)
      used[i].resize(mGeometry->mMeshes[i] ? elementsOf(*mGeometry->mMeshes[i]).size() : 0);
    for (const Result& result : childResults)
      if (result.mMeshTracker)
        for (const MeshTracker::MeshInfo& info : result.mMeshTracker->mMeshInfos)
          if (info.mComponentTracker && info.mRootMeshIndex < rootCount)
            for (const uint32_t e : info.mComponentTracker->mRootFaceIndices)
              if (e < used[info.mRootMeshIndex].size())
                used[info.mRootMeshIndex].set(e);
    for (const boost::dynamic_bitset<uint32_t>& bits : used)
      unused = unused || !bits.all();
  }
  // Declared outside the block because shapes keeps its address until restoreType has run. Adding
  // it lets the unused geometry take part in choosing the mesh type.
  Shape unusedShape;
  if (unused) {
    unusedShape.setGeometryProxy(mGeometry);
    unusedShape.mMaterial = mMaterial;
    shapes.push_back(&unusedShape);
  }
  util::Material material(util::Shader::getDefaultShader());
  bool equal = true;
  const int type = restore::restoreType(shapes, material, equal);
  out.mMeshTracker = mMeshTracker;

  if (strategy <= kStrategyUnify) {
    std::vector<GeometryAssetProxyRef> proxies;
    restore::MeshGroups groups;
    restore::collectMeshesByRootMesh(childResults, type, !equal, proxies, groups, warning);
    std::vector<std::unique_ptr<util::Mesh>> merged = restore::mergeMeshesPerRootMesh(groups, out.mMeshTracker, true);
    return finishWithMeshes(out.mShape, merged, material, out);
  }

  bool restoreUnusedNow = false;
  if (unused) {
    // An assembler handles a single element type, so unused elements can return only if the stored
    // type, read from the first root mesh, equals the chosen one. Stored faces (1) against chosen
    // points (3) are dropped with a warning.
    const int storedType = rootCount != 0 && mGeometry->mMeshes[0] ? mGeometry->mMeshes[0]->getMeshType() : 0;
    restoreUnusedNow = storedType == type;
    if (!restoreUnusedNow)
      warning = std::wstring(L"modify failed to restore unused geometry (incompatible mesh types: '") +
                meshTypeName(storedType) + L"' vs. '" + meshTypeName(type) + L"'). Discarding unused geometry.";
  }
  GeometryAssetProxyRef geometry = mGeometry;
  // Unused elements are taken from the root mesh itself, so the root geometry needs the node's
  // material when equal is false. With nothing to bring back the step is skipped.
  if (!equal && restoreUnusedNow)
    applyMaterialToGeometry(geometry, mMaterial);

  // Pieces per root mesh; a child whose tracking data does not fit the
  // stored geometry is appended as it is instead.
  std::vector<std::vector<Piece>> pieces(rootCount);
  // The pieces hold plain pointers to meshes of these proxies, so the list must live until the
  // last assembler has been built.
  std::vector<GeometryAssetProxyRef> proxies;
  std::vector<std::unique_ptr<util::Mesh>> appended;
  for (const Result& result : childResults) {
    // Such a child without a shape contributes nothing and is passed over without a warning.
    if (!geometry || !isReassemblable(result.mMeshTracker, *geometry)) {
      if (result.mShape == nullptr)
        continue;
      std::vector<GeometryAssetProxyRef> world;
      restore::appendWorldGeometry(*result.mShape, world, !equal);
      // The meshes are copied because world ends with this iteration, while appended is used after
      // the loop.
      for (const util::Mesh* mesh : world.empty() ? std::vector<util::Mesh*>() : world.front()->mMeshes)
        if (mesh != nullptr && !mesh->isEmpty())
          appended.push_back(std::make_unique<util::Mesh>(*mesh));
      warning = L"modify failed to restore tracked geometry (inconsistent tracking data). Appending mesh instead.";
      continue;
    }
    const MeshTracker& tracker = *result.mMeshTracker;
    const std::vector<util::Mesh*>* meshes = nullptr;
    if (result.mShape) {
      restore::appendWorldGeometry(*result.mShape, proxies, !equal);
      if (!proxies.empty())
        meshes = &proxies.back()->mMeshes;
    }
    for (const MeshTracker::MeshInfo& info : tracker.mMeshInfos) {
      // Stays null when the child has no mesh for this root. The null is kept in the pair and
      // later selects addDeletedPiece, so that the tracker still counts its root elements as used
      // and moves shared vertices.
      const util::Mesh* piece = nullptr;
      if (meshes)
        for (size_t i = 0; i < meshes->size() && i < tracker.mCurrent2TrackerMeshIndexMap.size(); ++i)
          if (tracker.mMeshInfos[tracker.mCurrent2TrackerMeshIndexMap[i]].mRootMeshIndex == info.mRootMeshIndex) {
            piece = (*meshes)[i];
            break;
          }
      pieces[info.mRootMeshIndex].emplace_back(piece, &*info.mComponentTracker);
    }
  }

  std::vector<std::unique_ptr<util::Mesh>> output;
  // Filled in step with output: roots[n] is the root mesh that output[n] came from.
  util::IndexList roots;
  for (uint32_t i = 0; i < rootCount; ++i) {
    const util::Mesh* root = geometry->mMeshes[i];
    if (root == nullptr)
      continue;
    if (!pieces[i].empty()) {
      TrackedMeshAssembler assembler(*root, type, restoreUnusedNow);
      for (const Piece& piece : pieces[i]) {
        if (piece.first)
          assembler.addPiece(*piece.first, *piece.second);
        else
          assembler.addDeletedPiece(*piece.second);
      }
      // The tracker is addressed by root index here, not by output position, because the number of
      // surviving meshes is not known yet. A null mesh means nothing of this root is left, and it
      // gets no entry.
      std::unique_ptr<util::Mesh> mesh = assembler.build(i, out.mMeshTracker);
      if (mesh) {
        output.push_back(std::move(mesh));
        roots.push_back(i);
      }
    } else if (restoreUnusedNow) {
      output.push_back(std::make_unique<util::Mesh>(*root));
      roots.push_back(i);
    }
  }
  if (out.mMeshTracker) {
    MeshTracker::detach(out.mMeshTracker);
    // Must follow the last build, which still counts by root index. If root 1 of three vanished,
    // roots is {0, 2} and the tracker then has to describe two current meshes.
    out.mMeshTracker->remapCurrentMeshes(roots);
  }
  // Runs after the remap so that output.size() is the appended mesh's final index, behind the
  // rebuilt ones.
  for (std::unique_ptr<util::Mesh>& mesh : appended) {
    trackAppendedMesh(out.mMeshTracker, output.size(), *mesh);
    output.push_back(std::move(mesh));
  }
  return finishWithMeshes(out.mShape, output, material, out);
}
