//===- codecs/collada/ColladaNames.h - COLLADA names, ids and first run ---===//
#ifndef VRD_CODECS_COLLADA_COLLADANAMES_H
#define VRD_CODECS_COLLADA_COLLADANAMES_H

#include "vrdx/DefaultNamePreparator.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace collada {

/// The default preparator, whose own namespaces (kind 1, made by
/// newColladaNamespace) keep names to letters, digits and "_" and count
/// clashes without a delimiter: Box, Box1, Box2.
class ColladaNamePreparator : public vrdx::DefaultNamePreparator {
public:
  /// The names of one COLLADA scope with their counters.
  class NamespaceInfo : public vrdx::NamePreparator::NamespaceInfo {
  public:
    ~NamespaceInfo() override;
    void clear() override { mNames.clear(); }
    int32_t getKind() const override { return 1; }

  private:
    friend class ColladaNamePreparator;
    std::unordered_map<std::wstring, int32_t> mNames;
  };

  ColladaNamePreparator() : vrdx::DefaultNamePreparator(L"_", L"_") {}
  ~ColladaNamePreparator() override;

  /// A new, empty COLLADA namespace.
  static NamespaceInfoPtr newColladaNamespace();

  /// In a COLLADA namespace: every character but a-z, A-Z and 0-9 becomes
  /// "_", an empty name "unnamed", and the result is made unique (trailing
  /// digits are cut before the look-up unless they are the whole name). In
  /// any other namespace, the default preparator's rule.
  void uniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const override;
};

/// Ids of one kind: the prefix and a counter from 0 (Geometry0, Geometry1).
class IDSource {
public:
  explicit IDSource(std::string prefix) : mPrefix(std::move(prefix)) {}
  virtual ~IDSource() = default;
  virtual std::string nextId();

private:
  std::string mPrefix;
  uint32_t mCounter = 0;
};

/// In place: every byte outside " ".."~", then every "&", becomes "_".
void sanitizeText(std::string& text);

/// The process-wide guard of the geometry writer's first run: threads that
/// arrive while the very first run is in progress wait (5 ms steps) until it
/// has left; later runs pass at once. Leaving happens on every path.
class FirstRunGuard {
public:
  FirstRunGuard();
  ~FirstRunGuard();
  FirstRunGuard(const FirstRunGuard&) = delete;
  FirstRunGuard& operator=(const FirstRunGuard&) = delete;

  /// Forgets that a first run happened (tests of the guard only).
  static void resetForTest();

private:
  uint32_t mSeen;
};

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADANAMES_H
