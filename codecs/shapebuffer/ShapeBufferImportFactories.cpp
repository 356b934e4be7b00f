//===- codecs/shapebuffer/ShapeBufferImportFactories.cpp - Factories of the shape-buffer readers ===//
#include "codecs/shapebuffer/ShapeBufferImportFactories.h"

#include "vrdx/URI.h"

namespace shapebuffer {

namespace {

std::wstring lowerASCII(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

} // namespace

bool ShapeBufferResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  if (uri == nullptr)
    return false;
  const std::wstring extension = lowerASCII(uri->getExtension());
  return extension == L".shapebuffer" || extension == L".multipatch";
}

bool ShapeBufferAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return uri != nullptr && uri->isComposite() && uri->getScheme() == L"shp";
}

} // namespace shapebuffer
