//===- core/processor/InlineContext.h - A sub-derivation's frame ----------===//
#ifndef VRD_CORE_PROCESSOR_INLINECONTEXT_H
#define VRD_CORE_PROCESSOR_INLINECONTEXT_H

#include <cstdint>

class Shape;

/// What the processors of a sub-derivation started by the rule operation
/// `inline` know about it: the shape of the outermost derivation that began
/// the chain, the inline mode, how deeply sub-derivations nest, and the depth
/// that the sub-tree's levels add to.
class InlineContext {
public:
  InlineContext(Shape* outermostShape, int32_t mode, int32_t level, int32_t depthOffset)
      : mOutermostShape(outermostShape), mMode(mode), mLevel(level), mDepthOffset(depthOffset) {}

  Shape* mOutermostShape; ///< not owned
  int32_t mMode;
  int32_t mLevel;
  int32_t mDepthOffset;
};

#endif // VRD_CORE_PROCESSOR_INLINECONTEXT_H
