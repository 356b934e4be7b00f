//===- codecs/obj/OBJDecoder.h - Wavefront OBJ files as geometry ----------===//
#ifndef VRD_CODECS_OBJ_OBJDECODER_H
#define VRD_CODECS_OBJ_OBJDECODER_H

#include "vrdx/GeometryDecoder.h"

namespace obj {

/// Reads an OBJ file into one geometry with one mesh per group ("g"): each
/// mesh holds the positions, uvs and normals its faces use, numbered in
/// order of first use, and one material per "usemtl" name from the file's
/// material library ("mtllib", the last one wins), else the default
/// material. Uv and normal references outside what the file defined so far
/// are dropped with one warning each; bad numbers and position references
/// throw (std::runtime_error, or std::system_error with the conversion's
/// error code). Meshes the mesh builder refuses (a file without faces, a
/// face without corners) throw its std::range_error or
/// std::invalid_argument "VRDX mesh violation: ...". A group left without
/// faces is dropped when other groups have faces.
class OBJDecoder : public vrdx::GeometryDecoder {
public:
  ~OBJDecoder() override;
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace obj

#endif // VRD_CODECS_OBJ_OBJDECODER_H
