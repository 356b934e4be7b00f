//===- core/shapeviews/RendererCommands.cpp - A shape tree into a host viewport ===//
#include "core/shapeviews/RendererCommands.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeVisitor.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/shapes/Shape.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Material.h"
#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/Triangulator.h"
#include "util/TrimPlane.h"
#include "util/cutting/PlaneCut.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/PointMarkerMesh.h"
#include "util/mesh/PrimitiveMeshes.h"
#include "util/threads/ThreadedExecutor.h"
#include "vrdx/LogFwd.h"
#include "vrdx/RenderRequests.h"

#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

std::atomic<uint64_t> gMaterialCombinations{0};

/// Combined materials of one worker (or one decoration step) and call, by
/// the shape material's and then the mesh material's own values. Own values
/// are interned, so equal values share one address.
using CombinedMaterials =
    std::map<const util::detail::MaterialContainer*, std::map<const util::detail::MaterialContainer*, util::Material>>;

/// The material to draw \p mesh of a shape with \p shapeMaterial: the
/// shape's own values over the mesh's, without the textures the mesh has no
/// uvs for, named "/pk/specialAlpha" when asked.
util::Material combineMeshMaterial(const util::Mesh& mesh, const util::Material& shapeMaterial,
                                   CombinedMaterials& cache, bool specialAlpha) {
  auto& byMesh = cache[&shapeMaterial.getValues()];
  auto combined = byMesh.find(&mesh.mMaterial.getValues());
  if (combined == byMesh.end()) {
    gMaterialCombinations.fetch_add(1, std::memory_order_relaxed);
    combined = byMesh
                   .emplace(&mesh.mMaterial.getValues(),
                            util::Material::withOverrides(mesh.mMaterial, shapeMaterial.getValues()))
                   .first;
  }
  // The clean-up and the name go on a copy: the cached one serves other meshes.
  util::Material material = combined->second;
  material.removeTexturesWithoutUVs(mesh);
  if (specialAlpha)
    material.name(L"/pk/specialAlpha");
  return material;
}

/// The tree's coordinates in host coordinates: the initial shape's origin
/// frame, moved so that the host's origin is the zero point.
util::Matrix<double> baseTransform(const ShapeTree& tree, const double* origin) {
  const DerivationContext& context = *tree.getDerivationContext();
  util::Matrix<double> m;
  util::translateMatrix4XYZ(m, context.mOriginPosition[0] - origin[0], context.mOriginPosition[1] - origin[1],
                            context.mOriginPosition[2] - origin[2]);
  return util::multiplyMatrix4InPlace(m, context.mPivotTransform);
}

/// Pivot and scope placement without the scope size; the scope rotation
/// only when an angle is not 0.
util::Matrix<double> shapeFrame(const Shape& shape) {
  util::Matrix<double> m = shape.getPivotMatrix();
  util::translateMatrix4(m, shape.mScopePosition);
  return util::rotateMatrix4XYZ(m, shape.mScopeRotation);
}

util::Matrix<double> product(const util::Matrix<double>& a, const util::Matrix<double>& b) {
  util::Matrix<double> out;
  return util::multiplyMatrix4(out, a, b);
}

const util::Mesh& unitCube() {
  static const util::CubeMeshNoTex cube("Cube", util::Vector3<double>(0, 0, 0), util::Vector3<double>(1, 1, 1));
  return cube;
}

/// The first exception a host call threw on a worker.
class FirstFailure {
public:
  void record(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mFailure)
      mFailure = std::move(failure);
    mFailed.store(true, std::memory_order_release);
  }
  bool failed() const { return mFailed.load(std::memory_order_acquire); }
  [[noreturn]] void rethrow() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::rethrow_exception(mFailure);
  }

private:
  std::mutex mMutex;
  std::exception_ptr mFailure;
  std::atomic<bool> mFailed{false};
};

/// One worker's state for one call; only that worker touches it.
class EncodeThreadCache final : public util::ThreadedExecutor::ThreadCache {
public:
  CombinedMaterials mMaterials;
  util::Triangulator mTriangulator;
  double mBoundsMin[3] = {kMax, kMax, kMax};
  double mBoundsMax[3] = {-kMax, -kMax, -kMax};
  double mShapeMin[3] = {kMax, kMax, kMax};
  double mShapeMax[3] = {-kMax, -kMax, -kMax};
  util::BasicCubeMesh mScratchCube;

