//===- codecs/registration/ExtensionProbe.cpp - canHandleURI by extension -===//
#include "codecs/registration/ExtensionProbe.h"

#include "vrdx/URI.h"

#include <string>

namespace codecs {

bool hasLowerCasedExtension(const std::shared_ptr<vrdx::URI>& uri, std::initializer_list<const wchar_t*> extensions) {
  if (uri == nullptr)
    return false;
  std::wstring extension = uri->getExtension();
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  for (const wchar_t* candidate : extensions)
    if (extension == candidate)
      return true;
  return false;
}

} // namespace codecs
