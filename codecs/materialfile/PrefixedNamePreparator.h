//===- codecs/materialfile/PrefixedNamePreparator.h - Names inside a folder ===//
#ifndef VRD_CODECS_MATERIALFILE_PREFIXEDNAMEPREPARATOR_H
#define VRD_CODECS_MATERIALFILE_PREFIXEDNAMEPREPARATOR_H

#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <string>

namespace materialfile {

/// Places the names it makes unique inside a folder: the core's preparator
/// (delimiters "_" and "_") legalizes the name and makes it unique in the
/// namespace, then the prefix is put in front. Uniqueness is decided on the
/// bare name, so one namespace per prefix keeps names apart.
class PrefixedNamePreparator : public vrdx::NamePreparator {
public:
  /// \p prefix is put in front as given (usually a folder ending in "/").
  explicit PrefixedNamePreparator(const std::wstring& prefix);
  ~PrefixedNamePreparator() override;

  NamespaceInfoPtr newNamespace() const override;
  void legalize(std::wstring& name, uint32_t entityKind) const override;
  /// Throws what the core's preparator throws for a foreign namespace.
  void uniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const override;

private:
  std::wstring mPrefix;
  vrdx::DefaultNamePreparator mInner;
};

} // namespace materialfile

#endif // VRD_CODECS_MATERIALFILE_PREFIXEDNAMEPREPARATOR_H
