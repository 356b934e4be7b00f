//===- vrdx/GeometryEncoder.h - Base of geometry encoders -----------------===//
#ifndef VRDX_GEOMETRYENCODER_H
#define VRDX_GEOMETRYENCODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Encoder.h"

namespace vrdx {

/// Base of the encoders that write geometry.
class VRD_API GeometryEncoder : public Encoder {
public:
  GeometryEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : Encoder(id, options, callbacks) {}
  ~GeometryEncoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
};

} // namespace vrdx

#endif // VRDX_GEOMETRYENCODER_H
