//===- codecs/materialfile/SRLMatDecoder.h - Material files read as materials ===//
#ifndef VRD_CODECS_MATERIALFILE_SRLMATDECODER_H
#define VRD_CODECS_MATERIALFILE_SRLMATDECODER_H

#include "vrdx/MaterialDecoder.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class MaterialBuilder;
class Texture;
} // namespace vrdx

namespace materialfile {

/// Turns a ".srlmat" file into one material. The file is read as a table
/// (the data backend asks the CSV decoder for the same key), whose cells are
/// paired as attribute name and value in reading order. A bad record never
/// fails the decode: it is skipped with a warning line.
class SRLMatDecoder : public vrdx::MaterialDecoder {
public:
  SRLMatDecoder();
  ~SRLMatDecoder() override;

  /// Clears \p results and pushes one material. \p stream is not read: the
  /// table comes from the data backend. What resolving the table throws
  /// leaves the call.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;

  /// Sets the texture item that the map name \p attributeName stands for:
  /// the default texture with an empty key for an empty \p value, else the
  /// texture \p value names relative to the material file at \p fileKey.
  /// Throws std::runtime_error for a reference that does not stay relative
  /// to the file (a scheme, an absolute path or one that climbs above the
  /// root of the file's key space), std::invalid_argument for an unknown map
  /// name, and what resolving the texture throws.
  static void resolveTexture(vrd::Cache* cache, vrdx::MaterialBuilder& builder, const std::wstring& fileKey,
                             const std::wstring& value, const vrdx::ResolveMap* resolveMap,
                             const std::wstring& attributeName, const std::shared_ptr<vrdx::Texture>& defaultTexture,
                             std::wstring& warnings);
};

} // namespace materialfile

#endif // VRD_CODECS_MATERIALFILE_SRLMATDECODER_H
