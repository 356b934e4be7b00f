//===- core/vrdx/DecoderFactory.cpp - vrdx::DecoderFactory ----------------===//
#include "vrdx/DecoderFactory.h"

#include "vrdx/URI.h"

#include <stdexcept>

namespace vrdx {

DecoderFactory::DecoderFactory(vrd::ContentType contentType, const std::wstring& id, const std::wstring& name,
                               const std::wstring& description, const FileExtensions& extensions, const char* icon,
                               EmbeddedResources embedded)
    : mContentType(contentType), mID(id), mName(name), mDescription(description), mExtensions(extensions.toString()),
      mEmbeddedResources(embedded == ER_EMBEDDED) {
  if (mExtensions.empty() || mExtensions[0] != L'.')
    throw std::invalid_argument("known extensions must start with the extension separator '.'");
  if (icon != nullptr)
    mIcon = icon;
}

// Key function: the one vtable and type_info live in the core.
DecoderFactory::~DecoderFactory() = default;

bool DecoderFactory::canHandleURI(std::shared_ptr<URI> uri) const {
  if (!uri)
    return false;
  std::wstring wanted = uri->getExtension();
  for (wchar_t& c : wanted) {
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  wanted.push_back(L';');
  return mExtensions.find(wanted) != std::wstring::npos;
}

} // namespace vrdx
