//===- core/hostobjects/DecoderInfo.cpp - vrd::DecoderInfo ----------------===//
#include "vrd/DecoderInfo.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
DecoderInfo::~DecoderInfo() = default;

} // namespace vrd
