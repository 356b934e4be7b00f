//===- vrd/EncoderInfo.h - Description of an encoder ----------------------===//
#ifndef VRD_ENCODERINFO_H
#define VRD_ENCODERINFO_H

#include "vrd/Export.h"
#include "vrd/Object.h"

namespace vrd {

/// The description of an installed encoder: its id, name, options and annotations. Made by the runtime; released with
/// destroy().
class VRD_API EncoderInfo : public Object {
protected:
  EncoderInfo() = default;
  EncoderInfo(const EncoderInfo&) : Object() {}
  EncoderInfo& operator=(const EncoderInfo&) { return *this; }
  ~EncoderInfo() override;
};

} // namespace vrd

#endif // VRD_ENCODERINFO_H
