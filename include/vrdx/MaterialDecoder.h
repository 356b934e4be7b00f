//===- vrdx/MaterialDecoder.h - Base of material decoders -----------------===//
#ifndef VRDX_MATERIALDECODER_H
#define VRDX_MATERIALDECODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Decoder.h"

namespace vrdx {

/// Base of the decoders that read materials.
class VRD_API MaterialDecoder : public Decoder {
public:
  ~MaterialDecoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_MATERIAL; }

protected:
  MaterialDecoder() = default;
};

} // namespace vrdx

#endif // VRDX_MATERIALDECODER_H
