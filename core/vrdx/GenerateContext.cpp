//===- core/vrdx/GenerateContext.cpp - vrdx::GenerateContext --------------===//
#include "vrdx/GenerateContext.h"

#include "vrd/InitialShape.h"
#include "vrdx/InitialShape.h"

#include <stdexcept>
#include <string>

namespace vrdx {

// Holds the inputs of one generate call as parallel vectors with one entry per initial shape. Both
// constructors size these vectors to count, so the single checkIndex test against the shape vector
// covers every indexed getter. Absent input arrays leave null shapes, zero handles or empty set
// lists rather than shorter vectors.
static std::vector<const InitialShape*> toExtensionShapes(const vrd::InitialShape* const* shapes, size_t count) {
  std::vector<const InitialShape*> result(count, nullptr);
  if (shapes != nullptr) {
    // The cast gives null for a null entry or for a shape that is not a vrdx::InitialShape; the
    // slot stays, so indices keep matching the caller's arrays.
    for (size_t i = 0; i < count; ++i)
      result[i] = dynamic_cast<const InitialShape*>(shapes[i]);
  }
  return result;
}

GenerateContext::GenerateContext(const vrd::InitialShape* const* initialShapes, const uint64_t* occlusionHandles,
                                 size_t count, vrd::Callbacks* callbacks, vrd::Cache* cache,
                                 const vrd::OcclusionSet* const* occlusionSets, const size_t* occlusionSetCounts)
    : mInitialShapes(toExtensionShapes(initialShapes, count)), mOcclusionHandles(count, 0), mCallbacks(callbacks),
      mCache(cache), mOcclusionSets(count) {
  if (occlusionHandles != nullptr)
    mOcclusionHandles.assign(occlusionHandles, occlusionHandles + count);
  if (occlusionSets != nullptr) {
    // The sets arrive as one flat array that is cut up by the counts. Counts of 2, 0 and 1 give
    // shape 0 the first two entries, shape 1 none and shape 2 the third. occlusionSetCounts is
    // read whenever occlusionSets is given.
    const vrd::OcclusionSet* const* next = occlusionSets;
    for (size_t j = 0; j < count; ++j) {
      mOcclusionSets[j].assign(next, next + occlusionSetCounts[j]);
      next += occlusionSetCounts[j];
    }
  }
}

GenerateContext::GenerateContext(const vrd::InitialShape* const* initialShapes, size_t count, vrd::Callbacks* callbacks,
                                 vrd::Cache* cache, vrd::OcclusionSet* occluderSet)
    : mInitialShapes(toExtensionShapes(initialShapes, count)), mOcclusionHandles(count, 0), mCallbacks(callbacks),
      mCache(cache), mOcclusionSets(count), mOccluderSet(occluderSet) {}

void GenerateContext::checkIndex(size_t i) const {
  if (i >= mInitialShapes.size())
    throw std::out_of_range("GenerateContext: initial shape index " + std::to_string(i) + " out of range (count " +
                            std::to_string(mInitialShapes.size()) + ")");
}

// The result can be null even for a valid index, because failed casts are kept as null.
const InitialShape* GenerateContext::getInitialShape(size_t i) const {
  checkIndex(i);
  return mInitialShapes[i];
}

uint64_t GenerateContext::getOcclusionHandle(size_t i) const {
  checkIndex(i);
  return mOcclusionHandles[i];
}

const std::vector<const vrd::OcclusionSet*>& GenerateContext::getOcclusionSets(size_t i) const {
  checkIndex(i);
  return mOcclusionSets[i];
}

// Key function: the one vtable and type_info live in the core.
GenerateContext::~GenerateContext() = default;

} // namespace vrdx
