//===- vrdx/MaterialTransformer.h - Encoder-side material rewrites -----===//
#ifndef VRDX_MATERIALTRANSFORMER_H
#define VRDX_MATERIALTRANSFORMER_H

#include "vrd/Export.h"

#include <memory>

namespace vrd {
class AttributeMap;
} // namespace vrd

namespace vrdx {

class Material;
class MaterialBuilder;

/// Lets an encoder change the material of every mesh it prepares, for
/// instance from options given as initial-shape attributes. The encode
/// preparator calls it once per mesh with the material it composed and an
/// empty builder; every value the transformer sets in the builder is written
/// over that material. Called from the preparator's thread only.
class VRD_API MaterialTransformer {
public:
  virtual ~MaterialTransformer();

  /// \p initialShapeAttributes may be null. Writes the values to change into
  /// \p builder; it must not keep any of the three arguments.
  virtual void transform(const vrd::AttributeMap* initialShapeAttributes, const std::shared_ptr<Material>& material,
                         MaterialBuilder& builder) const = 0;

protected:
  MaterialTransformer() = default;
  MaterialTransformer(const MaterialTransformer&) = default;
  MaterialTransformer& operator=(const MaterialTransformer&) = default;
};

} // namespace vrdx

#endif // VRDX_MATERIALTRANSFORMER_H
