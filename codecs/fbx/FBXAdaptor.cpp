//===- codecs/fbx/FBXAdaptor.cpp - Streams on files embedded in FBX files -===//
#include "codecs/fbx/FBXAdaptor.h"

#include "codecs/fbx/FBXURITests.h"
#include "codecs/fbx/FBXUtils.h"

#include "util/StringConversion.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <sstream>

namespace fbx {

std::istream* FBXAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  if (!isEmbeddedDataURI(uri))
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  // The path comes back decoded, without the "/" put before a drive letter.
  const std::string name = util::toUTF8FromUTF16(uri->getPath());
  std::string bytes = FBXUtils::extractEmbeddedFile(uri->getNestedURI(), name);
  // A relative name is listed under "/" and the name: compared once more
  // as the file stores it.
  if (bytes.empty() && name.size() > 1 && name[0] == '/')
    bytes = FBXUtils::extractEmbeddedFile(uri->getNestedURI(), name.substr(1));
  if (bytes.empty())
    throw vrdx::StatusException(vrd::STATUS_FILE_NOT_FOUND);
  return new std::istringstream(std::move(bytes));
}

void FBXAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

} // namespace fbx
