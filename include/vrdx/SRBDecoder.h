//===- vrdx/SRBDecoder.h - Base of compiled rule files decoders -----------===//
#ifndef VRDX_SRBDECODER_H
#define VRDX_SRBDECODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Decoder.h"

namespace vrdx {

/// Base of the decoders that read compiled rule files.
class VRD_API SRBDecoder : public Decoder {
public:
  ~SRBDecoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_SRB; }

protected:
  SRBDecoder() = default;
};

} // namespace vrdx

#endif // VRDX_SRBDECODER_H
