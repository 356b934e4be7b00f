//===- core/processor/ProcessorRandomSource.h - rand and p over a processor ===//
#ifndef VRD_CORE_PROCESSOR_PROCESSORRANDOMSOURCE_H
#define VRD_CORE_PROCESSOR_PROCESSORRANDOMSOURCE_H

#include "core/builtins/RandomSource.h"

#include <memory>
#include <set>
#include <string>

class Processor;

/// What the random builtins ask of the running rule, answered from the
/// processor: its frames, the current shape's generator and the
/// derivation's attribute generators. Made on the stack for one call.
class ProcessorRandomSource : public GC::RandomSource {
public:
  explicit ProcessorRandomSource(Processor& processor) : mProcessor(processor) {}

  bool isRunningShapeRule() const override;
  size_t getFrameCount() const override;
  const SRB::Method& getFrameMethod(size_t i) const override;
  const std::wstring& getFrameImportPrefix(size_t i) const override;
  /// Scanned from the rule class on first use, under the model's mutex.
  const std::set<const SRB::Method*>& getInitCalledMethods() override;
  RandomGenerator& getShapeGenerator() override;
  RandomGenerator& getAttributeGenerator(const SRB::Method& method, const std::wstring& importPrefix,
                                         uint32_t shapeSeed) override;

private:
  Processor& mProcessor;
  /// Keeps the last prefix answered alive.
  mutable std::shared_ptr<std::wstring> mPrefix;
};

#endif // VRD_CORE_PROCESSOR_PROCESSORRANDOMSOURCE_H
