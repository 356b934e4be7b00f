//===- vrdx/InitialShape.h - Extension view of an initial shape -----------===//
#ifndef VRDX_INITIALSHAPE_H
#define VRDX_INITIALSHAPE_H

#include "vrd/Export.h"
#include "vrd/InitialShape.h"

#include <memory>
#include <string>

namespace vrdx {

class Geometry;
class ResolveMap;

/// An initial shape as the core and the plug-ins see it: with its geometry
/// and the warnings gathered while it was built.
class VRD_API InitialShape : public vrd::InitialShape {
public:
  virtual std::shared_ptr<Geometry> getGeometry() const = 0;
  virtual const std::wstring& getGeometryWarnings() const = 0;
  /// The same resolve map as getResolveMap(), as the extension view.
  virtual const ResolveMap* getExtResolveMap() const = 0;

protected:
  InitialShape() = default;
  InitialShape(const InitialShape&) : vrd::InitialShape() {}
  InitialShape& operator=(const InitialShape&) { return *this; }
  ~InitialShape() override;
};

} // namespace vrdx

#endif // VRDX_INITIALSHAPE_H
