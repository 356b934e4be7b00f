//===- tests/core/shapeviews/ShapeUtilsTest.cpp - Transforms and rule texts ===//
#include "vrdx/ShapeUtils.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/PrefixedRuleClass.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/encoders/EncoderFakes.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeImpl.h"
#include "core/values/Array.h"
#include "support/PythonOracle.h"
#include "support/RefusingAttributable.h"
#include "support/Thrown.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"

#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the ShapeUtils functions through views over the root record of a derivation context. A
// set of frames goes two ways: PlacedView writes it into a context and its record, and
// Frames::appendTo writes it as text for a numpy/scipy script, whose products then have to match
// within a small tolerance. The remaining tests compare with fixed values: merged materials, rule
// texts, logged warnings and the errors for objects of foreign classes. The shader environment is
// registered during static initialisation, because gtest sets up global environments before the
// first test runs; gtest takes ownership of the pointer.
const auto* const gShapeUtilsShaders = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

/// The frames a world transform is built from: the initial shape's origin
/// and origin frame, the record's pivot and scope.
struct Frames {
  // The defaults of all members together describe the identity: no offsets, no angles, and a scope
  // of size 1 around a geometry of extent 1.
  double originPosition[3] = {0, 0, 0};
  double originOrientation[3] = {0, 0, 0};
  // Independent of originOrientation. The oracle builds the geometry transform from the three
  // angles, but the pivot and object transforms from this matrix, so random frames with differing
  // values show up a function that reads the wrong one.
  util::Matrix<double> originFrame;
  util::Vector3<double> pivotPosition{0, 0, 0}, pivotOrientation{0, 0, 0};
  util::Vector3<double> scopePosition{0, 0, 0}, scopeRotation{0, 0, 0}, scopeSize{1, 1, 1};

  /// The numbers in the order the oracle script reads them.
  void appendTo(std::string& out) const {
    // The order is a contract with the script, which cuts the first 21 numbers into seven triples
    // and takes 21 to 36 as the matrix. The caller must still append the geometry's minimum and
    // extent, numbers 37 to 42, before it ends the line.
    vrdtest::appendOracleNumbers(out, originPosition, 3);
    vrdtest::appendOracleNumbers(out, originOrientation, 3);
    for (const util::Vector3<double>& v : {pivotPosition, pivotOrientation, scopePosition, scopeRotation, scopeSize})
      vrdtest::appendOracleNumbers(out, {v.x, v.y, v.z});
    // The matrix is written as stored, column by column with the translation in 12 to 14. The
    // script reads rows, hence its transpose after the reshape.
    vrdtest::appendOracleNumbers(out, originFrame.data(), 16);
  }
};

/// A view of a derivation context's initial shape record placed by \p frames.
struct PlacedView {
  // Owns the root record whose raw address the view is given, so it has to live as long as the
  // view. Members are destroyed in reverse order, which makes the view go first.
  std::shared_ptr<DerivationContext> context = vrdtest::makeDerivationContext();
  std::shared_ptr<vrdx::ShapeImpl> view;

  // Fills the context and the record completely before the view is made, so the result does not
  // depend on whether a view reads its frames at construction or on request.
  explicit PlacedView(const Frames& frames) {
    std::copy(frames.originPosition, frames.originPosition + 3, context->mOriginPosition);
    std::copy(frames.originOrientation, frames.originOrientation + 3, context->mOriginOrientation);
    context->mPivotTransform = frames.originFrame;
    Shape& record = *context->mRootShape;
    record.mPivotPosition = frames.pivotPosition;
    record.mPivotOrientation = frames.pivotOrientation;
    record.mScopePosition = frames.scopePosition;
    record.mScopeRotation = frames.scopeRotation;
    record.mScopeSize = frames.scopeSize;
    view = std::make_shared<vrdx::ShapeImpl>(&record, context, nullptr);
  }
};

