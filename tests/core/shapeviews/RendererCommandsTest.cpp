//===- tests/core/shapeviews/RendererCommandsTest.cpp - Trees into a host viewport ===//
#include "core/shapeviews/RendererCommands.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/shapeviews/RenderRequestFakes.h"
#include "core/shapeviews/ShapeImpl.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/RuntimeErrorST.h"
#include "util/TrimPlane.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/threads/ThreadedExecutor.h"
#include "util/threads/ThreadedExecutorPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const auto* const gRenderShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

using vrdtest::RenderCall;
using V3 = util::Vector3<double>;

/// A hand-built tree in a generate context of the core with \p workers
/// worker threads.
struct RenderFixture {
  explicit RenderFixture(uint64_t workers = 0) {
    generate = std::make_unique<vrdx::GenerateContextImpl>(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    generate->setExecutor(&pool, pool.acquire(workers));
    request.origin = origin;
    request.context = generate.get();
    shapesRequest.origin = origin;
  }
  /// A leaf under \p parent (the root when null).
  Shape* leaf(Shape* parent = nullptr) {
    Shape* shape = vrdtest::addChild(*tree, parent != nullptr ? parent : tree->getRoot());
    tree->addLeaf(shape);
    return shape;
  }
  void render() { addShapeTreeToRenderer(*tree, request); }
  util::ThreadedExecutor& executor() { return *generate->getExecutor(); }

  std::shared_ptr<DerivationContext> context = vrdtest::makeDerivationContext();
  std::shared_ptr<ShapeTree> tree = std::make_shared<ShapeTree>(context);
  util::ThreadedExecutorPool pool;
  std::unique_ptr<vrdx::GenerateContextImpl> generate;
  double origin[3] = {0, 0, 0};
  vrdtest::RecordingTreeRequest request;
  vrdtest::RecordingShapesRequest shapesRequest;
};

V3 apply(const util::Matrix<double>& m, const V3& p) {
  V3 out;
  return m.transformPoint(out, p);
}

void expectNear(const V3& a, const V3& b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

GeometryAssetProxyRef geometryOf(std::vector<util::Mesh*> meshes) {
  return GeometryAssetProxyRef(new GeometryAssetProxy("test", meshes));
}

// Test one leaf holding the unit cube: the render mesh with the geometry's
// full transform, the leaf's meshes with specialAlpha, then the box around
// its scope on the calling thread; and the base transform for another
// origin.
TEST(RendererCommands, OneLeafCube) {
  RenderFixture f;
  f.context->mOriginPosition[0] = 5;
  f.origin[0] = 5;
  Shape* leaf = f.leaf();
  leaf->mPivotPosition = {1, 2, 3};
  leaf->mScopePosition = {1, 0, 0};
  leaf->mScopeSize = {2, 3, 4};
  f.request.specialAlpha = true;
  f.render();
  const std::vector<RenderCall> calls = f.request.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, 'm');
  // The unit cube goes onto the scope box at pivot + scope position.
  expectNear(apply(calls[0].transform, {0, 0, 0}), {2, 2, 3});
  expectNear(apply(calls[0].transform, {1, 1, 1}), {4, 5, 7});
  EXPECT_EQ(calls[0].materialName, L"/pk/specialAlpha");
  EXPECT_EQ(calls[1].kind, 's');
  EXPECT_EQ(calls[1].shapeId, leaf->mId);
  ASSERT_EQ(calls[1].shapeMeshes.size(), 1u);
  EXPECT_EQ(calls[1].transform, calls[0].transform);
  EXPECT_EQ(calls[2].kind, 'b');
  EXPECT_EQ(calls[2].thread, std::this_thread::get_id());
  V3 low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
  for (const V3& v : calls[2].vertices)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], v[a]);
      high[a] = std::max(high[a], v[a]);
    }
  expectNear(low, {2, 2, 3});
  expectNear(high, {4, 5, 7});

  // Another host origin moves everything by the difference.
  RenderFixture g;
  g.context->mOriginPosition[0] = 5;
  g.origin[0] = 2;
  g.leaf();
  g.render();
  expectNear(apply(g.request.calls()[0].transform, {0, 0, 0}), {3, 0, 0});
}