  bool hasBounds() const {
    return mBoundsMin[0] <= mBoundsMax[0] && mBoundsMin[1] <= mBoundsMax[1] && mBoundsMin[2] <= mBoundsMax[2];
  }
};

/// Renders one leaf; reused for leaf after leaf.
class EncodeCmd final : public util::ThreadedExecutor::Command {
public:
  EncodeCmd(vrdx::ShapeTreeRenderRequest& request, const util::Matrix<double>& base, FirstFailure& failure)
      : mRequest(request), mBase(base), mFailure(failure) {}

  bool run() override {
    // A host exception must not end the worker: that would break the
    // generate context's executor and leave commands behind.
    try {
      execute(*static_cast<EncodeThreadCache*>(getThreadCache()));
    } catch (...) {
      mFailure.record(std::current_exception());
    }
    return true;
  }

  const Shape* mShape = nullptr;

private:
  void execute(EncodeThreadCache& cache);
  void foldScopeBounds(EncodeThreadCache& cache) const;

  vrdx::ShapeTreeRenderRequest& mRequest;
  const util::Matrix<double>& mBase;
  FirstFailure& mFailure;
};

void EncodeCmd::foldScopeBounds(EncodeThreadCache& cache) const {
  util::Matrix<double> scope;
  mShape->getPivotScopeMatrixScaled(scope);
  for (int a = 0; a < 3; ++a) {
    cache.mShapeMin[a] = kMax;
    cache.mShapeMax[a] = -kMax;
  }
  util::Vector3<double> corner;
  for (const util::Vector3<double>& unit : cache.mScratchCube.mVertexCoords) {
    scope.transformPoint(corner, unit);
    for (int a = 0; a < 3; ++a) {
      cache.mShapeMin[a] = std::min(cache.mShapeMin[a], corner[a]);
      cache.mShapeMax[a] = std::max(cache.mShapeMax[a], corner[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    cache.mBoundsMin[a] = std::min(cache.mBoundsMin[a], cache.mShapeMin[a]);
    cache.mBoundsMax[a] = std::max(cache.mBoundsMax[a], cache.mShapeMax[a]);
  }
}

void EncodeCmd::execute(EncodeThreadCache& cache) {
  const Shape& shape = *mShape;
  foldScopeBounds(cache);
  // Held for the command: the last release deletes the geometry.
  const GeometryAssetProxyRef geometry = shape.mGeometry;
  const util::Matrix<double> w = product(mBase, shapeFrame(shape));
  const util::Matrix<double> c = geometry->computeScopeTransform(shape.mScopeSize);
  const util::Matrix<double> d = product(w, c);
  const bool specialAlpha = mRequest.specialAlpha;
  std::vector<util::Matrix<double>> instances;
  for (const util::Mesh* mesh : geometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    if (!mesh->mLines.empty() || !mesh->mPoints.empty()) {
      // Edges and points are instances of the two shared meshes; faces of
      // such a mesh are not drawn.
      const bool lines = !mesh->mLines.empty();
      const util::Mesh& instance = lines ? unitCube() : *util::getPointMarkerMesh();
      instances.clear();
      if (lines)
        mesh->computeLineInstanceTransforms(c, mRequest.edgeWidth, instances);
      else
        mesh->computePointInstanceTransforms(c, mRequest.pointSize, instances);
      const util::Material material = combineMeshMaterial(instance, shape.mMaterial, cache.mMaterials, specialAlpha);
      for (const util::Matrix<double>& placement : instances) {
        const util::Matrix<double> transform = product(w, placement);
        mRequest.addMesh(&instance, &material, transform.data(), &cache.mTriangulator);
      }
    } else if (!mesh->mFaces.empty() && mesh->mMaterials.empty()) {
      const util::Material material = combineMeshMaterial(*mesh, shape.mMaterial, cache.mMaterials, specialAlpha);
      mRequest.addMesh(mesh, &material, d.data(), &cache.mTriangulator);
    } else if (!mesh->mFaces.empty()) {
      std::vector<std::unique_ptr<util::Mesh>> parts;
      mesh->splitByMaterial(parts);
      for (std::unique_ptr<util::Mesh>& part : parts) {
        const util::Material material = combineMeshMaterial(*part, shape.mMaterial, cache.mMaterials, specialAlpha);
        mRequest.addMesh(part.get(), &material, d.data(), &cache.mTriangulator);
        part.reset();
      }
    }
  }
  if (!specialAlpha)
    return;
  const std::vector<util::Mesh*>& meshes = geometry->mMeshes;
  static const char* const kFunction = "`anonymous-namespace'::EncodeCmd::execute";
  if (meshes.size() == 1 && meshes[0] != nullptr && !meshes[0]->mLines.empty()) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("%s : edge geometries not supported yet!") %
        std::string(kFunction);
    return;
  }
  if (meshes.size() == 1 && meshes[0] != nullptr && !meshes[0]->mPoints.empty()) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("%s : vertex geometries not supported yet!") %
        std::string(kFunction);
    return;
  }
  std::vector<const util::Mesh*> withFaces;
  for (const util::Mesh* mesh : meshes)
    if (mesh != nullptr && !mesh->mFaces.empty())
      withFaces.push_back(mesh);
  mRequest.addShapeMeshes(shape.mId, &withFaces, d.data());
}

/// Hands the merged box of every cache's scope bounds to the host.
void addBounds(vrdx::ShapeTreeRenderRequest& request, const util::Matrix<double>& base,
               const std::vector<std::unique_ptr<EncodeThreadCache>>& caches) {
  double low[3] = {kMax, kMax, kMax};
  double high[3] = {-kMax, -kMax, -kMax};
  for (const auto& cache : caches) {
    // A cache that processed no leaf has nothing to add.
    if (!cache->hasBounds())
      continue;
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], cache->mBoundsMin[a]);
      high[a] = std::max(high[a], cache->mBoundsMax[a]);
    }
  }
  if (!(low[0] <= high[0] && low[1] <= high[1] && low[2] <= high[2]))
    return;
  util::BasicCubeMesh box;
  box.setBox(util::Vector3<double>(low[0], low[1], low[2]),
             util::Vector3<double>(high[0] - low[0], high[1] - low[1], high[2] - low[2]));
  for (util::Vector3<double>& vertex : box.mVertexCoords)
    base.transformPoint(vertex, vertex);
  box.invalidateCaches();
  request.addBoundsMesh(&box);
}

} // namespace

