//===- core/extensions/EmbeddedExtensions.cpp - Decoders embedding files --===//
#include "core/extensions/EmbeddedExtensions.h"

#include "util/text/Tokenize.h"
#include "vrd/DecoderInfo.h"

namespace vrdx {

std::wstring toLowerASCII(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

void addEmbeddedResourceExtensions(const vrd::DecoderInfo& info, std::set<std::wstring>& extensions) {
  if (!info.canHandleEmbeddedResources())
    return;
  for (const std::wstring& token : util::tokenize(info.getExtensions(), L";", false)) {
    if (!token.empty())
      extensions.insert(toLowerASCII(token));
  }
}

} // namespace vrdx