// Test an executor without workers: one command at a time, every call on
// the calling thread.
TEST(RendererCommands, NoWorkers) {
  RenderFixture f(0);
  for (int i = 0; i < 5; ++i)
    f.leaf();
  uint64_t mostOut = 0;
  addShapeTreeToRenderer(*f.tree, f.request, [&](uint64_t out) { mostOut = std::max(mostOut, out); });
  EXPECT_EQ(mostOut, 1u);
  const auto calls = f.request.calls();
  EXPECT_EQ(calls.size(), 6u);
  for (const RenderCall& call : calls)
    EXPECT_EQ(call.thread, std::this_thread::get_id());
}

// Test the meshes of a leaf: lines (with faces) as boxes along each line,
// points as spheres, a material list as one call per part, and the special
// alpha cases of single line-only and point-only meshes and of no meshes.
TEST(RendererCommands, MeshKinds) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
  {
    RenderFixture f;
    Shape* leaf = f.leaf();
    auto* lines = new util::Mesh("lines", {V3(0, 0, 0), V3(2, 0, 0), V3(2, 3, 0)},
                                 {util::MeshFace(0, 1, V3(0, 0, 1)), util::MeshFace(1, 2, V3(0, 0, 1))}, {},
                                 util::Material(util::Shader::getDefaultShader()));
    lines->mFaces.push_back(util::MeshFace(util::IndexList{0, 1, 2}, V3(0, 0, 1)));
    leaf->mGeometry = geometryOf({lines});
    leaf->mScopeSize = {2, 3, 1};
    f.request.edgeWidth = 0.5f;
    f.request.specialAlpha = true;
    f.render();
    const auto meshes = f.request.callsOf('m');
    ASSERT_EQ(meshes.size(), 2u);
    for (const RenderCall& call : meshes)
      EXPECT_EQ(call.meshName, "Cube");
    // The first box runs from (0,0,0) to (2,0,0) with a cross-section of 0.5.
    const util::Matrix<double>& box = meshes[0].transform;
    expectNear(apply(box, {0, 0.5, 0.5}), {0, 0, 0}, 1e-9);
    EXPECT_NEAR((apply(box, {1, 0.5, 0.5}) - V3(2, 0, 0)).length(), 0.0, 1e-9);
    EXPECT_NEAR((apply(box, {0, 1, 0}) - apply(box, {0, 0, 0})).length(), 0.5, 1e-9);
    EXPECT_NEAR((apply(box, {0, 0, 1}) - apply(box, {0, 0, 0})).length(), 0.5, 1e-9);
    EXPECT_TRUE(f.request.callsOf('s').empty());
    EXPECT_EQ(
        log.textsStartingWith(L"`anonymous-namespace'::EncodeCmd::execute : edge geometries not supported yet!").size(),
        1u);
  }
  {
    RenderFixture f;
    Shape* leaf = f.leaf();
    auto* points = new util::Mesh("points", {V3(0, 0, 0), V3(1, 1, 1)}, {},
                                  {util::MeshFace(0, V3(0, 1, 0)), util::MeshFace(1, V3(0, 1, 0))},
                                  util::Material(util::Shader::getDefaultShader()));
    leaf->mGeometry = geometryOf({points});
    f.request.pointSize = 0.25f;
    f.request.specialAlpha = true;
    f.render();
    const auto meshes = f.request.callsOf('m');
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].meshName, "Sphere");
    EXPECT_NEAR((apply(meshes[0].transform, {1, 0, 0}) - apply(meshes[0].transform, {0, 0, 0})).length(), 0.25, 1e-9);
    EXPECT_TRUE(f.request.callsOf('s').empty());
    EXPECT_EQ(log.textsStartingWith(L"`anonymous-namespace'::EncodeCmd::execute : vertex geometries not supported yet!")
                  .size(),
              1u);
  }
  {
    RenderFixture f;
    f.leaf()->mGeometry = geometryOf({});
    f.request.specialAlpha = true;
    f.render();
    const auto shapes = f.request.callsOf('s');
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(shapes[0].shapeMeshes.empty());
  }
  {
    RenderFixture f;
    Shape* leaf = f.leaf();
    auto* mesh = new util::Mesh("parts", {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)},
                                {util::MeshFace(util::IndexList{0, 1, 2}), util::MeshFace(util::IndexList{0, 2, 3})});
    util::Material red(util::Shader::getDefaultShader());
    red.name(L"red");
    util::Material blue(util::Shader::getDefaultShader());
    blue.name(L"blue");
    mesh->mMaterials = {red, blue};
    mesh->mMaterialStarts = {0, 1};
    leaf->mGeometry = geometryOf({mesh});
    f.render();
    const auto meshes = f.request.callsOf('m');
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].materialName, L"red");
    EXPECT_EQ(meshes[1].materialName, L"blue");
    EXPECT_NE(meshes[0].mesh, mesh);
  }
}

