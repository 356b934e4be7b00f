//===- tests/util/poly2d/InputSpaceVerticesTest.cpp - Vertex attributes ---===//
#include "util/poly2d/InputSpaceVertices.h"

#include "util/poly2d/PropertyDataBitVector.h"

#include "support/Poly2dFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using util::Vector2;
using util::Vector3;
using util::poly2d::InputSpaceVertices;
using util::poly2d::kNone;
using util::poly2d::MultiPolygonVertexIdentifier;
using util::poly2d::PropertyDataBitVector;
using util::poly2d::PropertyDataVector;

// Checks the store that holds vertex attributes in columns and makes new vertices between two
// existing ones. addInterpolated queues a description and returns the number the vertex will have,
// and materialize later appends the values to the columns. Floating-point values and vectors are
// blended, identifiers keep what both ends share, and the other column types tested get their
// default. The last test covers the other way in, where whole rings are registered and copied with
// their columns.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// A store with one owned column of T (id 50) holding \p values.
template <typename T>
PropertyDataVector<T>& storeWithColumn(InputSpaceVertices& store, const std::vector<T>& values, const T& defaultValue) {
  // The column is allocated here and handed over with the owned flag set, so the caller must not
  // delete it and may use the returned reference only while the store lives.
  auto* column = new PropertyDataVector<T>(defaultValue);
  EXPECT_TRUE(store.mVertices.addColumn(column, 50, "values", true));
  // The whole set is resized first so that the store's own identifier column has as many elements
  // as this one. The assignment that follows keeps that length.
  store.mVertices.resizeElements(values.size());
  column->mData = values;
  return *column;
}

// Interpolates each (from value, to value, t) of a double column.
std::vector<double> interpolateDoubles(const std::vector<std::array<double, 3>>& rows) {
  InputSpaceVertices store;
  std::vector<double> values;
  for (const auto& row : rows) {
    values.push_back(row[0]);
    values.push_back(row[1]);
  }
  // The default -7 lies outside the expected results, so an element that was never interpolated
  // stands out.
  auto& column = storeWithColumn<double>(store, values, -7);
  for (uint32_t k = 0; k < rows.size(); ++k)
    store.addInterpolated(2 * k, 2 * k + 1, rows[k][2]);
  store.materialize();
  // The input values come first in the column; only what materialize appended behind them is
  // returned.
  return std::vector<double>(column.mData.begin() + static_cast<std::ptrdiff_t>(values.size()), column.mData.end());
}

TEST(InputSpaceVertices, ConstructorRegistersEmbeddedColumns) {
  InputSpaceVertices store;
  ASSERT_EQ(store.mVertices.entries().size(), 1u);
  EXPECT_EQ(store.mVertices.entries()[0].id, 10000u);
  EXPECT_EQ(store.mVertices.entries()[0].name, "input vertex id");
  // These columns are members of the store, so the set must not delete them.
  EXPECT_FALSE(store.mVertices.entries()[0].owned);
  ASSERT_EQ(store.mInterpolations.entries().size(), 1u);
  EXPECT_EQ(store.mInterpolations.entries()[0].id, 10001u);
  EXPECT_EQ(store.mInterpolations.entries()[0].name, "interpolation desc");
  EXPECT_FALSE(store.mInterpolations.entries()[0].owned);
  EXPECT_EQ(store.mInputVertexId.mDefault.polygon, kNone);
  EXPECT_EQ(store.mInputVertexId.mDefault.ring, kNone);
  EXPECT_EQ(store.mInputVertexId.mDefault.vertex, kNone);
  EXPECT_TRUE(std::isnan(store.mInterpolationDesc.mDefault.t));
  EXPECT_EQ(store.mInterpolationDesc.mDefault.from, kNone);
  EXPECT_EQ(sizeof(MultiPolygonVertexIdentifier), 12u);
  EXPECT_EQ(sizeof(InputSpaceVertices::InterpolatedVertexDesc), 16u);
}

