//===- codecs/vob/VOBExportMutex.cpp - One export at a time ---------------===//
#include "codecs/vob/VOBExportMutex.h"

namespace vob {

std::mutex& vobExportMutex() {
  static std::mutex mutex;
  return mutex;
}

} // namespace vob