// The products the transforms must equal, per frame set of 37 numbers. The
// geometry's own placement is a scale by scope size / extent after moving
// the geometry's minimum corner to 0.
const char* const kTransformsOracle = R"(
import sys
import numpy as np
from scipy.spatial.transform import Rotation

def T(v):
    m = np.eye(4); m[:3, 3] = v; return m

def R(a):
    m = np.eye(4)
    if any(x != 0.0 for x in a):
        m[:3, :3] = Rotation.from_euler('xyz', a, degrees=True).as_matrix()
    return m

def S(v):
    return np.diag([v[0], v[1], v[2], 1.0])

lines = sys.stdin.read().split('\n')
mode = lines[0].strip()
out = []
for line in lines[1:]:
    v = [float(x) for x in line.split()]
    if not v:
        continue
    op, oo, p, o, t, r, s = (v[3*i:3*i+3] for i in range(7))
    O = np.array(v[21:37]).reshape(4, 4).T
    gmin, gext = v[37:40], v[40:43]
    G = S(s) @ S([1.0 / e for e in gext]) @ T([-x for x in gmin])
    geometry = T(op) @ R(oo) @ T(p) @ R(o) @ T(t) @ R(r) @ G
    if mode == 'transforms':
        for m in (geometry, T(op) @ O @ T(p) @ R(o), T(op) @ O):
            out += list(m.T.flatten())
    else:
        corners = np.array([[gmin[0] + gext[0] * i, gmin[1] + gext[1] * j, gmin[2] + gext[2] * k, 1.0]
                            for i in (0, 1) for j in (0, 1) for k in (0, 1)])
        world = (geometry @ corners.T).T[:, :3]
        out += list(world.min(axis=0)) + list(world.max(axis=0))
print(' '.join(repr(float(x)) for x in out))
)";

// Draws from the caller's seeded generator, so successive calls give different frames and a rerun
// of the same build repeats them. Values in braces are evaluated left to right, which fixes the
// order of those draws.
Frames randomFrames(std::mt19937_64& random) {
  std::uniform_real_distribution<double> position(-100.0, 100.0), angle(-360.0, 360.0), size(0.1, 10.0);
  Frames f;
  for (int i = 0; i < 3; ++i) {
    f.originPosition[i] = position(random);
    f.originOrientation[i] = angle(random);
  }
  // The order in which the three angle arguments are drawn is left to the compiler. The comparison
  // does not depend on it, since the oracle receives the finished matrix.
  util::rotationMatrixXYZ(f.originFrame, angle(random), angle(random), angle(random));
  // Elements 12 to 14 are the translation. They are set after the rotation call, so nothing that
  // call writes there remains. The oracle adds originPosition on top of this translation.
  for (int i = 12; i < 15; ++i)
    f.originFrame[i] = position(random);
  f.pivotPosition = {position(random), position(random), position(random)};
  // Zero angles are mixed in here and in the scope rotation, so that rotations about only some of
  // the axes are covered too. The script skips a rotation only if all three angles are 0.
  f.pivotOrientation = {angle(random), 0.0, angle(random)};
  f.scopePosition = {position(random), position(random), position(random)};
  f.scopeRotation = {0.0, angle(random), 0.0};
  // Sizes start at 0.1, which keeps the scale from collapsing an axis to zero.
  f.scopeSize = {size(random), size(random), size(random)};
  return f;
}

// The tolerance is relative for large values and absolute for small ones: an expected 250 allows a
// difference of 2.5e-10, an expected 0.001 allows 1e-12.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what) {
  // A fatal failure returns from this helper only, which keeps the loop from indexing past the
  // shorter vector; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << what << " element " << i;
}

std::vector<double> identity() {
  const util::Matrix<double> m;
  return std::vector<double>(m.data(), m.data() + 16);
}

