//===- codecs/i3s/NotImplemented.cpp - Parts of the encoder still missing -===//
#include "codecs/i3s/NotImplemented.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <string>

namespace i3s {

void throwNotImplemented(const char* operation) {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, std::string("not implemented: ") + operation);
}

} // namespace i3s
