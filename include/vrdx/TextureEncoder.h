//===- vrdx/TextureEncoder.h - Base of texture encoders -------------------===//
#ifndef VRDX_TEXTUREENCODER_H
#define VRDX_TEXTUREENCODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Encoder.h"

namespace vrdx {

/// Base of the encoders that write textures.
class VRD_API TextureEncoder : public Encoder {
public:
  TextureEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : Encoder(id, options, callbacks) {}
  ~TextureEncoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }
};

} // namespace vrdx

#endif // VRDX_TEXTUREENCODER_H