// Test that zero frames give the identity from all three transforms, and
// that the out vector is replaced whatever it held.
TEST(ShapeUtils, ZeroFramesGiveTheIdentity) {
  // The braces matter: with parentheses around Frames() this line would declare a function instead
  // of an object.
  const PlacedView placed{Frames()};
  using Function = void (*)(const vrdx::Shape&, std::vector<double>&);
  for (Function f :
       {Function(&vrdx::ShapeUtils::getGeometryToWorldTrafo), Function(&vrdx::ShapeUtils::getPivotToWorldTrafo),
        Function(&vrdx::ShapeUtils::getObjectToWorldTrafo)}) {
    // Longer than a matrix and filled with a value the identity does not contain, so a function
    // that appends, or overwrites only the first 16 elements, fails the comparison.
    std::vector<double> trafo(40, 7.0);
    f(*placed.view, trafo);
    // Compared exactly, without a tolerance: zero angles must leave true ones and zeros.
    EXPECT_EQ(trafo, identity());
  }
}

// Test the three transforms of random frames against numpy/scipy products.
TEST(ShapeUtils, TransformsEqualTheOracle) {
  VRD_REQUIRE_PYTHON_MODULE("scipy.spatial.transform", "python3-scipy");
  std::mt19937_64 random(20261217);
  std::vector<Frames> cases;
  // The first line selects what the script prints: three matrices per case in this mode, a box in
  // any other.
  std::string input = "transforms\n";
  for (int i = 0; i < 24; ++i) {
    cases.push_back(randomFrames(random));
    if (i == 0)
      cases.back().originOrientation[1] = 0.0; // one angle 0 still rotates
    cases.back().appendTo(input);
    // The unit cube the records start with: minimum 0, extent 1.
    vrdtest::appendOracleNumbers(input, {0, 0, 0, 1, 1, 1});
    input += "\n";
  }
  // All cases go through a single run of the script, and its output is one flat list in case
  // order.
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kTransformsOracle, input));
  // Each case yields three matrices of 16 numbers, 48 in all. The check is fatal because the
  // slices below index into this list without a check of their own.
  ASSERT_EQ(expected.size(), cases.size() * 48);
  for (size_t c = 0; c < cases.size(); ++c) {
    const PlacedView placed(cases[c]);
    std::vector<double> geometry, pivot, object;
    vrdx::ShapeUtils::getGeometryToWorldTrafo(*placed.view, geometry);
    vrdx::ShapeUtils::getPivotToWorldTrafo(*placed.view, pivot);
    vrdx::ShapeUtils::getObjectToWorldTrafo(*placed.view, object);
    // Cuts matrix k of the current case out of the flat list, in the order geometry, pivot,
    // object. For case 2 and k = 1 that is elements 112 to 127.
    const auto part = [&](size_t k) {
      return std::vector<double>(expected.begin() + static_cast<long>(c * 48 + k * 16),
                                 expected.begin() + static_cast<long>(c * 48 + k * 16 + 16));
    };
    expectNear(geometry, part(0), "geometry " + std::to_string(c));
    expectNear(pivot, part(1), "pivot " + std::to_string(c));
    expectNear(object, part(2), "object " + std::to_string(c));
  }
}

// Test that a quarter turn of the pivot maps the x axis to the y axis
// without rounding residue, and the guard against short matrices.
TEST(ShapeUtils, TransformPoint) {
  Frames frames;
  frames.pivotOrientation = {0.0, 0.0, 90.0};
  const PlacedView placed(frames);
  std::vector<double> pivot;
  vrdx::ShapeUtils::getPivotToWorldTrafo(*placed.view, pivot);
  const double x[3] = {1.0, 0.0, 0.0};
  // Starts with values that are not in the result, so an element left unwritten is noticed.
  double y[3] = {9.0, 9.0, 9.0};
  vrdx::ShapeUtils::transformPoint(pivot, x, y);
  // The exact comparison is the point: the cosine of a quarter turn computed in doubles is about
  // 6e-17, and such a residue in x would fail here.
  EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{0.0, 1.0, 0.0}));

  // Translation in 12-14; 3, 7, 11 and 15 are never read.
  std::vector<double> m{2, 0, 0, 5, 0, 3, 0, 5, 0, 0, 4, 5, 10, 20, 30};
  const double p[3] = {1.0, 1.0, 1.0};
  vrdx::ShapeUtils::transformPoint(m, p, y);
  // Each result is the diagonal factor times 1 plus the translation: 2 + 10, 3 + 20 and 4 + 30.
  // The fives in the list would change the sums if they were read.
  EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{12.0, 23.0, 34.0}));
  // Cuts off the translation, so the call has to throw instead of reading beyond the end.
  m.resize(12);
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { vrdx::ShapeUtils::transformPoint(m, p, y); }),
            "transformPoint: matrix needs 16 values");
}