// Test the combined material: the shape's own values win, the special alpha
// name goes on the copy, and each (shape, mesh) material pair is combined
// once per call; the geometry's references come back to where they were.
TEST(RendererCommands, CombinedMaterials) {
  RenderFixture f;
  auto* mesh = new util::Mesh("m", {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0)}, {util::MeshFace(util::IndexList{0, 1, 2})});
  mesh->mMaterial.opacity(0.25);
  mesh->mMaterial.name(L"mesh");
  const GeometryAssetProxyRef geometry = geometryOf({mesh});
  const uint32_t references = geometry->mRefCount.load();
  for (int i = 0; i < 4; ++i) {
    Shape* leaf = f.leaf();
    leaf->mGeometry = geometry;
    leaf->mMaterial.name(L"shape");
  }
  const uint32_t held = geometry->mRefCount.load();
  const uint64_t before = countRenderMaterialCombinations();
  f.render();
  EXPECT_EQ(countRenderMaterialCombinations() - before, 1u);
  for (const RenderCall& call : f.request.callsOf('m')) {
    EXPECT_EQ(call.materialName, L"shape");
    EXPECT_EQ(call.opacity, 0.25);
  }
  EXPECT_EQ(geometry->mRefCount.load(), held);
  EXPECT_GT(held, references);

  f.request.specialAlpha = true;
  f.render();
  EXPECT_EQ(countRenderMaterialCombinations() - before, 2u) << "caches live for one call";
  EXPECT_EQ(f.request.callsOf('m').back().materialName, L"/pk/specialAlpha");
  EXPECT_EQ(mesh->mMaterial.getStringItem(util::BuiltinShaderKeyIds[util::ROW_NAME], 0), L"mesh");
}

// Test the refusals: a request without a generate context, and one whose
// context the core did not make.
TEST(RendererCommands, ForeignContextsAreRefused) {
  RenderFixture f;
  f.leaf();
  f.request.context = nullptr;
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { f.render(); }),
            "addShapeTreeToRenderer: context not made by the core");
  struct ForeignContext : vrdx::GenerateContext {
    ForeignContext() : GenerateContext(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr) {}
  } foreign;
  f.request.context = &foreign;
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { f.render(); }),
            "addShapeTreeToRenderer: context not made by the core");
  EXPECT_TRUE(f.request.calls().empty());
}

/// A command that tells when it ran.
struct Flagging final : util::ThreadedExecutor::Command {
  explicit Flagging(std::atomic<int>& ran) : mRan(ran) {}
  bool run() override {
    ++mRan;
    return true;
  }
  std::atomic<int>& mRan;
};

// Test that finished commands an earlier run left behind are deleted before
// the call hands out its own: one error record, every leaf rendered.
TEST(RendererCommands, DirtyExecutorIsCleared) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
  RenderFixture f(2);
  for (int i = 0; i < 50; ++i)
    f.leaf();
  // Two, so they go to the workers rather than run here.
  std::atomic<int> ran{0};
  std::vector<util::ThreadedExecutor::Command*> left{new Flagging(ran), new Flagging(ran)};
  f.executor().handOut(left, {nullptr, nullptr});
  ASSERT_TRUE(left.empty());
  while (ran < 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Time for the worker to hand it back, where it waits uncollected.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  f.render();
  EXPECT_EQ(log.textsStartingWith(L"ThreadExecutor was not in a clear state! Check for previous errors!").size(), 1u);
  EXPECT_EQ(f.request.callsOf('m').size(), 50u);
  EXPECT_TRUE(f.executor().isIdle());
}

// Decorations.

/// Two shapes with pivots and scopes.
struct Selection : RenderFixture {
  Selection() {
    a = leaf();
    b = leaf();
    a->mPivotPosition = {1, 0, 0};
    a->mScopeSize = {2, 3, 4};
    b->mPivotOrientation = {0, 90, 0};
    b->mScopePosition = {0, 1, 0};
    ids = {a->mId, 0, b->mId};
    shapesRequest.shapeIds = &ids;
    shapesRequest.axisLength = 2.0f;
    shapesRequest.borderWidth = 0.1f;
  }
  std::vector<RenderCall>& run(uint8_t flags) {
    shapesRequest.mCalls.clear();
    shapesRequest.flags = flags;
    addShapesToRenderer(*tree, shapesRequest);
    return shapesRequest.mCalls;
  }
  Shape* a;
  Shape* b;
  std::vector<int32_t> ids;
};

