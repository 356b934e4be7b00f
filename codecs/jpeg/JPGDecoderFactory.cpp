//===- codecs/jpeg/JPGDecoderFactory.cpp - The JPEG decoder's factory -----===//
#include "codecs/jpeg/JPGDecoderFactory.h"

#include "util/StringConversion.h"
#include "vrdx/URI.h"

namespace jpeg {

// Accepts what the base class accepts, and otherwise a non-null URI whose "mimetype" fragment is
// exactly "image/jpeg", case included.
bool JPGDecoderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  if (vrdx::DecoderFactory::canHandleURI(uri))
    return true;
  return uri != nullptr && util::toUTF8FromUTF16(uri->getFragmentValue(L"mimetype")) == "image/jpeg";
}

} // namespace jpeg
