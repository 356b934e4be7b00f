//===- codecs/citygml/AppearanceMembers.h - Surface data of a document ----===//
//
// One appearance member per distinct material: an X3D material for a
// material without a usable diffuse texture, a parameterized texture with
// per-polygon texture coordinates otherwise. The tree builder adds the
// polygons that use the material; the document writes every member once.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_APPEARANCEMEMBERS_H
#define VRD_CODECS_CITYGML_APPEARANCEMEMBERS_H

#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gml {

class XmlWriter;

class AppearanceMemberNode {
public:
  explicit AppearanceMemberNode(std::wstring materialName) : mMaterialName(std::move(materialName)) {}

  /// Whether this member stands for \p material.
  virtual bool matches(const std::shared_ptr<vrdx::Material>& material) const = 0;
  /// Records one polygon that uses the material.
  virtual void addTarget(std::wstring_view targetId, std::wstring_view ringId, const vrdx::Mesh& mesh,
                         uint32_t faceIndex) = 0;
  virtual void write(XmlWriter& writer) const = 0;

  std::wstring mMaterialName;

protected:
  ~AppearanceMemberNode() = default;
};

/// app:X3DMaterial: colours, ambient intensity, shininess, transparency and
/// the ids of its polygons.
class BasicMaterialAppearanceMemberNode final : public AppearanceMemberNode {
public:
  /// Throws std::invalid_argument for a null material.
  explicit BasicMaterialAppearanceMemberNode(const std::shared_ptr<vrdx::Material>& material);

  /// Compares the values as written: the scalars rounded to float, so that
  /// materials writing one member's text share it. A NaN matches nothing.
  bool matches(const std::shared_ptr<vrdx::Material>& material) const override;
  /// Inserts the target id; the rest is not used.
  void addTarget(std::wstring_view targetId, std::wstring_view ringId, const vrdx::Mesh& mesh,
                 uint32_t faceIndex) override;
  void write(XmlWriter& writer) const override;

  std::vector<double> mDiffuseColor;
  std::vector<double> mEmissiveColor;
  std::vector<double> mSpecularColor;
  float mShininess;
  float mTransparency;
  float mAmbientIntensity;
  std::set<std::wstring> mTargets;
};

struct TexCoordList {
  std::wstring ringId;
  std::wstring targetId;
  std::vector<double> coordinates; // u, v per corner
};

/// app:ParameterizedTexture: the image reference and per polygon its ring's
/// texture coordinates.
class TextureAppearanceMemberNode final : public AppearanceMemberNode {
public:
  TextureAppearanceMemberNode(std::wstring materialName, std::shared_ptr<vrdx::Texture> texture,
                              std::wstring imageURI);

  /// Whether the material's first valid diffuse texture is equal content
  /// (the same texture data) to mTexture.
  bool matches(const std::shared_ptr<vrdx::Material>& material) const override;
  /// Appends the face's uv pairs of set 0, as stored. Throws the mesh's
  /// std::range_error "illegal uvset" when it has no set 0.
  void addTarget(std::wstring_view targetId, std::wstring_view ringId, const vrdx::Mesh& mesh,
                 uint32_t faceIndex) override;
  void write(XmlWriter& writer) const override;

  std::shared_ptr<vrdx::Texture> mTexture;
  std::wstring mImageURI;
  std::vector<TexCoordList> mTexCoordLists;
};

/// The ratio of ambient to diffuse luminance, rounded to float and clamped
/// to [0, 1]; 0 for a short or dark ambient colour.
float ambientIntensityOf(const vrdx::Material& material);

/// The first diffuse texture that is valid, or null.
std::shared_ptr<vrdx::Texture> firstValidDiffuseTexture(const vrdx::Material& material);

/// False for a null material; otherwise whether it has a valid diffuse
/// texture.
bool hasUsableDiffuseTexture(const std::shared_ptr<vrdx::Material>& material);

} // namespace gml

#endif // VRD_CODECS_CITYGML_APPEARANCEMEMBERS_H
