//===- vrdx/TableDecoder.h - Base of table decoders -----------------------===//
#ifndef VRDX_TABLEDECODER_H
#define VRDX_TABLEDECODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Decoder.h"

namespace vrdx {

/// Base of the decoders that read tables.
class VRD_API TableDecoder : public Decoder {
public:
  ~TableDecoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_TABLE; }

protected:
  TableDecoder() = default;
};

} // namespace vrdx

#endif // VRDX_TABLEDECODER_H
