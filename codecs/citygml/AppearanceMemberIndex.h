//===- codecs/citygml/AppearanceMemberIndex.h - Members by what they match ===//
//
// Finding the member of a material by asking every member is quadratic for
// thousands of materials over thousands of meshes. The index answers the
// same member in logarithmic time: texture members by their texture's data,
// material members by the values their match compares. A material with a
// NaN among those values matches no member and is never indexed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_APPEARANCEMEMBERINDEX_H
#define VRD_CODECS_CITYGML_APPEARANCEMEMBERINDEX_H

#include "vrdx/Material.h"
#include "vrdx/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace gml {

class AppearanceMemberNode;

class AppearanceMemberIndex {
public:
  /// The first member recorded for \p material (its first valid diffuse
  /// texture, else its compared values), or null.
  std::shared_ptr<AppearanceMemberNode> find(const std::shared_ptr<vrdx::Material>& material) const;
  /// Records \p member for \p material unless one is recorded already.
  void insert(const std::shared_ptr<vrdx::Material>& material, const std::shared_ptr<AppearanceMemberNode>& member);

private:
  struct TextureOrder {
    bool operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const {
      return *a < *b;
    }
  };
  using Values = std::tuple<std::wstring, std::vector<double>, std::vector<double>, std::vector<double>, float, float,
                            float>;

  /// False when a compared value is NaN.
  static bool valuesOf(const std::shared_ptr<vrdx::Material>& material, Values& values);

  std::map<std::shared_ptr<vrdx::Texture>, std::shared_ptr<AppearanceMemberNode>, TextureOrder> mTextures;
  std::map<Values, std::shared_ptr<AppearanceMemberNode>> mMaterials;
};

} // namespace gml

#endif // VRD_CODECS_CITYGML_APPEARANCEMEMBERINDEX_H