/// A mesh of the vertices \p corners, each a point primitive.
util::Mesh* meshWithCorners(const std::vector<util::Vector3<double>>& corners) {
  // The mesh is returned as a raw pointer, which the tests pass straight on to a
  // GeometryAssetProxy. An empty corner list gives a mesh with neither vertices nor points.
  auto* mesh = new util::Mesh("box");
  mesh->mVertexCoords = corners;
  for (uint32_t i = 0; i < corners.size(); ++i)
    mesh->mPoints.emplace_back(i, util::Vector3<double>(0.0, 0.0, 1.0));
  return mesh;
}

// Test the world box of a box-shaped geometry against the numpy-transformed
// corners.
TEST(ShapeUtils, BoundingBoxOfACube) {
  VRD_REQUIRE_PYTHON_MODULE("scipy.spatial.transform", "python3-scipy");
  std::mt19937_64 random(7);
  const Frames frames = randomFrames(random);
  // Neither at the origin nor of unit size, and different on each axis, so the step that
  // normalises the geometry counts here: x runs from -1 to 2 and must become 0 to 1 before the
  // scope size scales it.
  const util::Vector3<double> low{-1.0, 0.5, 2.0}, extent{3.0, 0.25, 4.0};
  std::vector<util::Vector3<double>> corners;
  // The bits of i choose the low or high side of x, y and z. For i = 5, bits 0 and 2 are set,
  // which gives the corner (2, 0.5, 6).
  for (int i = 0; i < 8; ++i)
    corners.push_back(
        {low.x + ((i & 1) ? extent.x : 0.0), low.y + ((i & 2) ? extent.y : 0.0), low.z + ((i & 4) ? extent.z : 0.0)});
  PlacedView placed(frames);
  // The geometry is replaced after the view was made, so the box is right only if the view reaches
  // the record's current geometry.
  placed.context->mRootShape->setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("cube", meshWithCorners(corners))));

  std::string input = "box\n";
  frames.appendTo(input);
  // These six numbers must describe the same box as the corners above, because the script rebuilds
  // the corners from them.
  vrdtest::appendOracleNumbers(input, {low.x, low.y, low.z, extent.x, extent.y, extent.z});
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kTransformsOracle, input + "\n"));
  // The leftover element must disappear: the oracle gives six numbers, the three minima and then
  // the three maxima, and expectNear compares the sizes first.
  std::vector<double> box{1.0};
  vrdx::ShapeUtils::getBoundingBoxWorld(*placed.view, box);
  expectNear(box, expected, "box");
}

// Test that meshes without vertices are logged once each and leave the
// empty box.
TEST(ShapeUtils, BoundingBoxOfEmptyMeshes) {
  PlacedView placed{Frames()};
  placed.context->mRootShape->setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("empty", {meshWithCorners({}), meshWithCorners({})})));
  vrdtest::RecordingLogHandler handler;
  std::vector<double> box;
  {
    // The handler is installed around the one call only, so messages from building the fixture are
    // not counted and the records are read after it is removed.
    vrdtest::ScopedLogHandler scoped(handler);
    vrdx::ShapeUtils::getBoundingBoxWorld(*placed.view, box);
  }
  // With no vertex to take in, the minima stay at the largest double and the maxima at the lowest.
  // A minimum above its maximum is how a caller can recognise the empty box.
  EXPECT_EQ(box, (std::vector<double>{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}));
  const std::wstring warning = L"ShapeUtils::getBoundingBoxWorld() : mesh with no vertices encountered, ignoring.";
  const auto records = handler.records();
  // Two meshes in the one proxy give two records: the warning is repeated for each mesh, not
  // merged. The check is fatal, so the loop below cannot pass on an empty list.
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    EXPECT_EQ(record.text, warning);
    EXPECT_EQ(record.level, vrd::LOG_WARNING);
  }
}

