//===- core/attributestore/AttribNameUtils.cpp - Attribute name rewrites --===//
#include "core/attributestore/AttribNameUtils.h"

// Cuts a prefix off an attribute name and reports whether that was possible. Both functions test
// before they write, so a refusal leaves the output untouched. "a$b$c" becomes "b$c", whereas
// "a.b.c" becomes "c" below version 1.2.
bool AttribNameUtils::rewriteStylePrefix(const std::wstring& name, std::wstring& rewritten, const util::Version&) {
  const size_t dollar = name.find(L'$');
  if (dollar == std::wstring::npos || dollar + 1 >= name.size())
    return false;
  rewritten = name.substr(dollar + 1);
  return true;
}

bool AttribNameUtils::rewriteImportPrefix(const std::wstring& name, std::wstring& rewritten,
                                          const util::Version& version) {
  if (!(version < util::Version{1, 2}))
    return false;
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot + 1 >= name.size())
    return false;
  rewritten = name.substr(dot + 1);
  return true;
}