TEST(InputSpaceVertices, DoublesAreInterpolatedAndClamped) {
  // The rows with equal ends must give 5 even for a NaN parameter. In the fourth row 3 * 0.75 + 1
  // * 0.25 is 2.5. In the last, t = 2 would give 1 * (1 - 2) + 3 * 2 = 5, which is held at the end
  // value 3.
  const std::vector<double> got = interpolateDoubles({{1, 3, 0.5}, {5, 5, kNan}, {5, 5, 7}, {3, 1, 0.25}, {1, 3, 2}});
  EXPECT_EQ(got[0], 2.0);
  EXPECT_EQ(got[1], 5.0);
  EXPECT_EQ(got[2], 5.0);
  EXPECT_EQ(got[3], 2.5);
  EXPECT_EQ(got[4], 3.0); // t beyond 1 stays at the far end

  // Ends and a parameter whose unclamped interpolation rounds outside [a, b].
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> value(-10, 10), parameter(0, 1);
  double a = 0, b = 0, t = 0, raw = 0;
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    a = value(rng);
    // b is the double right next to a, alternately above and below. With no value between the
    // ends, a rounding error in the blend easily lands outside them.
    b = std::nextafter(a, a + (attempt % 2 == 0 ? 1 : -1));
    t = parameter(rng);
    raw = a * (1 - t) + b * t;
    if (raw < std::min(a, b) || raw > std::max(a, b))
      break;
  }
  // If the search found nothing, the clamping check would prove nothing, so the test fails instead
  // of passing quietly.
  ASSERT_TRUE(raw < std::min(a, b) || raw > std::max(a, b)) << "no rounding case found";
  const double clamped = interpolateDoubles({{a, b, t}})[0];
  EXPECT_EQ(clamped, raw < std::min(a, b) ? std::min(a, b) : std::max(a, b))
      << std::hexfloat << a << " " << b << " " << t << " -> " << raw;

  // The case that search finds, pinned: it rounds one ulp above the larger end.
  const double pa = -0x1.9ca91bf7499bp+0, pb = -0x1.9ca91bf7499b1p+0, pt = 0x1.3e306ad00cb15p-4;
  // Makes sure that the plain formula really overshoots on this platform; arithmetic that rounds
  // differently, such as a fused multiply-add, could hide the case. pa is the larger end, as both
  // are negative, so the result is clamped to it.
  ASSERT_EQ(pa * (1 - pt) + pb * pt, -0x1.9ca91bf7499afp+0);
  EXPECT_EQ(interpolateDoubles({{pa, pb, pt}})[0], pa);
}

TEST(InputSpaceVertices, VectorsAreInterpolatedPerComponent) {
  InputSpaceVertices store;
  auto& v2 = storeWithColumn<Vector2<double>>(store, {{0, 10}, {4, 10}}, {-1, -1});
  auto* v3 = new PropertyDataVector<Vector3<double>>({-1, -1, -1});
  ASSERT_TRUE(store.mVertices.addColumn(v3, 51, "v3", true));
  // This column joins after the store has its two elements, so its values are set to the same
  // count by hand.
  v3->mData = {{1, 2, 3}, {3, 2, 1}};
  store.addInterpolated(0, 1, 0.25);
  store.materialize();
  EXPECT_EQ(v2.mData[2], Vector2<double>(1, 10));
  // The components are independent: 1 * 0.75 + 3 * 0.25 = 1.5, 2 stays 2, and 3 * 0.75 + 1 * 0.25
  // = 2.5.
  EXPECT_EQ(v3->mData[2], Vector3<double>(1.5, 2, 2.5));
}

