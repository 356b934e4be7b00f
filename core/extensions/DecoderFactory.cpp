//===- core/extensions/DecoderFactory.cpp - vrdx::DecoderFactory ----------===//
#include "vrdx/DecoderFactory.h"

#include "core/extensions/DecoderInfoImpl.h"
#include "core/extensions/EmbeddedExtensions.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/URI.h"

#include <stdexcept>

namespace vrdx {

// The merit that decoder descriptions report (factories answer their own).
static constexpr double DECODER_DESCRIPTION_MERIT = 1000.0;

static vrd::DecoderInfoImpl* newDecoderDescription(vrd::ContentType contentType, const std::wstring& id,
                                                   const std::wstring& name, const std::wstring& description,
                                                   const FileExtensions& extensions, const char* icon,
                                                   DecoderFactory::EmbeddedResources embeddedResources) {
  const std::wstring& joined = extensions.toString();
  if (joined.empty() || joined[0] != L'.')
    throw std::invalid_argument("known extensions must start with the extension separator '.'");
  return new vrd::DecoderInfoImpl(contentType, id, name, description, joined, DECODER_DESCRIPTION_MERIT, icon,
                                  embeddedResources == DecoderFactory::ER_EMBEDDED);
}

DecoderFactory::DecoderFactory(vrd::ContentType contentType, const std::wstring& id, const std::wstring& name,
                               const std::wstring& description, const FileExtensions& extensions, const char* icon,
                               EmbeddedResources embeddedResources)
    : mInfo(newDecoderDescription(contentType, id, name, description, extensions, icon, embeddedResources)) {}

// Key function: the one vtable and type_info live in the core.
DecoderFactory::~DecoderFactory() {
  mInfo->destroy();
}

bool DecoderFactory::canHandleURI(std::shared_ptr<URI> uri) const {
  if (!uri)
    return false;
  const std::wstring wanted = toLowerASCII(uri->getExtension()) + L";";
  return std::wstring_view(mInfo->getExtensions()).find(wanted) != std::wstring_view::npos;
}

vrd::DecoderInfo* DecoderFactory::createDecoderInfo() const {
  return static_cast<const vrd::DecoderInfoImpl*>(mInfo)->clone();
}

} // namespace vrdx