uint64_t countRenderMaterialCombinations() {
  return gMaterialCombinations.load(std::memory_order_relaxed);
}

void addShapeTreeToRenderer(const ShapeTree& tree, vrdx::ShapeTreeRenderRequest& request,
                            const RenderHandOutObserver& afterHandOut) {
  // The context comes from host memory: only one the core made has an
  // executor to run on.
  const auto* context = dynamic_cast<const vrdx::GenerateContextImpl*>(request.context);
  if (context == nullptr)
    throw std::invalid_argument("addShapeTreeToRenderer: context not made by the core");
  util::ThreadedExecutor* executor = context->getExecutor();
  if (executor == nullptr)
    throw std::logic_error("addShapeTreeToRenderer: the generate context has no executor");

  std::vector<const Shape*> leaves;
  CollectLeafShapesVisitor collect(&leaves);
  tree.visitLeaves(collect);
  if (leaves.empty())
    return;
  const util::Matrix<double> base = baseTransform(tree, request.origin);

  // Finished commands of an earlier run would come back in this batch and be
  // taken for this call's: delete them first.
  if (!executor->clear())
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
        "ThreadExecutor was not in a clear state! Check for previous errors!");

  const uint64_t workers = executor->getWorkerCount();
  FirstFailure failure;
  std::vector<std::unique_ptr<EncodeCmd>> commands;
  std::deque<EncodeCmd*> idle;
  for (uint64_t i = 0; i < 20 * workers + 1; ++i) {
    commands.push_back(std::make_unique<EncodeCmd>(request, base, failure));
    idle.push_back(commands.back().get());
  }
  std::vector<std::unique_ptr<EncodeThreadCache>> caches;
  std::vector<util::ThreadedExecutor::ThreadCache*> cachePointers;
  for (uint64_t i = 0; i < std::max<uint64_t>(workers, 1); ++i) {
    caches.push_back(std::make_unique<EncodeThreadCache>());
    cachePointers.push_back(caches.back().get());
  }

  std::vector<util::ThreadedExecutor::Command*> batch;
  size_t next = 0;
  uint64_t out = 0;
  for (;;) {
    // After a failure no leaf is handed out; what is out is still collected.
    while (!idle.empty() && next < leaves.size() && !failure.failed()) {
      EncodeCmd* command = idle.front();
      idle.pop_front();
      command->mShape = leaves[next++];
      batch.push_back(command);
      ++out;
    }
    if (out == 0)
      break;
    if (afterHandOut)
      afterHandOut(out);
    executor->execute(batch, cachePointers);
    for (util::ThreadedExecutor::Command* finished : batch) {
      auto* command = static_cast<EncodeCmd*>(finished);
      command->mShape = nullptr;
      idle.push_back(command);
      --out;
    }
    batch.clear();
  }
  if (failure.failed())
    failure.rethrow();
  addBounds(request, base, caches);
}

