//===- vrd/InitialShape.h - The host's input to generation ----------------===//
#ifndef VRD_INITIALSHAPE_H
#define VRD_INITIALSHAPE_H

#include "vrd/Export.h"
#include "vrd/Object.h"

#include <cstdint>

namespace vrd {

class AttributeMap;
class ResolveMap;

/// A footprint geometry with the rule file, start rule, seed, name,
/// attributes and resolve map to generate it with. Made by an
/// InitialShapeBuilder; released with destroy(). The texts answered stay valid
/// while the shape lives.
class VRD_API InitialShape : public Object {
public:
  virtual const wchar_t* getRuleFile() const = 0;
  virtual const wchar_t* getStartRule() const = 0;
  virtual const wchar_t* getName() const = 0;
  virtual int32_t getRandomSeed() const = 0;
  /// The shape's rule attributes; not owned by the caller.
  virtual const AttributeMap* getAttributeMap() const = 0;
  /// The resolve map given to the builder (not owned by the shape), or null.
  virtual const ResolveMap* getResolveMap() const = 0;
  /// A key that names the shape's content.
  virtual const wchar_t* getKey() const = 0;

protected:
  InitialShape() = default;
  InitialShape(const InitialShape&) : Object() {}
  InitialShape& operator=(const InitialShape&) { return *this; }
  ~InitialShape() override;
};

} // namespace vrd

#endif // VRD_INITIALSHAPE_H
