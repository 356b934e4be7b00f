//===- tests/core/processor/CoordinateRowsTest.cpp - Frames, moves and geographic coordinates ===//
#include "core/processor/BuiltinDispatch.h"

#include "RowFixtures.h"

#include "core/builtins/EulerAngleDifference.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/EdgeAttributes.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"

#include "support/MeshFixtures.h"
#include "support/NullCallbacks.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

#include "util/GeometryUtils.h"
#include "vrd/Callbacks.h"
#include "vrdx/SRLError.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using vrdproc::makeContext;
using vrdproc::makeMethod;

// The values go to the code under test as plain integers, and loops elsewhere walk all systems as
// 0 to 3, so they must stay consecutive from 0. Tests also push raw numbers past the last one to
// reach the unknown-system paths.
enum : int32_t { OBJECT = 0, PIVOT = 1, SCOPE = 2, WORLD = 3 };
enum : int32_t { ABS = 0, REL = 1 };

/// A row run with the derivation's origin and the frame services at hand.
struct Frames : vrdproc::RowRun {
  // The reference is bound to the processor of the base class, which is constructed first. Passing
  // true for tracking is what the test of the access recorder relies on.
  explicit Frames(std::shared_ptr<DerivationContext> context = makeContext(), bool tracking = false)
      : RowRun(std::move(context), tracking), processor(mProcessor) {}
  DerivationContext& context() { return *processor.mDerivationContext; }
  // The position is stored only in the origin field, while the pivot transform gets the rotation
  // alone. It is reset to identity first because one fixture is given many origins in turn, and a
  // new rotation must not build on the previous one.
  void setOrigin(const V& c, const V& a) {
    for (int k = 0; k < 3; ++k)
      context().mOriginPosition[k] = c[k], context().mOriginOrientation[k] = a[k];
    context().mPivotTransform.setIdentity();
    util::rotateMatrix4XYZ(context().mPivotTransform, a);
  }
  // The output starts as zeros, so a conversion that writes nothing shows up as (0, 0, 0) and not
  // as stray stack contents.
  V position(int32_t from, int32_t to, const V& v) {
    double in[3] = {v.x, v.y, v.z}, out[3] = {0, 0, 0};
    processor.convertPosition(from, to, in, out);
    return V(out[0], out[1], out[2]);
  }
  V orientation(int32_t from, int32_t to, const V& v) {
    double in[3] = {v.x, v.y, v.z}, out[3] = {0, 0, 0};
    processor.convertOrientation(from, to, in, out);
    return V(out[0], out[1], out[2]);
  }
  // The operands are pushed in the order of the signature string: mode, system, then x, y and z.
  // Both enums are raw integers, so a caller can pass values that no enumerator has.
  void move(const char* name, int32_t mode, int32_t system, const V& v) {
    pushEnum(mode);
    pushEnum(system);
    stack().pushDouble(v.x);
    stack().pushDouble(v.y);
    stack().pushDouble(v.z);
    call(name, "Mode,CoordSystem,float,float,float");
  }

  Processor& processor;
};

// The tolerance is absolute and applies to each component separately. Angles are not wrapped here,
// so -180 and 180 count as 360 apart; comparisons that may meet that seam go through angleGap.
void expectNear(const V& actual, const V& expected, double tolerance, const std::string& what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " component " << k;
}

/// The difference of two angles in degrees, wrapped into [-180, 180].
double angleGap(double a, double b) {
  // std::remainder rounds the quotient to the nearest integer, unlike fmod, which truncates it.
  // For 350 and 10 the difference 340 becomes 340 - 360 = -20, the short way round.
  return std::remainder(a - b, 360.0);
}

// Test the zero frames: positions pass unchanged, orientations come back
// canonical, and the scope lies at elevation 0.
TEST(CoordinateRowsTest, ZeroFrames) {
  Frames frames;
  const V v(1.5, -2, 3.25);
  for (int32_t from = 0; from < 4; ++from)
    for (int32_t to = 0; to < 4; ++to) {
      EXPECT_EQ(frames.position(from, to, v), v) << from << "->" << to;
      // 190 lies outside the canonical range on purpose. A conversion between different systems
      // must bring it to 190 - 360 = -170, while a conversion from a system to itself must hand
      // back 190 untouched.
      const V turned = frames.orientation(from, to, V(0, 0, 190));
      if (from == to)
        EXPECT_EQ(turned, V(0, 0, 190));
      else
        expectNear(turned, V(0, 0, -170), 1e-12, std::to_string(from) + "->" + std::to_string(to));
    }
  frames.call("scope$elevation", "");
  EXPECT_EQ(frames.stack().popDouble(), 0.0);
}

