//===- codecs/gltf/gltfio/RawJson.h - A JSON value kept as read ------------===//
//
// "extensions" and "extras" objects travel through the document untouched:
// the model does not know their contents, the code that does (the material
// extensions of the decoder, KHR_texture_transform of the encoder) includes
// nlohmann's full header and reads or builds the value itself.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_RAWJSON_H
#define VRD_CODECS_GLTF_GLTFIO_RAWJSON_H

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace gltfio {

/// An immutable JSON value or nothing. Copies share the value.
class RawJson {
public:
  RawJson() = default;
  explicit RawJson(nlohmann::json value);

  bool empty() const { return mValue == nullptr; }
  /// The value, or null when empty.
  const nlohmann::json* get() const { return mValue.get(); }

private:
  std::shared_ptr<const nlohmann::json> mValue;
};

} // namespace gltfio

#endif // VRD_CODECS_GLTF_GLTFIO_RAWJSON_H