// Float columns are interpolated in double and rounded once.
TEST(InputSpaceVertices, FloatsAreInterpolatedInDoubleAndRoundedOnce) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-100, 100);
  std::uniform_real_distribution<double> parameter(0, 1);
  float a = 0, b = 0;
  double t = 0;
  bool found = false;
  // Looks for ends and a parameter where float arithmetic gives another result than double
  // arithmetic rounded at the end. With any other input the test could not tell the two methods
  // apart.
  for (int attempt = 0; attempt < 100000 && !found; ++attempt) {
    a = value(rng);
    b = value(rng);
    t = parameter(rng);
    const float ft = static_cast<float>(t);
    const float inFloat = a * (1 - ft) + b * ft;
    const auto once = static_cast<float>(static_cast<double>(a) * (1 - t) + static_cast<double>(b) * t);
    found = inFloat != once;
  }
  ASSERT_TRUE(found);
  const auto expected = static_cast<float>(static_cast<double>(a) * (1 - t) + static_cast<double>(b) * t);

  InputSpaceVertices store;
  auto& v2 = storeWithColumn<Vector2<float>>(store, {{a, 1}, {b, 1}}, {-1, -1});
  auto* v3 = new PropertyDataVector<Vector3<float>>({-1, -1, -1});
  ASSERT_TRUE(store.mVertices.addColumn(v3, 51, "v3", true));
  // The pair found goes into the y component here and into x above, while equal ends in other
  // components must come out unchanged.
  v3->mData = {{0, a, 2}, {4, b, 2}};
  store.addInterpolated(0, 1, t);
  store.materialize();
  EXPECT_EQ(v2.mData[2].x, expected);
  EXPECT_EQ(v2.mData[2].y, 1.0f);
  EXPECT_EQ(v3->mData[2].y, expected);
  EXPECT_EQ(v3->mData[2].z, 2.0f);
}

// The parts of an identifier are nested: a ring number means something only within its polygon,
// and a vertex number only within its ring. Ends that share ring 2 but lie in polygons 1 and 4
// therefore share nothing.
TEST(InputSpaceVertices, IdentifiersKeepWhatBothEndsShare) {
  InputSpaceVertices store;
  store.mVertices.resizeElements(4);
  store.mInputVertexId.mData = {{1, 2, 3}, {1, 2, 5}, {1, 0, 0}, {4, 2, 3}};
  struct Row {
    uint32_t from, to;
    MultiPolygonVertexIdentifier expected;
  } rows[] = {
      {0, 1, {1, 2, kNone}},         // one ring
      {0, 2, {1, kNone, kNone}},     // one polygon, two rings
      {0, 3, {kNone, kNone, kNone}}, // two polygons, same ring number
  };
  for (const Row& row : rows)
    store.addInterpolated(row.from, row.to, 0.5);
  store.materialize();
  for (size_t k = 0; k < 3; ++k) {
    // The interpolated vertices follow the four input vertices in the order in which they were
    // queued.
    const MultiPolygonVertexIdentifier& got = store.mInputVertexId.mData[4 + k];
    EXPECT_EQ(got.polygon, rows[k].expected.polygon) << k;
    EXPECT_EQ(got.ring, rows[k].expected.ring) << k;
    EXPECT_EQ(got.vertex, rows[k].expected.vertex) << k;
  }
}

TEST(InputSpaceVertices, OtherColumnTypesGetDefaults) {
  InputSpaceVertices store;
  // Both ends hold 3, yet the result is the default 99: such a column is not blended, and not even
  // equal values are carried over.
  auto& counts = storeWithColumn<unsigned int>(store, {3, 3}, 99);
  // The default is true and both ends are set to false, so a true result can only come from the
  // default.
  auto* flags = new PropertyDataBitVector<uint64_t>(true);
  ASSERT_TRUE(store.mVertices.addColumn(flags, 51, "flags", true));
  flags->set(0, false);
  flags->set(1, false);
  store.addInterpolated(0, 1, 0.5);
  store.materialize();
  EXPECT_EQ(counts.mData[2], 99u);
  EXPECT_TRUE(flags->get(2));
}