std::vector<std::string> namesOf(const std::vector<RenderCall>& calls) {
  std::vector<std::string> names;
  for (const RenderCall& call : calls)
    names.push_back(call.meshName);
  return names;
}

// Test the scope, pivot and origin decorations: counts, order, meshes,
// transforms and materials; nothing without flags; a zero axis length.
TEST(RendererDecorations, ScopesPivotsAndOrigin) {
  Selection f;
  EXPECT_TRUE(f.run(0).empty());

  const auto& scopes = f.run(1);
  ASSERT_EQ(scopes.size(), 10u);
  EXPECT_EQ(namesOf(scopes),
            (std::vector<std::string>{"outerscopemesh", "innerscopemesh", "sxMesh", "syMesh", "szMesh",
                                      "outerscopemesh", "innerscopemesh", "sxMesh", "syMesh", "szMesh"}));
  EXPECT_EQ(scopes[0].materialName, L"/pk/decoration/scope");
  EXPECT_EQ(scopes[0].color, (std::vector<double>{1, 0.65, 0}));
  EXPECT_EQ(scopes[2].materialName, L"/pk/decoration/pivot");
  EXPECT_EQ(scopes[3].color, (std::vector<double>{0, 1, 0}));
  // S of shape a: pivot (1, 0, 0), scope size (2, 3, 4).
  expectNear(apply(scopes[0].transform, {1, 1, 1}), {3, 3, 4});
  V3 low(1e9, 1e9, 1e9), high(-1e9, -1e9, -1e9);
  for (const V3& v : scopes[0].vertices)
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], v[k]);
      high[k] = std::max(high[k], v[k]);
    }
  expectNear(low, {-0.00005, -0.00005, -0.00005}, 1e-12);
  expectNear(high, {1.00005, 1.00005, 1.00005}, 1e-12);
  for (const V3& v : scopes[1].vertices)
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(std::abs(v[k] - 0.00005) < 1e-12 || std::abs(v[k] - 0.99995) < 1e-12);
  expectNear(scopes[4].vertices[1], {0, 0, 1});

  const auto& pivots = f.run(2);
  ASSERT_EQ(pivots.size(), 6u);
  expectNear(pivots[0].vertices[1], {2, 0, 0});
  // Shape b's pivot turns x onto -z.
  expectNear(apply(pivots[3].transform, {1, 0, 0}), {0, 0, -1});

  f.shapesRequest.shapeIds = nullptr;
  const auto& origin = f.run(16);
  ASSERT_EQ(origin.size(), 6u);
  EXPECT_EQ(namesOf(origin), (std::vector<std::string>{"pxMesh", "pyMesh", "pzMesh", "oxMesh", "oyMesh", "ozMesh"}));
  EXPECT_EQ(origin[3].materialName, L"/pk/decoration/origin");
  EXPECT_EQ(origin[0].materialName, L"/pk/decoration/pivot");
  expectNear(origin[3].vertices[0], {2, 0, 0});
  expectNear(origin[3].vertices[1], {1.7, 0.08, 0.08});
  expectNear(origin[4].vertices[2], {-0.08, 1.7, 0.08});
  expectNear(origin[5].vertices[4], {0.08, -0.08, 1.7});
  EXPECT_EQ(origin[3].transform, util::Matrix<double>());

  f.shapesRequest.axisLength = 0.0f;
  const auto& collapsed = f.run(16);
  ASSERT_EQ(collapsed.size(), 6u);
  for (const RenderCall& call : collapsed)
    for (const V3& v : call.vertices)
      expectNear(v, {0, 0, 0});
}

