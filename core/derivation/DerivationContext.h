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
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include <cstdint>
#include <memory>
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

  /// The initial shape's record; the root of the tree is a copy of it.
  std::unique_ptr<Shape> mRootShape;
  std::shared_ptr<SRB> mRuleClass;
  AttributeStore mAttributeStore;
  /// Attribute id to the ids it was computed from, as the attribute
  /// initialisation recorded them.
  std::unordered_map<int32_t, std::vector<int32_t>> mAttributeDependencies;
};

#endif // VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H
