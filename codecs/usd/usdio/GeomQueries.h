//===- codecs/usd/usdio/GeomQueries.h - Reading geometry prims ------------===//
//
// The reading calls of the geometry schemas, beside GeomAuthoring's
// writing ones: stage units and up axis, primvars, meshes, cubes, display
// colour and opacity, material-bind subsets. Unauthored fields answer the
// schemas' fallbacks.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_GEOMQUERIES_H
#define VRD_CODECS_USD_USDIO_GEOMQUERIES_H

#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/StagePrim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace usdio {

/// The authored metersPerUnit, else 0.01: an unauthored stage is in
/// centimetres.
double getStageMetersPerUnit(const Stage& stage);
/// The authored upAxis token, else "Y".
std::string getStageUpAxis(const Stage& stage);

class Primvar {
public:
  Primvar() = default;
  explicit Primvar(Attribute attribute) : mAttribute(std::move(attribute)) {}

  /// An attribute "primvars:<name>" that is not itself an ":indices" one.
  bool isPrimvar() const;
  explicit operator bool() const { return isPrimvar(); }
  const Attribute& getAttr() const { return mAttribute; }
  /// The name without "primvars:".
  std::string getPrimvarName() const;
  /// The authored interpolation, else "constant".
  std::string getInterpolation() const;
  bool hasAuthoredInterpolation() const { return !mAttribute.getInterpolation().empty(); }
  /// The authored elementSize, else 1.
  int32_t getElementSize() const;
  /// The values of "primvars:<name>:indices"; false when there are none.
  bool getIndices(std::vector<int32_t>& out, TimeCode time = TimeCode::Default()) const;
  std::string getTypeName() const { return mAttribute.getTypeName(); }
  bool get(Value& out, TimeCode time = TimeCode::Default()) const { return mAttribute.get(out, time); }

private:
  Attribute mAttribute;
};

class PrimvarsAPI {
public:
  explicit PrimvarsAPI(StagePrim prim) : mPrim(prim) {}
  /// The primvar \p name ("st", or "primvars:st"); check isPrimvar.
  Primvar getPrimvar(const std::string& name) const;
  /// Every primvar of the prim, in property order.
  std::vector<Primvar> getPrimvars() const;

private:
  StagePrim mPrim;
};

/// The number of faceVertexCounts at \p time; 0 when unreadable.
size_t getMeshFaceCount(const StagePrim& mesh, TimeCode time = TimeCode::Default());
/// The authored orientation of a gprim, else "rightHanded".
std::string getOrientation(const StagePrim& gprim, TimeCode time = TimeCode::Default());
/// The interpolation of a point-based prim's "normals", else "vertex".
std::string getNormalsInterpolation(const StagePrim& pointBased);
/// The cube's size at \p time, else the fallback 2.
double getCubeSize(const StagePrim& cube, TimeCode time = TimeCode::Default());
Primvar getDisplayColorPrimvar(const StagePrim& gprim);
Primvar getDisplayOpacityPrimvar(const StagePrim& gprim);
/// The GeomSubset children of \p mesh of element type "face" and family
/// "materialBind", in namespace order.
std::vector<StagePrim> getMaterialBindSubsets(const StagePrim& mesh);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_GEOMQUERIES_H
