//===- codecs/fbx/FBXURITests.cpp - Which URIs the FBX factories take -----===//
#include "codecs/fbx/FBXURITests.h"

#include "codecs/fbx/FBXConstants.h"

#include "vrdx/URI.h"

#include <string>

namespace fbx {

bool isEmbeddedDataURI(const std::shared_ptr<vrdx::URI>& uri) {
  return uri != nullptr && uri->isComposite() && uri->getScheme() == L"fbx";
}

bool isFbxURI(const std::shared_ptr<vrdx::URI>& uri) {
  if (uri == nullptr)
    return false;
  std::wstring extension = uri->getExtension();
  // Only A-Z: the extension is compared with an ASCII text, whatever the
  // process locale.
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return extension == fileExtension();
}

} // namespace fbx