// The test stores p and o as the pivot's position and orientation, t and s as the scope's position
// and rotation, and passes c and a to setOrigin.
struct RandomFrame {
  V p, o, t, s, c, a;
};

// The braced list is evaluated from left to right, so the six vectors are drawn from the generator
// in member order.
RandomFrame randomFrame(std::mt19937_64& random) {
  std::uniform_real_distribution<double> position(-10, 10), angle(-180, 180);
  auto vec = [&](auto& d) { return V(d(random), d(random), d(random)); };
  return {vec(position), vec(angle), vec(position), vec(angle), vec(position), vec(angle)};
}

// Test every conversion on 500 random frames against the oracle, and that a
// position converted there and back is where it started.
TEST(CoordinateRowsTest, RandomFramesMatchTheOracle) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // A fixed seed makes the engine deliver the same sequence in each run, so a failing case number
  // can be found again with the same standard library.
  std::mt19937_64 random(7123);
  std::uniform_real_distribution<double> position(-10, 10), angle(-180, 180);
  Frames frames;
  std::string input;
  std::vector<V> answers;
  for (int k = 0; k < 500; ++k) {
    const RandomFrame f = randomFrame(random);
    frames.setOrigin(f.c, f.a);
    Shape& shape = frames.shape();
    shape.mPivotPosition = f.p, shape.mPivotOrientation = f.o;
    shape.mScopePosition = f.t, shape.mScopeRotation = f.s;
    const V point(position(random), position(random), position(random));
    const V angles(angle(random), angle(random), angle(random));
    // Each frame yields 4 * 4 * 2 = 32 cases, 16000 over all 500 frames. The type loop has to stay
    // innermost, because the comparison at the end tells positions from orientations by whether
    // the case index is odd.
    for (int32_t from = 0; from < 4; ++from)
      for (int32_t to = 0; to < 4; ++to)
        for (int32_t type = 0; type < 2; ++type) {
          const V v = type == 1 ? point : angles;
          // One oracle line holds 24 numbers: 18 for the six frame vectors, three for the value to
          // convert, then source system, target system and type. The script reads them by place,
          // so the order here is part of the contract with it.
          const std::vector<double> line{f.p.x, f.p.y, f.p.z, f.o.x, f.o.y, f.o.z,        f.t.x,      f.t.y,
                                         f.t.z, f.s.x, f.s.y, f.s.z, f.c.x, f.c.y,        f.c.z,      f.a.x,
                                         f.a.y, f.a.z, v.x,   v.y,   v.z,   double(from), double(to), double(type)};
          vrdtest::appendOracleNumbers(input, line);
          input += '\n';
          // One answer is stored for each input line, in the same order, so answer i belongs to
          // line i.
          answers.push_back(type == 1 ? frames.position(from, to, v) : frames.orientation(from, to, v));
          // Only positions make the round trip. Different triples of Euler angles can describe the
          // same rotation, so the returned angles need not equal the ones that went in.
          if (type == 1)
            expectNear(frames.position(to, from, answers.back()), v, 1e-9, "round trip " + std::to_string(k));
        }
  }
  const std::string script =
      vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/core/processor/oracles/coordinate_frames.py");
  // All cases go through a single Python run, which avoids starting an interpreter for each of
  // them.
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  // Three numbers are due for each answer. This has to be fatal, since the loop below indexes the
  // expected values without checking bounds.
  ASSERT_EQ(expected.size(), 3 * answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    // Type 0 is pushed before type 1 for each pair of systems, so even cases are orientations and
    // odd ones positions.
    const bool isPosition = (i % 2) == 1;
    for (int k = 0; k < 3; ++k) {
      const double e = expected[3 * i + k], a = answers[i][k];
      if (isPosition)
        EXPECT_NEAR(a, e, 1e-9) << "case " << i << " component " << k;
      else
        EXPECT_NEAR(angleGap(a, e), 0.0, 1e-9) << "case " << i << " component " << k;
    }
  }
}

