//===- core/hostobjects/EncoderInfo.cpp - vrd::EncoderInfo ----------------===//
#include "vrd/EncoderInfo.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
EncoderInfo::~EncoderInfo() = default;

} // namespace vrd
