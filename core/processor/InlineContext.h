//===- core/processor/InlineContext.h - A sub-derivation's frame ----------===//
#ifndef VRD_CORE_PROCESSOR_INLINECONTEXT_H
#define VRD_CORE_PROCESSOR_INLINECONTEXT_H

#include <cstdint>

class Processor;
class Shape;

/// What the processors of a sub-derivation started by the rule operation
/// `inline` know about it: the shape of the outermost derivation that began
/// the chain, the inline mode, how deeply sub-derivations nest, and the depth
/// that the sub-tree's levels add to.
class InlineContext {
public:
  InlineContext(Shape* outermostShape, int32_t mode, int32_t level, int32_t depthOffset, Processor* caller = nullptr)
      : mOutermostShape(outermostShape), mMode(mode), mLevel(level), mDepthOffset(depthOffset), mCaller(caller) {}

  Shape* mOutermostShape; ///< not owned
  int32_t mMode;
  int32_t mLevel;
  int32_t mDepthOffset;
  /// The processor whose rule started this sub-derivation (not owned), or
  /// null: its stop request reaches the sub-derivation's runs, so that the
  /// host's cancel ends a nesting that no outer limit bounds.
  Processor* mCaller;
};

#endif // VRD_CORE_PROCESSOR_INLINECONTEXT_H
