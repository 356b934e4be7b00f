//===- codecs/fbx/FBXAdaptor.cpp - Streams on files embedded in FBX files -===//
#include "codecs/fbx/FBXAdaptor.h"

#include "util/RuntimeErrorST.h"

#include <istream>

namespace fbx {

std::istream* FBXAdaptor::createStream(const std::shared_ptr<vrdx::URI>& /*uri*/) const {
  throw util::RuntimeErrorST("not implemented: FBXAdaptor::createStream");
}

void FBXAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

} // namespace fbx
