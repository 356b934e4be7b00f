//===- core/rules/ComponentName.cpp - Names of component selectors --------===//
#include "core/rules/ComponentName.h"

#include "core/rules/EnumRegistry.h"

#include <algorithm>

std::wstring getComponentName(int32_t selector) {
  if (selector == -1)
    return std::wstring();
  // A copy, because nameOf answers a reference to the registry's own key, which the replacement
  // below must not touch.
  std::wstring name = EnumRegistry::instance().nameOf(L"Comp", selector);
  std::replace(name.begin(), name.end(), L'$', L'.');
  return name;
}
