//===- codecs/obj/MTLDecoder.h - Wavefront MTL libraries as materials -----===//
#ifndef VRD_CODECS_OBJ_MTLDECODER_H
#define VRD_CODECS_OBJ_MTLDECODER_H

#include "vrdx/MaterialDecoder.h"

namespace obj {

/// Reads an MTL library into one material per "newmtl", in file order, named
/// one wide character per byte of the name (materialNameFromBytes):
/// colours ("Kd", "Ka", "Ks"), "Ns", opacity ("d", "Tr") and the textures of
/// "map_Kd", "map_Ks", "map_d" and "bump", resolved beside the library. A
/// black diffuse or specular colour under a valid texture of the same kind
/// becomes white. Textures that do not resolve are reported in the warnings;
/// malformed statements throw (std::runtime_error, or std::system_error with
/// the conversion's error code).
class MTLDecoder : public vrdx::MaterialDecoder {
public:
  ~MTLDecoder() override;
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace obj

#endif // VRD_CODECS_OBJ_MTLDECODER_H
