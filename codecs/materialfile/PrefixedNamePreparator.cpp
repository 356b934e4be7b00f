//===- codecs/materialfile/PrefixedNamePreparator.cpp - Names inside a folder ===//
#include "codecs/materialfile/PrefixedNamePreparator.h"

namespace materialfile {

// Leaves all naming to the inner preparator and adds only the fixed prefix, as the last step of
// uniquify(); legalize() still gives a bare name.
PrefixedNamePreparator::PrefixedNamePreparator(const std::wstring& prefix) : mPrefix(prefix), mInner(L"_", L"_") {}

PrefixedNamePreparator::~PrefixedNamePreparator() = default;

vrdx::NamePreparator::NamespaceInfoPtr PrefixedNamePreparator::newNamespace() const {
  return mInner.newNamespace();
}

void PrefixedNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  mInner.legalize(name, entityKind);
}

void PrefixedNamePreparator::uniquify(std::wstring& name, uint32_t entityKind,
                                      const NamespaceInfoPtr& nameSpace) const {
  mInner.uniquify(name, entityKind, nameSpace);
  // With the prefix "tex/", "wood" becomes "tex/wood". A second call on the same string would add
  // the prefix again.
  name = mPrefix + name;
}

} // namespace materialfile