// Decorations.

namespace {

util::Material decorationMaterial(const wchar_t* name, const std::vector<double>& color = {}, double opacity = -1.0) {
  util::Material material(util::Shader::getDefaultShader());
  material.name(name);
  if (!color.empty())
    material.diffuseColor(color);
  if (opacity >= 0.0)
    material.opacity(opacity);
  return material;
}

/// The ten decoration materials, made anew for every call.
struct DecorationMaterials {
  const util::Material scope = decorationMaterial(L"/pk/decoration/scope", {1, 0.65, 0});
  const std::array<util::Material, 3> pivot = {decorationMaterial(L"/pk/decoration/pivot", {1, 0, 0}),
                                               decorationMaterial(L"/pk/decoration/pivot", {0, 1, 0}),
                                               decorationMaterial(L"/pk/decoration/pivot", {0, 0, 1})};
  const util::Material trimPlane = decorationMaterial(L"/pk/decoration/trimPlane", {0, 1, 0}, 0.7);
  const util::Material trimPlaneBorder = decorationMaterial(L"/pk/decoration/trimPlaneBorder", {0, 0.7, 0});
  const std::array<util::Material, 3> origin = {decorationMaterial(L"/pk/decoration/origin", {1, 0, 0}),
                                                decorationMaterial(L"/pk/decoration/origin", {0, 1, 0}),
                                                decorationMaterial(L"/pk/decoration/origin", {0, 0, 1})};
  const util::Material highlight = decorationMaterial(L"/pk/decoration/localEditsHighlightBorder");
};

/// An axis line from the origin to \p end.
util::Mesh axisLine(const char* name, const util::Vector3<double>& end) {
  return util::Mesh(name, {util::Vector3<double>(0, 0, 0), end}, {},
                    {util::MeshFace({0, 1, 0}, util::Vector3<double>(1, 0, 0))});
}

/// The three axis lines of length \p length.
std::array<util::Mesh, 3> axisLines(const char* const names[3], double length) {
  return {axisLine(names[0], {length, 0, 0}), axisLine(names[1], {0, length, 0}), axisLine(names[2], {0, 0, length})};
}

/// The arrowhead on axis \p axis: its tip at \p length, its square base at
/// 0.85 of it with half-size 0.04 of it.
util::Mesh arrowhead(const char* name, int axis, double length) {
  const double a = 0.85 * length;
  const double b = 0.08 * length * 0.5;
  // Base corners in the two other axes, in the order (+,+), (-,+), (-,-), (+,-).
  const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  std::vector<util::Vector3<double>> coords(5);
  coords[0][axis] = length;
  for (int k = 0; k < 4; ++k) {
    util::Vector3<double>& corner = coords[static_cast<size_t>(k) + 1];
    corner[axis] = a;
    // x: (y, z); y: (x, z); z: (x, y).
    corner[axis == 0 ? 1 : 0] = b * signs[k][0];
    corner[axis == 2 ? 1 : 2] = b * signs[k][1];
  }
  std::vector<util::MeshFace> faces;
  for (uint32_t k = 1; k <= 4; ++k)
    faces.emplace_back(util::IndexList{k, k % 4 + 1, 0});
  util::Mesh mesh(name, coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

/// The trim planes of \p shape that show: a plane made across the face
/// follows the nearest plane before it (cyclically) that was not; when all
/// were, they show only when the shape trims both ways.
std::vector<const util::TrimPlane*> selectTrimPlanes(const Shape& shape) {
  const auto& planes = shape.mTrimPlanes;
  std::vector<const util::TrimPlane*> selected;
  const size_t count = planes.size();
  if (count == 0)
    return selected;
  size_t first = 0;
  while (first < count && planes[first]->mCrossing != 0)
    ++first;
  bool carry = false;
  if (first == count && shape.mTrimHorizontal)
    carry = shape.mTrimVertical;
  for (size_t j = 0; j < count; ++j) {
    const util::TrimPlane& plane = *planes[(first + j) % count];
    if (plane.mCrossing != 0) {
      if (carry)
        selected.push_back(&plane);
      continue;
    }
    carry = (shape.mTrimHorizontal && plane.mHorizontal != 0) || (shape.mTrimVertical && plane.mVertical != 0);
    if (carry)
      selected.push_back(&plane);
  }
  return selected;
}

util::Vector3<double> unitOr(const util::Vector3<double>& v, const util::Vector3<double>& fallback) {
  const double length = v.length();
  return length > 1e-25 ? v * (1.0 / length) : fallback;
}

/// The plane of a cutting quad: its normal through its first corner.
std::array<double, 4> quadPlane(const std::array<util::Vector3<double>, 4>& corners) {
  const std::vector<util::Vector3<double>> coords(corners.begin(), corners.end());
  const util::MeshFace face(util::IndexList{0, 1, 2, 3});
  util::Vector3<double> n;
  util::computeFaceNormal(coords, &face, n);
  return {n.x, n.y, n.z, -n.dot(corners[0])};
}

/// Calls \p hand with every mesh with faces of the shapes' geometries and
/// its transform to the host, holding each geometry while it is used.
template <typename Hand>
void forEachFaceMesh(const std::vector<const Shape*>& shapes, const util::Matrix<double>& base, Hand hand) {
  for (const Shape* shape : shapes) {
    const GeometryAssetProxyRef geometry = shape->mGeometry;
    const util::Matrix<double> g =
        product(product(base, shapeFrame(*shape)), geometry->computeScopeTransform(shape->mScopeSize));
    for (const util::Mesh* mesh : geometry->mMeshes)
      if (mesh != nullptr && !mesh->mFaces.empty())
        hand(*shape, *mesh, g);
  }
}

} // namespace

std::unique_ptr<util::Mesh> makeTrimPlaneBand(const util::TrimPlane& plane, const util::Matrix<double>& toHost,
                                              double halfWidth) {
  auto band = std::make_unique<util::Mesh>(plane, toHost);
  util::Vector3<double> p0, p1;
  toHost.transformPoint(p0, plane.mEdgeStart);
  toHost.transformPoint(p1, plane.mEdgeEnd);
  const util::Vector3<double> fallback(0, 1, 0);
  const util::Vector3<double> d = unitOr(p1 - p0, fallback);
  util::Vector3<double> n = fallback;
  if (!band->mFaces.empty())
    util::computeFaceNormal(band->mVertexCoords, &band->mFaces[0], n);
  const util::Vector3<double> e = unitOr(d.cross(n), fallback);
  const double w = halfWidth;
  const std::array<std::array<util::Vector3<double>, 4>, 4> quads = {{
      {p0 + e * w + n, p1 + e * w + n, p1 + e * w, p0 + e * w},
      {p0 - e * w, p1 - e * w, p1 - e * w + n, p0 - e * w + n},
      {p0 - d * w + n, p0 - d * w + e + n, p0 - d * w + e, p0 - d * w},
      {p1 + d * w, p1 + d * w + e, p1 + d * w + e + n, p1 + d * w + n},
  }};
  for (const auto& quad : quads)
    util::trimMeshByPlanes(*band, quadPlane(quad));
  return band;
}

void addShapesToRenderer(const ShapeTree& tree, vrdx::ShapesRenderRequest& request) {
  std::vector<const Shape*> shapes;
  CollectSelectedShapesVisitor collect;
  static const std::vector<int32_t> kNoIds;
  tree.visitSelectedShapes(request.shapeIds != nullptr ? *request.shapeIds : kNoIds, collect, shapes);

  const util::Matrix<double> base = baseTransform(tree, request.origin);
  const util::CubeMeshNoTex outer("outerscopemesh", util::Vector3<double>(-0.00005, -0.00005, -0.00005),
                                  util::Vector3<double>(1.0001, 1.0001, 1.0001));
  const util::CubeMeshNoTex inner("innerscopemesh", util::Vector3<double>(0.00005, 0.00005, 0.00005),
                                  util::Vector3<double>(0.9999, 0.9999, 0.9999));
  const DecorationMaterials materials;
  const uint8_t flags = request.flags;
  const double length = request.axisLength;
  static const char* const kScopeAxes[3] = {"sxMesh", "syMesh", "szMesh"};
  static const char* const kPivotAxes[3] = {"pxMesh", "pyMesh", "pzMesh"};
  static const util::Matrix<double> kIdentity;

  auto pivotOf = [&base](const Shape& shape) { return product(base, shape.getPivotMatrix()); };

  if ((flags & vrdx::ShapesRenderRequest::SCOPES) != 0) {
    const std::array<util::Mesh, 3> axes = axisLines(kScopeAxes, 1.0);
    for (const Shape* shape : shapes) {
      const util::Matrix<double> s = product(pivotOf(*shape), shape->getScopeMatrixScaled());
      request.addMesh(&outer, &materials.scope, s.data());
      request.addMesh(&inner, &materials.scope, s.data());
      for (size_t a = 0; a < 3; ++a)
        request.addMesh(&axes[a], &materials.pivot[a], s.data());
    }
  }
  if ((flags & vrdx::ShapesRenderRequest::PIVOTS) != 0) {
    const std::array<util::Mesh, 3> axes = axisLines(kPivotAxes, length);
    for (const Shape* shape : shapes) {
      const util::Matrix<double> p = pivotOf(*shape);
      for (size_t a = 0; a < 3; ++a)
        request.addMesh(&axes[a], &materials.pivot[a], p.data());
    }
  }
  if ((flags & vrdx::ShapesRenderRequest::TRIM_PLANES) != 0) {
    for (const Shape* shape : shapes) {
      // Trim planes are kept in the pivot frame.
      const util::Matrix<double> m = pivotOf(*shape);
      for (const util::TrimPlane* plane : selectTrimPlanes(*shape)) {
        const std::unique_ptr<util::Mesh> band = makeTrimPlaneBand(*plane, m, request.borderWidth);
        request.addMesh(band.get(), &materials.trimPlane, kIdentity.data());
        request.addMesh(band.get(), &materials.trimPlaneBorder, kIdentity.data());
      }
    }
  }
  if ((flags & vrdx::ShapesRenderRequest::GEOMETRY) != 0) {
    CombinedMaterials cache;
    forEachFaceMesh(shapes, base, [&](const Shape& shape, const util::Mesh& mesh, const util::Matrix<double>& g) {
      const util::Material material = combineMeshMaterial(mesh, shape.mMaterial, cache, false);
      request.addMesh(&mesh, &material, g.data());
    });
  }
  if ((flags & vrdx::ShapesRenderRequest::ORIGIN_AXES) != 0) {
    const std::array<util::Mesh, 3> axes = axisLines(kPivotAxes, length);
    const std::array<util::Mesh, 3> heads = {arrowhead("oxMesh", 0, length), arrowhead("oyMesh", 1, length),
                                             arrowhead("ozMesh", 2, length)};
    for (size_t a = 0; a < 3; ++a)
      request.addMesh(&axes[a], &materials.pivot[a], base.data());
    for (size_t a = 0; a < 3; ++a)
      request.addMesh(&heads[a], &materials.origin[a], base.data());
  }
  if ((flags & vrdx::ShapesRenderRequest::LOCAL_EDIT_HIGHLIGHT) != 0) {
    forEachFaceMesh(shapes, base, [&](const Shape&, const util::Mesh& mesh, const util::Matrix<double>& g) {
      request.addMesh(&mesh, &materials.highlight, g.data());
    });
  }
}
