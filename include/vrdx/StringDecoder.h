//===- vrdx/StringDecoder.h - Base of text decoders -----------------------===//
#ifndef VRDX_STRINGDECODER_H
#define VRDX_STRINGDECODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Decoder.h"

namespace vrdx {

/// Base of the decoders that read text.
class VRD_API StringDecoder : public Decoder {
public:
  ~StringDecoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_STRING; }

protected:
  StringDecoder() = default;
};

} // namespace vrdx

#endif // VRDX_STRINGDECODER_H
