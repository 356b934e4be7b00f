//===- codecs/usd/USDPrototypeWriter.h - Prototype meshes and their bindings ===//
//
// A prototype is an Xform of kind "component" with one child "mesh": every
// mesh of the instance's geometry merged into one, with face-varying
// normals, one texture-coordinate primvar per UV slot that has data, its
// extent and its materials bound whole or per face subset. It is written
// once per run; later instances only refer to it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDPROTOTYPEWRITER_H
#define VRD_CODECS_USD_USDPROTOTYPEWRITER_H

#include "codecs/usd/USDMaterialKey.h"
#include "codecs/usd/usdio/Stage.h"

#include "vrdx/EncodePreparator.h"

#include <map>
#include <memory>
#include <vector>

namespace vrdx {
class Material;
class Mesh;
} // namespace vrdx

namespace usd {

class USDEncoderState;

/// What writing a prototype mesh gives the material and binding steps.
struct PrototypeMesh {
  UVFlags flags{};
  /// Face indices by material value; equal materials share one entry.
  std::map<std::shared_ptr<vrdx::Material>, std::vector<int32_t>, MaterialValueOrder> facesByMaterial;
  usdio::Prim prototype;
  usdio::Prim mesh;
};

/// The prototype of \p instance at \p path in \p stage unless a prim is
/// there already: the mesh, its materials, their bindings.
void writePrototypeIfMissing(USDEncoderState& state, usdio::Stage& stage, const usdio::Path& path,
                             const vrdx::EncodePreparator::FinalizedInstance& instance);
/// The same below the Xform \p prototype just defined.
void writePrototype(USDEncoderState& state, usdio::Stage& stage, const usdio::Prim& prototype,
                    const vrdx::EncodePreparator::FinalizedInstance& instance);

/// The subdivision scheme "none", the points, face vertex indices and
/// counts of \p mesh; a topology the check refuses is logged at error level
/// ("ValidateTopology failed: <reason>") and written all the same.
void writeMeshTopology(const usdio::Prim& mesh, std::vector<float> points, std::vector<int32_t> counts,
                       std::vector<int32_t> indices);

/// The merged mesh of \p meshes as the child "mesh" of \p prototype, which
/// becomes a "component".
PrototypeMesh writePrototypeMesh(const usdio::Prim& prototype, const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const std::vector<std::shared_ptr<vrdx::Material>>& materials);
/// The same at \p path in \p stage, defining the Xform there.
PrototypeMesh writePrototypeMesh(usdio::Stage& stage, const usdio::Path& path,
                                 const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const std::vector<std::shared_ptr<vrdx::Material>>& materials);

/// The materials the cache holds for \p mesh's faces, bound to the whole
/// mesh or per face subset; \p stage is the prototype's.
void bindMaterials(USDEncoderState& state, const usdio::Stage& stage, const PrototypeMesh& mesh);

} // namespace usd

#endif // VRD_CODECS_USD_USDPROTOTYPEWRITER_H