// Test translate and rotate in each system, a NaN angle, and modes and
// systems outside their enumerations.
TEST(CoordinateRowsTest, TranslateAndRotate) {
  Frames frames;
  Shape& shape = frames.shape();
  frames.move("translate", ABS, PIVOT, V(1, 2, 3));
  EXPECT_EQ(shape.mScopePosition, V(1, 2, 3));
  frames.move("translate", REL, PIVOT, V(1, 1, 1));
  EXPECT_EQ(shape.mScopePosition, V(2, 3, 4));
  // With 90 degrees about y, the scope's x axis points along -z of the pivot frame. A relative
  // step of (1, 0, 0) therefore lowers z from 4 to 3 and leaves x and y alone.
  shape.mScopeRotation = V(0, 90, 0);
  frames.move("translate", REL, SCOPE, V(1, 0, 0));
  EXPECT_EQ(shape.mScopePosition, V(2, 3, 3));
  // Mode 2 and system 5 match no enumerator. Both calls must leave the position exactly as it was
  // instead of falling back to some default.
  frames.move("translate", 2, PIVOT, V(9, 9, 9));
  frames.move("translate", ABS, 5, V(9, 9, 9));
  EXPECT_EQ(shape.mScopePosition, V(2, 3, 3));

  // The object row moves by a direction: the pivot position plays no part.
  shape.mPivotPosition = V(100, 0, 0);
  // With the pivot turned 90 degrees about z, the object's x direction reads as (0, -1, 0) in the
  // pivot frame. Had the vector been converted as a point, the pivot offset of 100 would have
  // given (0, 99, 0).
  shape.mPivotOrientation = V(0, 0, 90);
  shape.mScopeRotation = V(0, 0, 0);
  frames.move("translate", ABS, OBJECT, V(1, 0, 0));
  expectNear(shape.mScopePosition, V(0, -1, 0), 1e-15, "object");
  // World abs puts the scope origin at the world point.
  frames.setOrigin(V(5, 0, 0), V(0, 30, 0));
  frames.move("translate", ABS, WORLD, V(7, 8, 9));
  const double origin[3] = {0, 0, 0};
  double world[3];
  // The result is checked by mapping the scope's own origin back to the world, so the expected
  // value needs no hand-computed chain of pivot and origin transforms.
  frames.processor.scopeToWorld(origin, world);
  expectNear(V(world[0], world[1], world[2]), V(7, 8, 9), 1e-12, "world");

  frames.setOrigin(V(0, 0, 0), V(0, 0, 0));
  shape.mPivotOrientation = V(0, 0, 0);
  shape.mScopeRotation = V(0, 10, 0);
  // Relative to the pivot, the angles are simply added: 10 + 400 stays 410 and is not wrapped.
  frames.move("rotate", REL, PIVOT, V(0, 400, 0));
  EXPECT_EQ(shape.mScopeRotation, V(0, 410, 0));
  shape.mScopeRotation = V(0, 0, 190);
  // A zero turn in scope coordinates still passes through a conversion, so 190 comes back as -170
  // although the orientation is the same.
  frames.move("rotate", ABS, SCOPE, V(0, 0, 0));
  expectNear(shape.mScopeRotation, V(0, 0, -170), 1e-12, "canonical");
  shape.mScopeRotation = V(0, 0, 10);
  frames.move("rotate", REL, WORLD, V(0, 0, 20));
  expectNear(shape.mScopeRotation, V(0, 0, 30), 1e-12, "world rel");
  frames.move("rotate", ABS, PIVOT, V(1, 2, 3));
  frames.move("rotate", 7, PIVOT, V(9, 9, 9));
  EXPECT_EQ(shape.mScopeRotation, V(1, 2, 3));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN must reach the stored rotation. Which component carries it is left open, because
  // composing rotations can spread it to others.
  frames.move("rotate", REL, SCOPE, V(nan, 0, 0));
  EXPECT_TRUE(std::isnan(shape.mScopeRotation.x) || std::isnan(shape.mScopeRotation.y) ||
              std::isnan(shape.mScopeRotation.z));
}

