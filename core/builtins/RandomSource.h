//===- core/builtins/RandomSource.h - Where rand and p draw from ----------===//
#ifndef VRD_CORE_BUILTINS_RANDOMSOURCE_H
#define VRD_CORE_BUILTINS_RANDOMSOURCE_H

#include "core/rules/SRB.h"
#include "core/values/RandomGenerator.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace GC {

/// What the random builtins need of the running interpreter to choose their
/// generator. The interpreter implements it; tests script the frames.
class RandomSource {
public:
  virtual ~RandomSource();

  /// Set while a shape's rule runs; clear while the derivation context runs
  /// the attribute initialiser.
  virtual bool isRunningShapeRule() const = 0;
  /// The number of frames on the call stack.
  virtual size_t getFrameCount() const = 0;
  /// The method of frame \p i, counted from the bottom (0).
  virtual const SRB::Method& getFrameMethod(size_t i) const = 0;
  /// The import prefix frame \p i runs under; empty when it has none.
  virtual const std::wstring& getFrameImportPrefix(size_t i) const = 0;
  /// The methods that the rule class's "_$init()V" calls directly.
  virtual const std::set<const SRB::Method*>& getInitCalledMethods() = 0;
  /// The generator of the current shape (the top of the shape stack). Taking
  /// it counts as a read of the shape for read tracking.
  virtual RandomGenerator& getShapeGenerator() = 0;
  /// The derivation's generator of the attribute initialiser \p method,
  /// created on first use from \p method, \p importPrefix and \p shapeSeed
  /// (see GC::attributeSeed) and continued on later calls.
  virtual RandomGenerator& getAttributeGenerator(const SRB::Method& method, const std::wstring& importPrefix,
                                                 uint32_t shapeSeed) = 0;
};

} // namespace GC

#endif // VRD_CORE_BUILTINS_RANDOMSOURCE_H
