//===- core/derivation/ImportCounts.cpp - Counted import prefixes in names ===//
#include "core/derivation/ImportCounts.h"

void stripDynamicImportCountsInPlace(std::wstring& name) {
  size_t from = 0;
  for (;;) {
    const size_t dash = name.find(L'-', from);
    if (dash == std::wstring::npos)
      return;
    const size_t dot = name.find(L'.', dash);
    if (dot == std::wstring::npos)
      return;
    name.erase(dash, dot - dash);
    // Text in front of the cut has no '-' left.
    from = dash;
  }
}