// Test the convert rows: short and long arrays warn and convert what they
// have, an unknown system gives 0, and the component row picks one.
TEST(CoordinateRowsTest, ConvertRows) {
  Frames frames;
  // The pivot is only shifted, not turned, so converting a position from pivot to object adds 10,
  // 20 and 30 to its components.
  frames.shape().mPivotPosition = V(10, 20, 30);
  auto convertArray = [&](std::vector<double> values) {
    frames.pushEnum(PIVOT);
    frames.pushEnum(OBJECT);
    // Type 1 selects a position conversion; with an orientation the pivot offset would have no
    // effect.
    frames.pushEnum(1);
    const size_t n = values.size();
    frames.stack().pushObject(GC::makeArray(std::make_shared<std::vector<double>>(std::move(values)), n ? 1 : 0));
    frames.call("convert", "CoordSystem,CoordSystem,TypeSelector,FloatArray");
    return frames.stack().popObjectAs<GC::FloatArray>();
  };
  // The missing z counts as 0 and is converted like a given value, which yields 0 + 30 = 30. The
  // result therefore has three elements although the input had two.
  const GC::FloatArrayPtr shortOne = convertArray({1, 2});
  EXPECT_EQ(shortOne->elements(), (std::vector<double>{11, 22, 30}));
  EXPECT_EQ(shortOne->rows(), 1u);
  EXPECT_EQ(frames.messages(), std::vector<std::wstring>{L"[Method: 'M'] convert(): Array has size 2<3. Using 0 for "
                                                         L"missing values."});
  EXPECT_EQ(convertArray({1, 2, 3, 4})->elements(), (std::vector<double>{11, 22, 33}));
  EXPECT_EQ(frames.messages(),
            std::vector<std::wstring>{L"[Method: 'M'] convert(): Array has size 4>3. Ignoring values."});

  auto component = [&](int32_t selector, int32_t from, int32_t to) {
    frames.pushEnum(selector);
    frames.pushEnum(from);
    frames.pushEnum(to);
    frames.pushEnum(1);
    for (double x : {1.0, 2.0, 3.0})
      frames.stack().pushDouble(x);
    frames.call("convert", "CoordSelector,CoordSystem,CoordSystem,TypeSelector,float,float,float");
    return frames.stack().popDouble();
  };
  // The selector is a zero-based component index: 1 picks y, 2 + 20 = 22, and 2 picks z, 3 + 30 =
  // 33.
  EXPECT_EQ(component(1, PIVOT, OBJECT), 22.0);
  EXPECT_EQ(component(2, PIVOT, OBJECT), 33.0);
  // Unknown systems answer 0 without a message, on either side of the conversion. Passing x
  // through unchanged would have given 1.
  EXPECT_EQ(component(0, 5, OBJECT), 0.0);
  EXPECT_EQ(component(0, PIVOT, 4), 0.0);
  EXPECT_TRUE(frames.messages().empty());
}

// The result is the second orientation relative to the first, taken the short way round: from 10
// to 350 is -20, and from 350 to 10 is 20.
TEST(CoordinateRowsTest, EulerAngleDifference) {
  expectNear(GC::eulerAngleDifference(V(0, 0, 10), V(0, 0, 350)), V(0, 0, -20), 1e-12, "z");
  expectNear(GC::eulerAngleDifference(V(0, 0, 350), V(0, 0, 10)), V(0, 0, 20), 1e-12, "back");
  expectNear(GC::eulerAngleDifference(V(10, 20, 30), V(10, 20, 30)), V(0, 0, 0), 1e-12, "same");
}

/// Callbacks that answer a fixed status and remember what they were asked.
class CoordinateCallbacks : public vrdtest::NullCallbacksOf<vrd::Callbacks> {
public:
  // The arguments are recorded before the status is looked at, so a failing call is remembered
  // too. With an OK status the qualified call runs the default formula of the base interface,
  // bypassing the null callbacks in between.
  double srlGetCoord(size_t isIndex, CoordSelector selector, double x, double y, double z, vrd::Status* stat) override {
    mIndex = isIndex;
    mSelector = selector;
    mPoint = V(x, y, z);
    if (mStatus == vrd::STATUS_OK)
      return vrd::Callbacks::srlGetCoord(isIndex, selector, x, y, z, stat);
    *stat = mStatus;
    return 0.0;
  }
  vrd::Status mStatus = vrd::STATUS_OK;
  size_t mIndex = 0;
  CoordSelector mSelector = COORD_RESERVED_7;
  V mPoint;
};

