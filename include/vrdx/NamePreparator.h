//===- vrdx/NamePreparator.h - Legal, unique names for encoders -----------===//
#ifndef VRDX_NAMEPREPARATOR_H
#define VRDX_NAMEPREPARATOR_H

#include "vrd/Export.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vrdx {

/// Makes names of meshes, materials, files and other entities legal for an
/// output format and unique within a namespace. A namespace records the names
/// of one scope (all meshes of one file, all textures of one export); the
/// preparator makes it and the caller keeps it as long as the scope lasts.
/// Entity kinds are the caller's: 0 materials, 1 meshes and 5 file names are
/// the system's own. A namespace is used by one thread at a time.
class VRD_API NamePreparator {
public:
  /// The names given in one scope.
  class VRD_API NamespaceInfo {
  public:
    virtual ~NamespaceInfo();
    /// Forgets every name.
    virtual void clear() = 0;
    /// Tells namespaces of different preparator families apart; the core's
    /// own namespaces answer 0.
    virtual int32_t getKind() const = 0;
  };
  using NamespaceInfoPtr = std::shared_ptr<NamespaceInfo>;

  NamePreparator();
  NamePreparator(const NamePreparator& other);
  virtual ~NamePreparator();

  /// A new, empty namespace of this preparator.
  virtual NamespaceInfoPtr newNamespace() const = 0;
  /// Makes \p name legal for \p entityKind, in place. Never fails.
  virtual void legalize(std::wstring& name, uint32_t entityKind) const = 0;
  /// A legalized copy of \p name (through legalize).
  virtual std::wstring legalized(const std::wstring& name, uint32_t entityKind) const;
  /// Makes \p name unique in \p nameSpace, in place, and records it there.
  virtual void uniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const = 0;
  /// A uniquified copy of \p name (through uniquify), recorded in \p nameSpace.
  virtual std::wstring uniquified(const std::wstring& name, uint32_t entityKind,
                                  const NamespaceInfoPtr& nameSpace) const;

  /// legalize, then uniquify, in place.
  void legalizeAndUniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const;
  /// A copy after legalize and uniquify.
  std::wstring legalizedAndUniquified(const std::wstring& name, uint32_t entityKind,
                                      const NamespaceInfoPtr& nameSpace) const;
};

} // namespace vrdx

#endif // VRDX_NAMEPREPARATOR_H