// Test geometry and highlight: one call per mesh with faces (line meshes
// skipped, several materials whole) with the geometry's transform, the
// highlight material, and the order of the steps with several bits.
TEST(RendererDecorations, GeometryHighlightAndOrder) {
  Selection f;
  auto* faces =
      new util::Mesh("faces", {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0)}, {util::MeshFace(util::IndexList{0, 1, 2})});
  auto* lines = new util::Mesh("lines", {V3(0, 0, 0), V3(1, 0, 0)}, {util::MeshFace(0, 1, V3(0, 0, 1))}, {},
                               util::Material(util::Shader::getDefaultShader()));
  f.a->mGeometry = geometryOf({faces, lines});
  const auto& geometry = f.run(4);
  ASSERT_EQ(geometry.size(), 2u);
  EXPECT_EQ(geometry[0].mesh, faces);
  EXPECT_EQ(geometry[1].meshName, f.b->mGeometry->mMeshes[0]->mName);
  expectNear(apply(geometry[0].transform, {1, 1, 0}), {3, 3, 0});

  const auto& highlight = f.run(32);
  ASSERT_EQ(highlight.size(), 2u);
  EXPECT_EQ(highlight[0].materialName, L"/pk/decoration/localEditsHighlightBorder");

  const auto& all = f.run(1 | 2 | 4 | 16 | 32);
  EXPECT_EQ(all.size(), 10u + 6u + 2u + 6u + 2u);
  EXPECT_EQ(all[10].meshName, "pxMesh");
  EXPECT_EQ(all[16].mesh, faces);
  EXPECT_EQ(all[18].meshName, "pxMesh");
  EXPECT_EQ(all[21].meshName, "oxMesh");
  EXPECT_EQ(all[24].materialName, L"/pk/decoration/localEditsHighlightBorder");
}

// Test the refusal of an illegal id before any call.
TEST(RendererDecorations, IllegalIdBeforeAnyCall) {
  Selection f;
  f.ids.push_back(99);
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { f.run(1); }),
            "ShapeTree::visitSelectedShapes : illegal id 99");
  EXPECT_TRUE(f.shapesRequest.mCalls.empty());
}

/// A trim plane standing on the edge (0,0,0)-(1,0,0): the quad
/// (0,0,0),(1,0,0),(1,1,0),(0,1,0) with the given flags.
std::shared_ptr<const util::TrimPlane> trimPlane(const std::string& name, bool horizontal, bool vertical,
                                                 bool crossing) {
  auto plane = std::make_shared<util::TrimPlane>(
      name, std::vector<V3>{V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)},
      util::MeshFace(util::IndexList{0, 1, 2, 3}, V3(0, 0, 1)), V3(0, 0, 0), V3(1, 0, 0));
  plane->mHorizontal = horizontal;
  plane->mVertical = vertical;
  plane->mCrossing = crossing;
  return plane;
}

// Test which trim planes show: crossing planes follow the plane before them,
// all-crossing planes show only when the shape trims both ways; each shown
// plane gives two calls with one band, plane material first.
TEST(RendererDecorations, TrimPlaneSelection) {
  Selection f;
  f.ids = {f.a->mId};
  f.a->mTrimPlanes = {trimPlane("vertical", false, true, false), trimPlane("crossing", false, false, true),
                      trimPlane("horizontal", true, false, false)};
  f.a->mTrimHorizontal = false;
  f.a->mTrimVertical = true;
  const auto& shown = f.run(8);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].materialName, L"/pk/decoration/trimPlane");
  EXPECT_EQ(shown[0].opacity, 0.7);
  EXPECT_EQ(shown[1].materialName, L"/pk/decoration/trimPlaneBorder");
  EXPECT_EQ(shown[1].color, (std::vector<double>{0, 0.7, 0}));
  EXPECT_EQ(shown[0].mesh, shown[1].mesh);
  EXPECT_EQ(shown[0].transform, util::Matrix<double>());
  EXPECT_EQ(shown[0].meshName, "vertical");
  EXPECT_EQ(shown[2].meshName, "crossing");

  f.a->mTrimPlanes = {trimPlane("c1", false, false, true), trimPlane("c2", false, false, true)};
  EXPECT_TRUE(f.run(8).empty());
  f.a->mTrimHorizontal = true;
  EXPECT_EQ(f.run(8).size(), 4u);
  f.a->mTrimVertical = false;
  EXPECT_TRUE(f.run(8).empty());
}

/// shapely: the area of the plane's quad within the band rectangle, both in
/// the plane's own 2D frame.
const char* const kBandAreaOracle = R"(
import sys
from shapely.geometry import Polygon
out = []
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if not v:
        continue
    quad = Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])])
    rect = Polygon([(v[8], v[9]), (v[10], v[11]), (v[12], v[13]), (v[14], v[15])])
    out.append(repr(quad.intersection(rect).area))
print(" ".join(out))
)";