TEST(InputSpaceVertices, InterpolationsAreNumberedAheadAndMaterializedOnce) {
  InputSpaceVertices store;
  auto& column = storeWithColumn<double>(store, {0, 10, 20}, -1);
  // The number is promised before the element exists. Three vertices are stored, so the first
  // queued one becomes 3 and the next 4.
  EXPECT_EQ(store.addInterpolated(0, 1, 0.5), 3u);
  EXPECT_EQ(store.addInterpolated(1, 2, 0.5), 4u);
  store.materialize();
  EXPECT_EQ(store.mMaterialized, 2u);
  EXPECT_EQ(column.mData, (std::vector<double>{0, 10, 20, 5, 15}));
  // A second call with nothing new in the queue must not append the same vertices again.
  store.materialize();
  EXPECT_EQ(store.vertexCount(), 5u);
  EXPECT_EQ(column.mData, (std::vector<double>{0, 10, 20, 5, 15}));
  // Vertex count 5, interpolation k = 2, 2 materialised: 5 + 2 - 2.
  EXPECT_EQ(store.addInterpolated(3, 4, 0.5), 5u);
  // One end is vertex 5, which is itself still queued. This works only if materialize goes through
  // the queue in order: vertex 5 becomes (5 + 15) / 2 = 10, and vertex 6 then (0 + 10) / 2 = 5.
  EXPECT_EQ(store.addInterpolated(0, 5, 0.5), 6u);
  store.materialize();
  EXPECT_EQ(column.mData, (std::vector<double>{0, 10, 20, 5, 15, 10, 5}));
  EXPECT_EQ(store.mInterpolations.elementCount(), 4u); // queued descriptions stay
}

// Registration copies a column only from one of the same class; a namesake
// of another type leaves the store's column at its defaults.
TEST(InputSpaceVertices, RingRegistrationCopiesColumnsOfTheSameType) {
  auto first = vrdtest::makePolygon({{{0, 0}, {1, 0}, {1, 1}}}, true, 0);
  auto second = vrdtest::makePolygon({{{5, 5}, {6, 5}, {6, 6}}});
  // Uses the id and name of the first polygon's naming column with another element type, to
  // provoke the conflict.
  auto* other = new PropertyDataVector<Vector2<double>>({7, 7});
  ASSERT_TRUE(second->mPoints.addColumn(other, vrdtest::kNamingColumnId, "naming", true));
  InputSpaceVertices store;
  EXPECT_TRUE(store.addColumnsFrom(first->mPoints));
  // The false result reports the clash of types. The ring can still be appended, and its matching
  // columns are copied.
  EXPECT_FALSE(store.addColumnsFrom(second->mPoints));
  EXPECT_EQ(store.appendRing(*first, 0, 0), 0u);
  // The return value is the index of the ring's first vertex, here 3 because the first ring has
  // three.
  EXPECT_EQ(store.appendRing(*second, 1, 0), 3u);
  // Here dynamic_cast also checks the type: the store must have kept the Vector3 column that was
  // registered first.
  const auto* naming =
      dynamic_cast<const PropertyDataVector<Vector3<double>>*>(store.mVertices.column(vrdtest::kNamingColumnId));
  ASSERT_NE(naming, nullptr);
  EXPECT_EQ(naming->mData[2], Vector3<double>(0, 0, 2));
  // Vertex 4 is the second ring's middle vertex. Its namesake value (7, 7) is not taken, and the
  // default that came with the first column stands instead.
  EXPECT_EQ(naming->mData[4], Vector3<double>(-1, -1, -1));
  const auto* positions = dynamic_cast<const PropertyDataVector<Vector2<double>>*>(store.mVertices.column(1));
  ASSERT_NE(positions, nullptr);
  // The position column has the same type in both polygons, so this ring's positions arrive even
  // though its naming column was refused.
  EXPECT_EQ(positions->mData[4], Vector2<double>(6, 5));
  // appendRing writes the polygon and ring numbers it is given and counts vertices from 0 within
  // the ring, so element 5 is vertex 2 of polygon 1.
  EXPECT_EQ(store.mInputVertexId.mData[5].polygon, 1u);
  EXPECT_EQ(store.mInputVertexId.mData[5].vertex, 2u);
}

} // namespace