// Test getGeoCoord: the default latitude formula at the world scope origin,
// the initial shape's index, an illegal selector and a failing callback.
TEST(CoordinateRowsTest, GeographicCoordinates) {
  // The context keeps a raw pointer to this object, so it is declared first and outlives both the
  // context and the fixture.
  CoordinateCallbacks callbacks;
  auto context = makeContext();
  context->mCallbacks = &callbacks;
  context->mInitialShapeIndex = 42;
  Frames frames(context);
  // A z near -1e6 gives a latitude of about 8.98, clearly not zero and well below the 90 at which
  // fmod would wrap.
  frames.setOrigin(V(100, 5, -1e6), V(0, 45, 0));
  frames.shape().mPivotPosition = V(1, 2, 3);
  frames.shape().mScopePosition = V(4, 5, 6);
  auto geo = [&](int32_t selector) {
    frames.pushEnum(selector);
    frames.call("getGeoCoord", "GeoCoordSelector");
    return frames.stack().popDouble();
  };
  const double lat = geo(2);
  const double origin[3] = {0, 0, 0};
  double world[3];
  frames.processor.scopeToWorld(origin, world);
  // Equality is exact, so the expected value has to be computed from the same world z with the
  // same operations in the same order.
  EXPECT_EQ(lat, std::fmod(world[2] * -360.0 / 40075016.68557849, 90.0));
  EXPECT_EQ(callbacks.mIndex, 42u);
  EXPECT_EQ(callbacks.mPoint, V(world[0], world[1], world[2]));
  frames.call("scope$elevation", "");
  EXPECT_EQ(frames.stack().popDouble(), world[1]);

  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { geo(4); }), "illegal GC::GeoCoordSelector");
  callbacks.mStatus = static_cast<vrd::Status>(7);
  // The exception is caught by hand because its status is checked, not its text.
  try {
    geo(0);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(e.getStatus(), 7);
  }
}

// Test that the edge-attribute rows record the shape read before the
// look-up, also for a name that does not exist, and answer the defaults.
TEST(CoordinateRowsTest, EdgeAttributeRowsRecordFirst) {
  auto context = makeContext();
  Shape root;
  root.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
      "g", new util::Mesh(vrdtest::polygonMesh({V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0)})))));
  auto strings = std::make_unique<EdgeAttributes::StringMap>();
  (*strings)[L"street"] = {L"A", L"B", L"C", L"D"};
  context->mEdgeAttributes = std::make_unique<EdgeAttributes>(&root, nullptr, nullptr, std::move(strings));
  Frames frames(context, true);
  // The shape shares the geometry that the attributes were built on. Its four edges match the four
  // strings, and the first edge's "A" is the answer expected below.
  frames.shape().setGeometryProxy(root.mGeometry);
  AttributeDependencyRecorder& recorder = *frames.processor.mAccessRecorder;
  // A record must exist before the first read, as the ids are looked up in the last record of the
  // list.
  recorder.mRecords.push_back({L"a", {}});
  auto ask = [&](const char* name, const wchar_t* attribute) {
    frames.stack().pushObject(std::make_shared<std::wstring>(attribute));
    frames.call(name, "string");
  };
  ask("edgeAttr$getString", L"street");
  EXPECT_EQ(*frames.stack().popObjectAs<std::wstring>(), L"A");
  ask("edgeAttr$getString", L"missing");
  EXPECT_EQ(*frames.stack().popObjectAs<std::wstring>(), L"");
  // The attribute exists but holds strings, so asking for a float or a bool gives that type's
  // default.
  ask("edgeAttr$getFloat", L"street");
  EXPECT_EQ(frames.stack().popDouble(), 0.0);
  ask("edgeAttr$getBool", L"street");
  EXPECT_EQ(frames.stack().popInt(), 0);
  // Four look-ups leave four ids, including the one for the missing name. Recording only after a
  // successful look-up would leave three.
  EXPECT_EQ(recorder.mRecords.back().mIds, std::vector<int32_t>(4, AttributeDependencyRecorder::NON_ATTRIBUTE));
  // Coordinate reads record too.
  frames.call("scope$elevation", "");
  frames.stack().popDouble();
  EXPECT_EQ(recorder.mRecords.back().mIds.size(), 5u);
}

} // namespace