// Test 200 random bands: every vertex inside the rectangle around the edge,
// the area that of the plane's quad within that rectangle (shapely), and
// degenerate edges that fall back without a crash.
TEST(RendererDecorations, TrimPlaneBandsMatchOracle) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(28122026);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), size(1.0, 6.0), width(0.1, 1.0);
  std::string input;
  std::vector<double> areas;
  for (int n = 0; n < 200; ++n) {
    // A random frame (u, v, normal) and a rectangle in it.
    V3 u(unit(random), unit(random), unit(random)), t(unit(random), unit(random), unit(random));
    double length = 0;
    u.normalize(length);
    V3 v = u.cross(t);
    v.normalize(length);
    const V3 origin(unit(random) * 5, unit(random) * 5, unit(random) * 5);
    const double w = size(random), h = size(random);
    auto at = [&](double a, double b) { return origin + u * a + v * b; };
    const double a0 = unit(random) * w, b0 = unit(random) * h, a1 = unit(random) * w, b1 = unit(random) * h;
    util::TrimPlane plane("band", {at(-w, -h), at(w, -h), at(w, h), at(-w, h)},
                          util::MeshFace(util::IndexList{0, 1, 2, 3}), at(a0, b0), at(a1, b1));
    const double half = width(random);
    const std::unique_ptr<util::Mesh> band = makeTrimPlaneBand(plane, util::Matrix<double>(), half);

    V3 normal;
    util::computeFaceNormal(plane.mVertexCoords, &plane.mFaces[0], normal);
    V3 d = plane.mEdgeEnd - plane.mEdgeStart;
    const double edge = d.length();
    d = d * (1.0 / edge);
    V3 e = d.cross(normal);
    e.normalize(length);
    double area = 0;
    for (const util::MeshFace& face : band->mFaces)
      area += util::computeFaceArea(band->mVertexCoords, face, normal);
    for (const V3& p : band->mVertexCoords) {
      const double along = (p - plane.mEdgeStart).dot(d), across = (p - plane.mEdgeStart).dot(e);
      EXPECT_GE(along, -half - 1e-9);
      EXPECT_LE(along, edge + half + 1e-9);
      EXPECT_LE(std::abs(across), half + 1e-9);
    }
    areas.push_back(area);
    // Both polygons in the (d, e) frame at the edge start.
    auto flat = [&](const V3& p) {
      const double xy[2] = {(p - plane.mEdgeStart).dot(d), (p - plane.mEdgeStart).dot(e)};
      vrdtest::appendOracleNumbers(input, xy, 2);
    };
    for (const V3& corner : plane.mVertexCoords)
      flat(corner);
    const double rect[8] = {-half, -half, edge + half, -half, edge + half, half, -half, half};
    vrdtest::appendOracleNumbers(input, rect, 8);
    input += '\n';
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kBandAreaOracle, input));
  ASSERT_EQ(expected.size(), areas.size());
  for (size_t i = 0; i < areas.size(); ++i)
    EXPECT_NEAR(areas[i], expected[i], 1e-9 * std::max(1.0, expected[i])) << i;

  util::TrimPlane degenerate("flat", {V3(0, 0, 0), V3(0, 0, 0), V3(0, 0, 0), V3(0, 0, 0)},
                             util::MeshFace(util::IndexList{0, 1, 2, 3}), V3(1, 1, 1), V3(1, 1, 1));
  EXPECT_NO_THROW(makeTrimPlaneBand(degenerate, util::Matrix<double>(), 0.5));
}

// Test the host types' layout: slots come first, then the members in the
// order hosts compile against.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
TEST(RenderRequests, MemberOffsets) {
  EXPECT_EQ(offsetof(vrdx::ShapeTreeRenderRequest, origin), 8u);
  EXPECT_EQ(offsetof(vrdx::ShapeTreeRenderRequest, edgeWidth), 16u);
  EXPECT_EQ(offsetof(vrdx::ShapeTreeRenderRequest, pointSize), 20u);
  EXPECT_EQ(offsetof(vrdx::ShapeTreeRenderRequest, specialAlpha), 24u);
  EXPECT_EQ(offsetof(vrdx::ShapeTreeRenderRequest, context), 32u);
  EXPECT_EQ(offsetof(vrdx::ShapesRenderRequest, origin), 8u);
  EXPECT_EQ(offsetof(vrdx::ShapesRenderRequest, flags), 16u);
  EXPECT_EQ(offsetof(vrdx::ShapesRenderRequest, axisLength), 20u);
  EXPECT_EQ(offsetof(vrdx::ShapesRenderRequest, borderWidth), 24u);
  EXPECT_EQ(offsetof(vrdx::ShapesRenderRequest, shapeIds), 32u);
}
#pragma GCC diagnostic pop

} // namespace
