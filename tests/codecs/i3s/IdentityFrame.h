//===- tests/codecs/i3s/IdentityFrame.h - A scene frame equal to the model's
#ifndef VRD_TESTS_CODECS_I3S_IDENTITYFRAME_H
#define VRD_TESTS_CODECS_I3S_IDENTITYFRAME_H

#include "codecs/i3s/I3SCoordSys.h"

namespace vrdtest {

/// Positions, lengths and normals unchanged; tests override the position
/// map where they need to see it applied.
class IdentityFrame : public i3s::CoordinateSystem {
public:
  i3s::Vector3 toScenePosition(const i3s::Vector3& p) override { return p; }
  double toSceneLength(const i3s::Vector3&, double v) override { return v; }
  i3s::Vector3 toSceneNormal(const i3s::Vector3& n, const i3s::Vector3&, const std::array<double, 2>&) override {
    return n;
  }
  std::wstring getWkid() const override { return L"32631"; }
  std::wstring getAuthority() const override { return L"EPSG"; }
  std::string getLinearUnit() override { return "meter"; }
  std::string getNormalReferenceFrame() const override { return "east-north-up"; }
  i3s::Quaternion getOrientation(const i3s::Vector3&) override { return {0, 0, 0, 1}; }
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_IDENTITYFRAME_H
