//===- tests/codecs/unreal/InstanceTransformsTest.cpp - Datasmith placements ===//
#include "codecs/unreal/InstanceTransforms.h"

#include "codecs/common/InitializedRuntimeTest.h"
#include "support/PythonOracle.h"

#include "vrdx/GeometryBuilder.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using unreal::DatasmithTransform;
using unreal::toDatasmithTransform;
using Instance = vrdx::EncodePreparator::FinalizedInstance;

// The 16 values are four rows of four, with vectors multiplied from the left: elements 0 to 2, 4
// to 6 and 8 to 10 are the images of the x, y and z axes, and 12 to 14 hold the translation.
std::vector<double> identity() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Takes the images of the three axes as rows, so a length other than 1 is a scale and a zero row
// is a flat axis. The translation stays zero.
std::vector<double> axes(const double (&a0)[3], const double (&a1)[3], const double (&a2)[3]) {
  return {a0[0], a0[1], a0[2], 0, a1[0], a1[1], a1[2], 0, a2[0], a2[1], a2[2], 0, 0, 0, 0, 1};
}

// Flattens a record to ten numbers: 0 to 3 the rotation with its real part last, 4 to 6 the
// translation, 7 to 9 the scale. The expected lists and the Python checker rely on this order.
std::vector<double> values(const DatasmithTransform& t) {
  return {t.rotation[0],    t.rotation[1],    t.rotation[2], t.rotation[3], t.translation[0],
          t.translation[1], t.translation[2], t.scale[0],    t.scale[1],    t.scale[2]};
}

// Compares without tolerance, so expected values must already be rounded as the record's are. Zero
// and negative zero count as equal, while a NaN fails because it never equals anything.
void expectRecord(const std::vector<double>& matrix, const std::vector<double>& expected) {
  const std::vector<double> got = values(toDatasmithTransform(matrix));
  ASSERT_EQ(10u, got.size());
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(expected[i], got[i]) << "value " << i;
    // A value that survives the trip through float unchanged has no digits beyond float precision,
    // so this fails if the conversion leaves a full double in the record.
    EXPECT_EQ(static_cast<double>(static_cast<float>(got[i])), got[i]) << "value " << i;
  }
}

// A result of the encode preparation, filled as the preparator would.
Instance makeInstance(const std::shared_ptr<vrdx::Geometry>& geometry,
                      const std::vector<std::shared_ptr<vrdx::Material>>& materials, int32_t prototype, double x = 0) {
  Instance instance;
  // A reference, not a copy: the assignments below fill the instance that is returned.
  auto& base = (vrdx::EncodePreparator::FinalizedInstanceBase&)instance;
  base.mGeometry = geometry;
  base.mMaterials = materials;
  base.mPrototypeIndex = prototype;
  base.mTransformation = identity();
  // Element 12 is the translation along x. The grouping tests use it as a label: x = 3 shows up as
  // 300 in a Datasmith translation.
  base.mTransformation[12] = x;
  return instance;
}

// Records the calls and makes one element per new key, as the encoder does.
class RecordingEncoder : public unreal::InstanceActorOperations {
public:
  unreal::ActorRef findOrCreateHismActor(const unreal::HierarchicalActorKey& key, const Instance&,
                                         const DatasmithTransform& transform, const unreal::ActorRef& parent,
                                         unreal::HierarchicalActors& actors) override {
    // Recorded before the lookup, so a call that finds an existing actor counts too. The lists
    // therefore show calls, and mMade shows actors made.
    mParents.push_back(parent);
    mTranslations.push_back(transform.translation[0]);
    unreal::ActorRef actor = actors.find(key);
    if (!actor) {
      // The number in the name rises only when an actor is made, so names tell the order in which
      // new keys first appeared.
      actor = std::make_shared<unreal::ds::IDatasmithElement>((L"hism" + std::to_wstring(mMade++)).c_str());
      actors.add(key, actor);
    }
    return actor;
  }
  // Has no key and no lookup: two calls with equal instances give two actors. It shares the
  // counter with the other method but leaves mParents alone.
  unreal::ActorRef createInstanceMeshActor(const Instance&, const DatasmithTransform& transform) override {
    mTranslations.push_back(transform.translation[0]);
    return std::make_shared<unreal::ds::IDatasmithElement>((L"actor" + std::to_wstring(mMade++)).c_str());
  }

