//===- vrdx/GeometryDecoder.h - Base of geometry decoders -----------------===//
#ifndef VRDX_GEOMETRYDECODER_H
#define VRDX_GEOMETRYDECODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Decoder.h"

namespace vrdx {

/// Base of the decoders that read geometry.
class VRD_API GeometryDecoder : public Decoder {
public:
  ~GeometryDecoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

protected:
  GeometryDecoder() = default;
};

} // namespace vrdx

#endif // VRDX_GEOMETRYDECODER_H
