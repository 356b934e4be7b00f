//===- vrdx/MaterialEncoder.h - Base of material encoders -----------------===//
#ifndef VRDX_MATERIALENCODER_H
#define VRDX_MATERIALENCODER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Encoder.h"

namespace vrdx {

/// Base of the encoders that write materials.
class VRD_API MaterialEncoder : public Encoder {
public:
  MaterialEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
      : Encoder(id, options, callbacks) {}
  ~MaterialEncoder() override;
  vrd::ContentType getContentType() const override { return vrd::CT_MATERIAL; }
};

} // namespace vrdx

#endif // VRDX_MATERIALENCODER_H
