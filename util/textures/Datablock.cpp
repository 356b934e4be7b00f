//===- util/textures/Datablock.cpp - Byte blocks --------------------------===//
#include "util/Datablock.h"

namespace util {

// Key functions: the one type_info of each lives in the core.
Datablock::~Datablock() = default;

UInt8ArrayDatablock::~UInt8ArrayDatablock() {
  delete[] mData;
}

} // namespace util
