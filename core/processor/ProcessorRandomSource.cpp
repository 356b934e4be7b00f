//===- core/processor/ProcessorRandomSource.cpp - rand and p over a processor ===//
#include "core/processor/ProcessorRandomSource.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include <mutex>
#include <stdexcept>

namespace {
// Answers the random builtins from live processor state: the derivation mode, the frame stack, the
// current shape and the derivation context. The source holds a reference to the processor and
// copies nothing but the last import prefix, so it must not outlive that processor. A missing
// method or derivation context ends in a runtime_error, while a missing prefix or rule class
// yields an empty result.
const std::wstring& noPrefix() {
  static const std::wstring empty;
  return empty;
}
} // namespace

bool ProcessorRandomSource::isRunningShapeRule() const {
  return mProcessor.mDerivationMode == 1;
}

size_t ProcessorRandomSource::getFrameCount() const {
  return mProcessor.mFrameStack.size();
}

const SRB::Method& ProcessorRandomSource::getFrameMethod(size_t i) const {
  const SRB::Method* method = mProcessor.mFrameStack.at(i)->mMethod;
  if (method == nullptr)
    throw std::runtime_error("SPU: frame without a method");
  return *method;
}

// The reference points into mPrefix or at the shared empty string. The next call replaces mPrefix
// and may free the old text, so copy one frame's prefix before asking for another's.
const std::wstring& ProcessorRandomSource::getFrameImportPrefix(size_t i) const {
  const std::shared_ptr<Object> instance = mProcessor.getImportPrefixArgument(*mProcessor.mFrameStack.at(i));
  mPrefix = instance ? getImportPrefix(*instance) : nullptr;
  return mPrefix ? *mPrefix : noPrefix();
}

const std::set<const SRB::Method*>& ProcessorRandomSource::getInitCalledMethods() {
  static const std::set<const SRB::Method*> none;
  SRB* model = mProcessor.mRuleClass;
  if (model == nullptr)
    return none;
  // The lock spans both the test and the fill, so threads that share the model scan it once. The
  // set is stored only after the scan has finished; if the scan throws, the next call starts
  // afresh.
  std::lock_guard<std::mutex> lock(model->mInitCalledMethodsMutex);
  if (!model->mInitCalledMethods) {
    auto methods = std::make_unique<std::set<const SRB::Method*>>();
    Processor::scanBytecode(*model, *methods);
    model->mInitCalledMethods = std::move(methods);
  }
  return *model->mInitCalledMethods;
}

RandomGenerator& ProcessorRandomSource::getShapeGenerator() {
  // Passing true notes a dependency on shape state, since a draw depends on the current shape's
  // generator.
  return mProcessor.mShapeStack.top(true)->mRandom;
}

RandomGenerator& ProcessorRandomSource::getAttributeGenerator(const SRB::Method& method,
                                                              const std::wstring& importPrefix, uint32_t shapeSeed) {
  if (!mProcessor.mDerivationContext)
    throw std::runtime_error("SPU: no derivation context for an attribute generator");
  return mProcessor.mDerivationContext->mAttributeGenerators.getRandomGenerator(method, importPrefix, shapeSeed);
}