// Test that the first material's own values win over the second's, the
// second's name survives, and a first material without values shares the
// second's values object.
TEST(ShapeUtils, CombineMaterials) {
  vrdx::MaterialBuilder builder;
  builder.diffuseColor({0.25, 0.5, 0.75});
  const auto colored = builder.createShared();
  vrdx::MaterialBuilder named;
  named.name(L"brick");
  named.diffuseColor({1.0, 0.0, 0.0});
  named.opacity(0.5);
  const auto brick = named.createShared();

  // The order of the arguments decides: both materials set a diffuse color and the first one's is
  // kept, while name and opacity, set only in the second, come through.
  const auto combined = vrdx::ShapeUtils::combineMaterials(*colored, *brick);
  EXPECT_EQ(combined->diffuseColor(), (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(combined->name(), L"brick");
  EXPECT_EQ(combined->opacity(), 0.5);
  // Compares pointers: a merge that takes values from both sides makes a new material and does not
  // hand back the second.
  EXPECT_NE(combined, brick);

  const auto plain = vrdx::MaterialBuilder().createShared();
  const auto shared = vrdx::ShapeUtils::combineMaterials(*plain, *brick);
  // Compares addresses, so an equal copy of the values would fail. The reference casts throw
  // std::bad_cast if a result is not a MaterialImpl.
  EXPECT_EQ(&dynamic_cast<const vrdx::MaterialImpl&>(*shared).getMaterial().getValues(),
            &dynamic_cast<const vrdx::MaterialImpl&>(*brick).getMaterial().getValues());
}

using vrdtest::PrefixedRuleClass;

// The order of the fields is relied on by textsOf and by the expected values in the case table,
// both of which fill the struct by position.
struct RuleTexts {
  std::wstring styled, name, parameters, signature, arguments;
  bool operator==(const RuleTexts& o) const {
    return styled == o.styled && name == o.name && parameters == o.parameters && signature == o.signature &&
           arguments == o.arguments;
  }
};

// Lets gtest print readable texts when a comparison fails. Each wide character is narrowed on its
// own, which is enough for the ASCII texts of the table.
std::ostream& operator<<(std::ostream& out, const RuleTexts& t) {
  return out << std::string(t.styled.begin(), t.styled.end()) << " | " << std::string(t.name.begin(), t.name.end())
             << " | " << std::string(t.parameters.begin(), t.parameters.end()) << " | "
             << std::string(t.signature.begin(), t.signature.end()) << " | "
             << std::string(t.arguments.begin(), t.arguments.end());
}

RuleTexts textsOf(const vrdx::Shape& shape) {
  return {vrdx::ShapeUtils::getStyledRuleName(shape), vrdx::ShapeUtils::getRuleName(shape),
          vrdx::ShapeUtils::getRuleParameters(shape), vrdx::ShapeUtils::getStyledRuleSignature(shape),
          vrdx::ShapeUtils::getRuleArguments(shape)};
}

// Test the five rule texts for names with and without style and prefix,
// static and non-static rules, and a record without a rule.
TEST(ShapeUtils, RuleTexts) {
  struct Case {
    const wchar_t* rule;
    const wchar_t* prefix; // null: no rule owner
    bool isStatic;
    std::vector<int32_t> kinds;    // per parameter: 0 bool, 1 float, 2 object
    std::vector<int32_t> elements; // per parameter: -1 string, 0-2 arrays
    RuleTexts expected;
  };
  // Only the first $ ends the style; a later one turns into a dot, so a$b$c has the name b.c. A
  // prefix goes between the style and the name: Style$Facade with lib. becomes Style$lib.Facade.
  const Case cases[] = {
      {L"Style$Facade", nullptr, true, {}, {}, {L"Style$Facade", L"Facade", L"()", L"Style$Facade()", L"()"}},
      {L"a$b$c", nullptr, true, {}, {}, {L"a$b.c", L"b.c", L"()", L"a$b.c()", L"()"}},
      {L"Style$Facade",
       L"lib.",
       true,
       {},
       {},
       {L"Style$lib.Facade", L"lib.Facade", L"()", L"Style$lib.Facade()", L"()"}},
      // The object a non-static rule runs on is no parameter.
      {L"Default$Lot", nullptr, false, {2, 2}, {-1, 2}, {L"Default$Lot", L"Lot", L"(S)", L"Default$Lot(S)", L"([])"}},
      {L"Default$Lot",
       nullptr,
       true,
       {0, 2},
       {-1, -1},
       {L"Default$Lot", L"Lot", L"(bs)", L"Default$Lot(bs)", L"(true, x)"}},
  };
  // Declared outside the loop so that the owners it hands out outlive the records that refer to
  // them.
  PrefixedRuleClass rules;
  for (const Case& c : cases) {
    auto context = vrdtest::makeDerivationContext();
    // The record receives the address of this local, so the texts have to be read before the
    // iteration ends.
    SRB::Method rule;
    rule.mName = c.rule;
    rule.mIsStatic = c.isStatic;
    rule.mArgumentCount = static_cast<int32_t>(c.kinds.size());
    rule.mLocalKinds = c.kinds;
    rule.mArrayElementKinds = c.elements;
    Shape& record = *context->mRootShape;
    record.setRule(c.prefix != nullptr ? rules.owner(c.prefix) : nullptr, &rule);
    // Stored arguments must match the declared kinds in order. The bool is stored as the integer 1
    // and has to be printed as true. In the other branch two parameters are declared but one value
    // is pushed, as the object the rule runs on is not among the stored arguments.
    if (c.isStatic && !c.kinds.empty()) {
      record.mStoredArguments.pushInt(1);
      record.mStoredArguments.pushObject(std::make_shared<std::wstring>(L"x"));
    } else if (!c.kinds.empty()) {
      record.mStoredArguments.pushObject(
          GC::makeArray(std::make_shared<std::vector<GC::StringPtr>>(1, std::make_shared<std::wstring>(L"s")), 1));
    }
    const vrdx::ShapeImpl view(&record, context, nullptr);
    EXPECT_EQ(textsOf(view), c.expected);
  }

  // Without a rule all five texts are empty, including those that read () for a rule without
  // parameters.
  auto context = vrdtest::makeDerivationContext();
  const vrdx::ShapeImpl bare(context->mRootShape.get(), context, nullptr);
  EXPECT_EQ(textsOf(bare), RuleTexts());
}

/// A material a plug-in could implement itself: everything refuses, as
/// nothing may be read of it.
class ForeignMaterial final : public vrdtest::RefusingAttributable<vrdx::Material> {
public:
  std::shared_ptr<vrdx::Shader> getShader() const override { return refuse<std::shared_ptr<vrdx::Shader>>(); }
  std::shared_ptr<vrdx::Texture> getTexture(const std::wstring&) const override {
    return refuse<std::shared_ptr<vrdx::Texture>>();
  }
  const std::vector<std::shared_ptr<vrdx::Texture>>& getTextureArray(const std::wstring&) const override {
    return refuse<const std::vector<std::shared_ptr<vrdx::Texture>>&>();
  }
  std::shared_ptr<vrdx::Texture> getTexture(const std::wstring&, size_t) const override {
    return refuse<std::shared_ptr<vrdx::Texture>>();
  }
  const std::vector<std::wstring>& getBlindDataKeys() const override {
    return refuse<const std::vector<std::wstring>&>();
  }
  // The comparisons answer with constants instead of refusing. The object equals nothing, not even
  // itself, and == and != stay opposites.
  bool operator==(const ComparableContent&) const override { return false; }
  bool equals(const ComparableContent&) const override { return false; }
  bool operator!=(const ComparableContent&) const override { return true; }
  bool operator<(const ComparableContent&) const override { return false; }

  // Each kind's getters, the macro gone as soon as it was used.
#define VRD_REFUSED(type, id)                                                                                          \
  type id() const override {                                                                                           \
    return refuse<type>();                                                                                             \
  }
// The key lists expect a macro taking only the name, so a small adapter per kind fixes the return
// type. A listed key without a matching virtual getter fails to compile because of override. The
// string list takes three macros; the last expands to nothing, so its keys get no getter here.
#define VRD_REFUSED_FLOAT(id) VRD_REFUSED(double, id)
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_REFUSED_FLOAT)
#undef VRD_REFUSED_FLOAT
#define VRD_REFUSED_BOOL(id) VRD_REFUSED(bool, id)
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_REFUSED_BOOL)
#undef VRD_REFUSED_BOOL
#define VRD_REFUSED_STRING(id) VRD_REFUSED(const std::wstring&, id)
#define VRD_NO_GETTER(id)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_REFUSED_STRING, VRD_REFUSED_STRING, VRD_NO_GETTER)
#undef VRD_NO_GETTER
#undef VRD_REFUSED_STRING
#define VRD_REFUSED_COLOR(id) VRD_REFUSED(const std::vector<double>&, id)
  VRDX_BUILTIN_MATERIAL_COLORS(VRD_REFUSED_COLOR)
#undef VRD_REFUSED_COLOR
#define VRD_REFUSED_TEXTURES(id) VRD_REFUSED(const std::vector<std::shared_ptr<vrdx::Texture>>&, id)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_REFUSED_TEXTURES)
#undef VRD_REFUSED_TEXTURES
#undef VRD_REFUSED
};

