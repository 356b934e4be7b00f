//===- codecs/i3s/I3SCoordSys.h - The scene frame of a scene layer --------===//
//
// Generated models live in the rules' frame (x east, y up, z south, in the
// host's units). A scene layer keeps positions and normals in a local
// projected scene or in a global one in longitude and latitude; every
// conversion asks the host's coordinate query, for initial shape 0.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_I3SCOORDSYS_H
#define VRD_CODECS_I3S_I3SCOORDSYS_H

#include <array>
#include <string>

namespace vrd {
class Callbacks;
}

namespace i3s {

using Vector3 = std::array<double, 3>;
/// x, y, z, w.
using Quaternion = std::array<double, 4>;

/// The scene frame as the layer, its nodes and documents see it.
class CoordinateSystem {
public:
  virtual ~CoordinateSystem() = default;
  virtual Vector3 toScenePosition(const Vector3& p) = 0;
  /// \p v model units at \p q in scene units.
  virtual double toSceneLength(const Vector3& q, double v) = 0;
  /// The unit direction \p n at \p p in the scene's normal frame; \p r is the
  /// reference (longitude, latitude) of a global scene.
  virtual Vector3 toSceneNormal(const Vector3& n, const Vector3& p, const std::array<double, 2>& r) = 0;
  virtual std::wstring getWkid() const = 0;
  virtual std::wstring getAuthority() const = 0;
  /// "meter" or "feet".
  virtual std::string getLinearUnit() = 0;
  virtual std::string getNormalReferenceFrame() const = 0;
  /// The rotation from the model frame into the scene frame at \p p.
  virtual Quaternion getOrientation(const Vector3& p) = 0;
};

/// The rotation whose matrix has the columns \p a, \p b and \p c.
Quaternion quaternionFromBasis(const Vector3& a, const Vector3& b, const Vector3& c);

/// The Hamilton product \p b ⊗ \p a.
Quaternion multiplyQuaternions(const Quaternion& b, const Quaternion& a);

} // namespace i3s

/// The scene frame of one encoder run over the host's coordinate query.
class I3SCoordSys : public i3s::CoordinateSystem {
public:
  /// \p callbacks is not owned and must outlive the object.
  I3SCoordSys(vrd::Callbacks& callbacks, bool local, std::wstring wkid, std::wstring authority);

  i3s::Vector3 toScenePosition(const i3s::Vector3& p) override;
  double toSceneLength(const i3s::Vector3& q, double v) override;
  i3s::Vector3 toSceneNormal(const i3s::Vector3& n, const i3s::Vector3& p, const std::array<double, 2>& r) override;
  std::wstring getWkid() const override;
  std::wstring getAuthority() const override;
  std::string getLinearUnit() override;
  std::string getNormalReferenceFrame() const override;
  i3s::Quaternion getOrientation(const i3s::Vector3& p) override;

  bool isLocal() const { return mLocal; }

private:
  double query(int selector, double x, double y, double z) const;
  double query(int selector, const i3s::Vector3& p) const { return query(selector, p[0], p[1], p[2]); }
  /// Projected units per model unit, measured at \p p while still unknown.
  double unitScaleAt(const i3s::Vector3& p);

  vrd::Callbacks& mCallbacks;
  bool mLocal;
  std::wstring mWkid;
  std::wstring mAuthority;
  double mUnitScale = 0.0;
};

#endif // VRD_CODECS_I3S_I3SCOORDSYS_H
