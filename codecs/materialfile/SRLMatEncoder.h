//===- codecs/materialfile/SRLMatEncoder.h - Materials written as material files ===//
#ifndef VRD_CODECS_MATERIALFILE_SRLMATENCODER_H
#define VRD_CODECS_MATERIALFILE_SRLMATENCODER_H

#include "vrdx/MaterialEncoder.h"
#include "vrdx/NamePreparator.h"

#include <memory>
#include <set>
#include <string>

namespace vrd {
class SimpleOutputCallbacks;
}

namespace vrdx {
class Geometry;
class Material;
class Shape;
} // namespace vrdx

namespace materialfile {

/// Writes one ".srlmat" file per distinct material of the generated leaves,
/// each in a folder of its own (<baseName>/<name>/<name>.srlmat) with the
/// textures it uses beside it. Materials are collected over all initial
/// shapes of a generate call and written when it finishes.
class SRLMatEncoder : public vrdx::MaterialEncoder {
public:
  /// Orders materials by value, so that equal materials are kept once.
  struct MaterialOrder {
    bool operator()(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const;
  };
  using MaterialSet = std::set<std::shared_ptr<vrdx::Material>, MaterialOrder>;

  SRLMatEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~SRLMatEncoder() override;

  void init(vrdx::GenerateContext& /*context*/) override {}
  using vrdx::Encoder::encode;
  /// Collects the material of every leaf of the initial shape.
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  /// Writes every collected material; see writeMaterials.
  void finish(vrdx::GenerateContext& context) override;

  /// Adds the material \p leaf is drawn with (leafMaterial); a leaf without
  /// material adds nothing.
  void collect(const vrdx::Shape& leaf);
  /// The material a leaf is drawn with: its own material \p own over the
  /// first material of the first mesh of \p geometry, or \p own alone when
  /// there is no geometry, no mesh or that mesh has no material.
  static std::shared_ptr<vrdx::Material> leafMaterial(const std::shared_ptr<vrdx::Material>& own,
                                                      const std::shared_ptr<vrdx::Geometry>& geometry);
  /// Adds \p material unless an equal one is collected already.
  void collect(const std::shared_ptr<vrdx::Material>& material);
  const MaterialSet& getMaterials() const { return mMaterials; }

  /// Writes every collected material in set order under the option
  /// "baseName". Throws vrdx::StatusException 27 when \p callbacks are no
  /// vrd::SimpleOutputCallbacks, and what writeMaterialFile throws.
  void writeMaterials(vrd::Callbacks* callbacks) const;

  /// Writes the file of one material and its textures and answers its name:
  /// the material's name, legal and unique in \p nameSpace, names the
  /// folder under \p baseName and the file. An open failure is logged and
  /// thrown as vrdx::StatusException 8; a texture written outside the
  /// folder throws vrdx::StatusException 1 "unexpected prefix"; texture
  /// export errors pass on.
  static std::wstring writeMaterialFile(const std::wstring& encoderId, vrd::SimpleOutputCallbacks& callbacks,
                                        const vrdx::NamePreparator& namePreparator,
                                        const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace,
                                        const std::wstring& baseName, const vrdx::Material& material);

private:
  MaterialSet mMaterials;
};

} // namespace materialfile

#endif // VRD_CODECS_MATERIALFILE_SRLMATENCODER_H