// Test that shapes and materials the core did not make are refused before
// anything reads them as the core's.
TEST(ShapeUtils, RefusesForeignObjects) {
  const vrdtest::FakeShape foreign(1);
  std::vector<double> out;
  // Wrapped in lambdas so that one loop can check them all. They capture by reference, so the
  // shape and the out vector must outlive the list.
  const std::vector<std::function<void()>> calls{
      [&] { vrdx::ShapeUtils::getGeometryToWorldTrafo(foreign, out); },
      [&] { vrdx::ShapeUtils::getPivotToWorldTrafo(foreign, out); },
      [&] { vrdx::ShapeUtils::getObjectToWorldTrafo(foreign, out); },
      [&] { vrdx::ShapeUtils::getBoundingBoxWorld(foreign, out); },
      [&] { vrdx::ShapeUtils::getStyledRuleName(foreign); },
      [&] { vrdx::ShapeUtils::getRuleName(foreign); },
      [&] { vrdx::ShapeUtils::getRuleParameters(foreign); },
      [&] { vrdx::ShapeUtils::getStyledRuleSignature(foreign); },
      [&] { vrdx::ShapeUtils::getRuleArguments(foreign); },
  };
  // Every call must fail with the same text, so the index is printed to tell which one did not.
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>(calls[i]), "ShapeUtils: shape not made by the core") << i;

  const ForeignMaterial material;
  const auto core = vrdx::MaterialBuilder().createShared();
  using Pair = std::pair<const vrdx::Material*, const vrdx::Material*>;
  // The foreign material is tried in both positions, since a check of the first argument alone
  // would let the second through.
  for (const Pair& pair : {Pair(&material, core.get()), Pair(core.get(), &material)})
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>(
                  [&] { vrdx::ShapeUtils::combineMaterials(*pair.first, *pair.second); }),
              "ShapeUtils: material not made by the core");
}

} // namespace
