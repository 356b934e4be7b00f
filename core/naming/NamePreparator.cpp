//===- core/naming/NamePreparator.cpp - vrdx::NamePreparator --------------===//
#include "vrdx/NamePreparator.h"

namespace vrdx {

NamePreparator::NamespaceInfo::~NamespaceInfo() = default;

NamePreparator::NamePreparator() = default;

NamePreparator::NamePreparator(const NamePreparator&) = default;

NamePreparator::~NamePreparator() = default;

// The wrappers go through the virtual steps, so a subclass that replaces only
// legalize and uniquify changes all four.

std::wstring NamePreparator::legalized(const std::wstring& name, uint32_t entityKind) const {
  std::wstring result = name;
  legalize(result, entityKind);
  return result;
}

std::wstring NamePreparator::uniquified(const std::wstring& name, uint32_t entityKind,
                                        const NamespaceInfoPtr& nameSpace) const {
  std::wstring result = name;
  uniquify(result, entityKind, nameSpace);
  return result;
}

void NamePreparator::legalizeAndUniquify(std::wstring& name, uint32_t entityKind,
                                         const NamespaceInfoPtr& nameSpace) const {
  legalize(name, entityKind);
  uniquify(name, entityKind, nameSpace);
}

std::wstring NamePreparator::legalizedAndUniquified(const std::wstring& name, uint32_t entityKind,
                                                    const NamespaceInfoPtr& nameSpace) const {
  std::wstring result = name;
  legalize(result, entityKind);
  uniquify(result, entityKind, nameSpace);
  return result;
}

} // namespace vrdx
