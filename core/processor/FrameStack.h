//===- core/processor/FrameStack.h - Active and retired call frames -------===//
//
// One vector holds every frame record a processor made: the active frames
// (outermost first) and after them the retired ones kept for reuse. A call
// activates the next record and a return retires the innermost by moving the
// active count, so neither hands a record from one container to another.
// Records are separate objects: a reference to one stays valid while calls
// add others.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_FRAMESTACK_H
#define VRD_CORE_PROCESSOR_FRAMESTACK_H

#include "core/rules/Frame.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

class FrameStack {
public:
  using Records = std::vector<std::unique_ptr<Frame>>;

  /// The active frames.
  std::size_t size() const { return mActive; }
  bool empty() const { return mActive == 0; }
  /// The innermost active frame; the stack must not be empty.
  Frame* back() const { return mRecords[mActive - 1].get(); }
  Frame* operator[](std::size_t i) const { return mRecords[i].get(); }
  /// Active frame \p i; std::out_of_range beyond the innermost.
  Frame* at(std::size_t i) const {
    if (i >= mActive)
      throw std::out_of_range("frame index out of range");
    return mRecords[i].get();
  }
  /// The active frames from the innermost out.
  Records::const_reverse_iterator rbegin() const {
    return std::make_reverse_iterator(mRecords.cbegin() + static_cast<std::ptrdiff_t>(mActive));
  }
  Records::const_reverse_iterator rend() const { return mRecords.crend(); }

  /// The frames kept for reuse.
  std::size_t retiredCount() const { return mRecords.size() - mActive; }

  /// The record the next call fills: the first retired one, made over
  /// \p stack when there is none. It stays retired until activate().
  Frame& next(OperandStack* stack) {
    if (mActive == mRecords.size())
      mRecords.push_back(std::make_unique<Frame>(stack));
    return *mRecords[mActive];
  }
  /// The first retired record, or null when there is none.
  Frame* firstRetired() const { return mActive < mRecords.size() ? mRecords[mActive].get() : nullptr; }
  /// Makes the record next() or firstRetired() answered the innermost frame.
  void activate() { ++mActive; }
  /// Retires the innermost frame; the stack must not be empty.
  void retireInnermost() { --mActive; }
  /// Deletes the active frames; the retired ones stay.
  void clear() {
    mRecords.erase(mRecords.begin(), mRecords.begin() + static_cast<std::ptrdiff_t>(mActive));
    mActive = 0;
  }

private:
  Records mRecords;
  std::size_t mActive = 0;
};

#endif // VRD_CORE_PROCESSOR_FRAMESTACK_H
