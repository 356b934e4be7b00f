//===- tests/util/boolean/CgalBooleanOracle.h - CGAL's exact booleans -----===//
#ifndef VRD_TESTS_UTIL_BOOLEAN_CGALBOOLEANORACLE_H
#define VRD_TESTS_UTIL_BOOLEAN_CGALBOOLEANORACLE_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vrdtest {

/// A closed triangle mesh for CGAL: points and outward triangles.
struct OracleMesh {
  std::vector<std::array<double, 3>> mPoints;
  std::vector<std::array<uint32_t, 3>> mTriangles;
};

enum class OracleBoolean { kUnion, kIntersection, kDifference };

/// The volume of a op b by CGAL's corefinement on exact constructions;
/// empty when CGAL refuses the input or the operation.
std::optional<double> cgalBooleanVolume(const OracleMesh& a, const OracleMesh& b, OracleBoolean op);

/// A union grown one mesh at a time by CGAL's corefinement on exact
/// constructions.
class CgalUnionAccumulator {
public:
  CgalUnionAccumulator();
  ~CgalUnionAccumulator();
  /// The volume of the union so far with \p mesh, kept as the candidate;
  /// empty when CGAL refuses (a result that is not manifold among them).
  std::optional<double> tryAdd(const OracleMesh& mesh);
  /// Makes the last candidate the union.
  void accept();
  /// The volume of the union (0 when empty).
  double volume() const;

private:
  struct State;
  std::unique_ptr<State> mState;
};

/// Whether CGAL finds two triangles of \p mesh intersecting (other than at
/// shared edges and vertices).
bool cgalSelfIntersects(const OracleMesh& mesh);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_BOOLEAN_CGALBOOLEANORACLE_H
