//===- vrdx/TextureDecoder.h - Base of texture decoders -------------------===//
#ifndef VRDX_TEXTUREDECODER_H
#define VRDX_TEXTUREDECODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Decoder.h"

namespace vrdx {

/// Base of the decoders that read textures.
class VRD_API TextureDecoder : public Decoder {
public:
  ~TextureDecoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_TEXTURE; }

protected:
  TextureDecoder() = default;
};

} // namespace vrdx

#endif // VRDX_TEXTUREDECODER_H
