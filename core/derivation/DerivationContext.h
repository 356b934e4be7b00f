//===- core/derivation/DerivationContext.h - What one derivation shares ----===//
//
// Everything the derivation of one initial shape shares: the loaded rule
// class, the attribute store with the initial shape's values, the root shape
// made from the initial shape, and the per-derivation tables that rules and
// the shape tree consult. The shape tree keeps its context alive; every
// interpreter of the derivation holds a pointer to it. Only the members the
// shape tree reads exist yet; building a context from an initial shape is
// still to come.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H
#define VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/AttributeGenerators.h"
#include "core/derivation/EnvironmentSettings.h"
#include "core/derivation/LocalEditValues.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class DerivationContext {
public:
  DerivationContext() = default;
  DerivationContext(const DerivationContext&) = delete;
  DerivationContext& operator=(const DerivationContext&) = delete;
  virtual ~DerivationContext() = default;

  /// Whether the rule class asks for attribute dependencies to be recorded
  /// (its attribute names then carry dynamic import counts).
  bool recordsDependencies() const { return mRuleClass && mRuleClass->mUsesDynamicImportCounts; }

  /// Keeps a rule object that the interpreter made alive for the whole
  /// derivation. Any thread.
  void registerRuntimeObject(std::shared_ptr<void> object) {
    std::lock_guard<std::mutex> lock(mRuntimeObjectMutex);
    mRuntimeObjects.push_back(std::move(object));
  }

  /// Whether the host sent local edits for this initial shape.
  bool hasLocalEdits() const { return !mLocalEditValues.empty(); }

  /// The initial shape's record; the root of the tree is a copy of it.
  std::unique_ptr<Shape> mRootShape;
  std::shared_ptr<SRB> mRuleClass;
  AttributeStore mAttributeStore;
  /// Attribute id to the ids it was computed from, as the attribute
  /// initialisation recorded them.
  std::unordered_map<int32_t, std::vector<int32_t>> mAttributeDependencies;
  /// The limits and switches of the derivation; read-only once built.
  EnvironmentSettings mSettings;
  /// Guards mRuntimeObjects.
  std::mutex mRuntimeObjectMutex;
  /// Every object the interpreter's `new` made during the derivation.
  std::vector<std::shared_ptr<void>> mRuntimeObjects;
  /// The value records of the host's local edits, one per edited place.
  std::vector<std::unique_ptr<LocalEditValues>> mLocalEditValues;
  /// The random generators of the attribute initialisers (rand and p while
  /// attributes are initialised).
  AttributeGenerators mAttributeGenerators;
};

#endif // VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H
