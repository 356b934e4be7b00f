//===- vrd/DecoderInfo.h - Description of a decoder -----------------------===//
#ifndef VRD_DECODERINFO_H
#define VRD_DECODERINFO_H

#include "vrd/Export.h"
#include "vrd/Object.h"

namespace vrd {

/// The description of an installed decoder: its id, name and file extensions. Made by the runtime; released with
/// destroy().
class VRD_API DecoderInfo : public Object {
protected:
  DecoderInfo() = default;
  DecoderInfo(const DecoderInfo&) : Object() {}
  DecoderInfo& operator=(const DecoderInfo&) { return *this; }
  ~DecoderInfo() override;
};

} // namespace vrd

#endif // VRD_DECODERINFO_H