  int mMade = 0;
  std::vector<unreal::ActorRef> mParents;
  std::vector<double> mTranslations;
};

class InstanceGrouping : public vrdtest::InitializedRuntimeTest {
protected:
  // Builds a new one-triangle object on each call, so two calls give equal content at different
  // addresses. The tests use this to tell identity from equality; material() serves them the same
  // way.
  std::shared_ptr<vrdx::Geometry> geometry() {
    vrdx::MeshBuilder mesh;
    mesh.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 0, 1});
    mesh.addFace({0, 1, 2}, {}, 0, {}, {});
    vrdx::GeometryBuilder builder;
    builder.addMesh(mesh.createSharedAndReset());
    return builder.createSharedAndReset();
  }
  std::shared_ptr<vrdx::Material> material() { return vrdx::MaterialBuilder().createShared(); }
};

} // namespace

// Test the documented cases exactly, one branch of the quaternion each.
TEST(DatasmithTransformTest, DocumentedCases) {
  expectRecord(identity(), {0, 0, 0, 1, 0, 0, 0, 1, 1, 1});
  std::vector<double> moved = identity();
  moved[12] = 1;
  moved[13] = 2;
  moved[14] = 3;
  // Translations are multiplied by 100 and swap y and z: (1, 2, 3) becomes (100, 300, 200).
  expectRecord(moved, {0, 0, 0, 1, 100, 300, 200, 1, 1, 1});
  // Rounded to float first, because expectRecord compares exactly and the double square root would
  // differ from the record in its last digits.
  const double h = static_cast<float>(std::sqrt(0.5));
  // A quarter turn about z: x goes to y and y to -x. The record's second rotation value belongs to
  // z, since y and z are swapped, and its sign is reversed, hence -h.
  expectRecord(axes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), {0, -h, 0, h, 0, 0, 0, 1, 1, 1});
  // A mirror: the R00-largest branch.
  expectRecord(axes({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {1, 0, 0, 0, 0, 0, 0, -1, -1, -1});
  // Scales swap y and z as well but keep their size: (2, 3, 4) becomes (2, 4, 3).
  expectRecord(axes({2, 0, 0}, {0, 3, 0}, {0, 0, 4}), {0, 0, 0, 1, 0, 0, 0, 2, 4, 3});
  // The R11 branch, once with R00 = R11 > R22 (a tie the strict comparison
  // leaves to it), and the otherwise branch.
  expectRecord(axes({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), {0, 0, 1, 0, 0, 0, 0, 1, 1, 1});
  // Here R00 = R11 = 0 and R22 = -1. It is a half turn about the diagonal between x and y, so
  // those two share the weight as h each and the real part is 0.
  expectRecord(axes({0, 1, 0}, {1, 0, 0}, {0, 0, -1}), {h, 0, h, 0, 0, 0, 0, 1, 1, 1});
  expectRecord(axes({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), {0, 1, 0, 0, 0, 0, 0, 1, 1, 1});
}

// Test the mends: a flat axis keeps the others (scale 0 on it only), a
// zero matrix is the identity rotation with zero scales, and non-finite
// input gives the identity record.
TEST(DatasmithTransformTest, FlatAndBrokenMatrices) {
  // The flat axis is y, whose scale comes last in the record, so the lengths 2, 0 and 3 read 2, 3,
  // 0.
  expectRecord(axes({2, 0, 0}, {0, 0, 0}, {0, 0, 3}), {0, 0, 0, 1, 0, 0, 0, 2, 3, 0});
  expectRecord(axes({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), {0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  // In the case below, x points along y and z stays, so the missing y axis can only be (-1, 0, 0)
  // for a right-handed set. That gives the same rotation as the quarter turn in the documented
  // cases.
  const double h = static_cast<float>(std::sqrt(0.5));
  // The flat axis is rebuilt from the others: a rotation about z by 90°.
  expectRecord(axes({0, 2, 0}, {0, 0, 0}, {0, 0, 3}), {0, -h, 0, h, 0, 0, 0, 2, 3, 0});
  // One bad element discards the whole matrix, not just its axis: the scales of x and z are not
  // kept separately.
  std::vector<double> broken = identity();
  broken[5] = std::numeric_limits<double>::quiet_NaN();
  expectRecord(broken, {0, 0, 0, 1, 0, 0, 0, 1, 1, 1});
  broken[5] = std::numeric_limits<double>::infinity();
  expectRecord(broken, {0, 0, 0, 1, 0, 0, 0, 1, 1, 1});
  // A list too short to be a 4x4 matrix gets the identity record as well.
  expectRecord({1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 1, 1});
}

// Test 10^4 seeded matrices against a numpy/scipy rebuild of the record.
TEST(DatasmithTransformTest, RebuildsRandomMatrices) {
  VRD_REQUIRE_PYTHON_MODULE("scipy.spatial.transform", "python3-scipy");
  // Fixed seeds give the same matrices on every run. Each row is a rotated axis times a factor
  // between -3 and 3, so mirrors occur, and about one factor in twenty is set to 0 to produce flat
  // axes.
  const std::string generator = "import numpy as np\n"
                                "from scipy.spatial.transform import Rotation\n"
                                "rng = np.random.default_rng(20261229)\n"
                                "out = []\n"
                                "for r in Rotation.random(10000, random_state=7).as_matrix():\n"
                                "    s = rng.uniform(-3, 3, 3)\n"
                                "    s[rng.random(3) < 0.05] = 0.0\n"
                                "    m = np.zeros((4, 4))\n"
                                "    m[:3, :3] = r.T * s[:, None]\n"
                                "    m[3, :3] = rng.uniform(-1e5, 1e5, 3)\n"
                                "    m[3, 3] = 1\n"
                                "    out.append(' '.join(repr(float(v)) for v in m.reshape(16)))\n"
                                "print('\\n'.join(out))\n";
  const std::vector<double> matrices = vrdtest::parseOracleNumbers(vrdtest::runPython(generator));
  // 10000 matrices of 16 numbers. This must hold before the loop, whose iterators would otherwise
  // run past the end.
  ASSERT_EQ(160000u, matrices.size());
  std::string records;
  for (std::size_t k = 0; k < 10000; ++k) {
    const std::vector<double> m(matrices.begin() + 16 * k, matrices.begin() + 16 * (k + 1));
    vrdtest::appendOracleNumbers(records, m);
    // A line holds 26 numbers, the matrix and then its record, which the checker cuts at 16, 20
    // and 23.
    vrdtest::appendOracleNumbers(records, values(toDatasmithTransform(m)));
    records += '\n';
  }
  // Undoes the axis swap and the factor 100, then compares rotation times scale with the input
  // rows. It checks the product because a quaternion and its negative mean the same rotation, and
  // a mirror can be split into signs in several ways. Tolerances follow the axis length, but a
  // zero row needs a scale of exactly 0.
  const std::string checker =
      "import sys\nimport numpy as np\nfrom scipy.spatial.transform import Rotation\n"
      "bad = []\n"
      "for n, line in enumerate(sys.stdin):\n"
      "    v = [float(x) for x in line.split()]\n"
      "    m = np.array(v[:16]).reshape(4, 4); q = np.array(v[16:20]); t = np.array(v[20:23]); s = np.array(v[23:26])\n"
      "    if not np.all(np.isfinite(v[16:])) or abs(np.linalg.norm(q) - 1) > 1e-6:\n"
      "        bad.append(n); continue\n"
      "    x, y, z, w = q[0], q[2], q[1], q[3]\n"                 // back to system axes
      "    rows = Rotation.from_quat([x, y, z, w]).as_matrix()\n" // R = rows are the conjugate's images
      "    scale = np.array([s[0], s[2], s[1]])\n"
      "    rebuilt = rows * scale[:, None]\n"
      "    tr = np.array([t[0], t[2], t[1]]) / 100\n"
      "    a = m[:3, :3]\n"
      "    ok = np.allclose(tr, m[3, :3], rtol=1e-5, atol=1e-2)\n"
      "    for i in range(3):\n"
      "        length = np.linalg.norm(a[i])\n"
      "        if length == 0:\n"
      "            ok = ok and scale[i] == 0\n"
      "        else:\n"
      "            ok = ok and np.allclose(rebuilt[i], a[i], rtol=1e-5, atol=1e-5 * length)\n"
      "    if not ok:\n"
      "        bad.append(n)\n"
      "print(len(bad), bad[:5])\n";
  EXPECT_EQ("0 []\n", vrdtest::runPython(checker, records));
}

// Test the grouping: one actor per geometry and material objects, groups in
// first-use order, instances without a prototype skipped.
TEST_F(InstanceGrouping, OneActorPerGeometryAndMaterialObjects) {
  const auto g = geometry();
  const auto m1 = material();
  const auto m2 = material();
  // The x values 1 to 7 identify the instances. Number 5 has no prototype, 6 has a geometry of its
  // own, and 7 returns to the key of 3 after other groups have begun.
  const std::vector<Instance> instances = {makeInstance(g, {m1}, 0, 1),  makeInstance(g, {m1}, 0, 2),
                                           makeInstance(g, {m2}, 0, 3),  makeInstance(g, {m1, m2}, 0, 4),
                                           makeInstance(g, {m1}, -1, 5), makeInstance(geometry(), {m1}, 1, 6),
                                           makeInstance(g, {m2}, 0, 7)};
  RecordingEncoder encoder;
  const auto parent = std::make_shared<unreal::ds::IDatasmithElement>(L"parent");
  unreal::HierarchicalActors actors;
  const unreal::InstanceGroups groups = unreal::addInstancesToHierarchicalActors(instances, encoder, parent, actors);
  ASSERT_EQ(4u, groups.groups().size());
  const wchar_t* names[] = {L"hism0", L"hism1", L"hism2", L"hism3"};
  const std::vector<std::vector<double>> members = {{100, 200}, {300, 700}, {400}, {600}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(names[i], groups.groups()[i].first->GetName());
    std::vector<double> xs;
    // Groups hold the instances with their source matrices, so x is multiplied by 100 to match the
    // expected lists.
    for (const Instance& instance : groups.groups()[i].second)
      xs.push_back(100 * instance.getTransformation()[12]);
    EXPECT_EQ(members[i], xs);
  }
  // The encoder is called in list order rather than group order, so 700 comes last although its
  // group began with 300.
  EXPECT_EQ((std::vector<double>{100, 200, 300, 400, 600, 700}), encoder.mTranslations);
  EXPECT_EQ(4u, actors.entries().size());
  // Six calls for four actors: one for each instance with a prototype, also when its actor already
  // exists.
  EXPECT_EQ(6u, encoder.mParents.size());
  EXPECT_EQ(parent, encoder.mParents[0]);
}

// Test that equal-valued distinct materials and a prefix list are other
// keys, and that mesh actors come one per instance in list order.
TEST_F(InstanceGrouping, KeysCompareIdentity) {
  const auto g = geometry();
  const auto a = material();
  const auto b = material();
  const unreal::HierarchicalActorKey ka{g, {a}};
  const unreal::HierarchicalActorKey kb{g, {b}};
  const unreal::HierarchicalActorKey kab{g, {a, b}};
  // Which of two separate objects sorts first is not fixed, so either order passes; only a tie
  // would merge their groups.
  EXPECT_TRUE(ka < kb || kb < ka);
  EXPECT_TRUE(ka < kab);
  EXPECT_FALSE(kab < ka);
  // A second key built from the same objects must not sort before the first, or a lookup would
  // miss the existing actor.
  EXPECT_FALSE((ka < unreal::HierarchicalActorKey{g, {a}}));

  RecordingEncoder encoder;
  std::vector<unreal::ActorRef> actors;
  // The middle instance has prototype -1 and is skipped, leaving two actors with translations 100
  // and 300.
  unreal::createInstanceMeshActors(
      {makeInstance(g, {a}, 0, 1), makeInstance(g, {a}, -1, 2), makeInstance(g, {a}, 0, 3)}, encoder, actors);
  ASSERT_EQ(2u, actors.size());
  EXPECT_STREQ(L"actor0", actors[0]->GetName());
  EXPECT_EQ((std::vector<double>{100, 300}), encoder.mTranslations);
}
