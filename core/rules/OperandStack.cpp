//===- core/rules/OperandStack.cpp - Typed operand stack ------------------===//
#include "core/rules/OperandStack.h"

#include "core/rules/DumpText.h"
#include "core/rules/Frame.h"

#include "util/format/FloatString.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

void throwOperandStackUnderflow() {
  throw std::runtime_error("SPU: operand stack underflow.");
}

void throwOperandStackOverflow() {
  throw std::runtime_error("SPU: operand stack overflow.");
}

void throwOperandStackTypeMismatch() {
  throw std::runtime_error("SPU: operand stack type mismatch.");
}

namespace {

/// Entries [from, to) of a stack as positions in its typed columns.
struct TypedRange {
  std::size_t mInt = 0;    ///< index in ints of the first int entry of the range
  std::size_t mDouble = 0; ///< likewise for doubles
  std::size_t mObject = 0; ///< likewise for objects
};

TypedRange typedStart(const int32_t* tags, std::size_t depth, std::size_t intCount, std::size_t doubleCount,
                      std::size_t objectCount, std::size_t from) {
  // Count each kind at and above `from`; the range starts that far below the
  // top of each typed column.
  std::array<std::size_t, 3> above{0, 0, 0};
  for (std::size_t p = from; p < depth; ++p)
    ++above[static_cast<std::size_t>(tags[p])];
  return TypedRange{intCount - above[0], doubleCount - above[1], objectCount - above[2]};
}

/// Bytes of a block of all columns for \p capacity entries: objects, then
/// doubles, tags and ints, each start aligned for its type.
constexpr std::size_t kObjectBytes = sizeof(StackObject);
constexpr std::size_t kEntryBytes = kObjectBytes + sizeof(double) + 2 * sizeof(int32_t);
static_assert(kObjectBytes % alignof(double) == 0 && alignof(StackObject) <= alignof(std::max_align_t),
              "every column of a block starts aligned for its type");

} // namespace

void OperandStack::grow(std::size_t depth) {
  if (depth > kMaxDepth)
    throwOperandStackOverflow();
  std::size_t capacity = mCapacity < 16 ? 16 : mCapacity;
  while (capacity < depth)
    capacity *= 2;
  if (capacity > kMaxDepth)
    capacity = kMaxDepth;
  reallocate(capacity);
}

void OperandStack::reallocate(std::size_t capacity) {
  // The new block is made before the old one is let go, so a failed
  // allocation leaves the stack as it was.
  const std::size_t bytes = kEntryBytes * capacity;
  auto* block = static_cast<unsigned char*>(::operator new(bytes));
  auto* objects = reinterpret_cast<StackObject*>(block);
  auto* doubles = reinterpret_cast<double*>(block + capacity * kObjectBytes);
  auto* tags = reinterpret_cast<int32_t*>(block + capacity * (kObjectBytes + sizeof(double)));
  auto* ints = tags + capacity;
  // The object slots beyond the moved ones hold the null object.
  for (std::size_t i = 0; i < capacity; ++i)
    new (objects + i) StackObject(i < mObjectCount ? std::move(mObjects[i]) : StackObject());
  if (mDoubleCount != 0)
    std::memcpy(doubles, mDoubles.get(), mDoubleCount * sizeof(double));
  if (mDepth != 0)
    std::memcpy(tags, mTags.get(), mDepth * sizeof(int32_t));
  if (mIntCount != 0)
    std::memcpy(ints, mInts.get(), mIntCount * sizeof(int32_t));
  releaseColumns();
  mObjects.mStart = objects;
  mDoubles.mStart = doubles;
  mTags.mStart = tags;
  mInts.mStart = ints;
  mCapacity = capacity;
}

void OperandStack::releaseColumns() noexcept {
  if (mObjects.mStart == nullptr)
    return;
  for (std::size_t i = 0; i < mCapacity; ++i)
    mObjects[i].~StackObject();
  ::operator delete(static_cast<void*>(mObjects.mStart));
  mObjects.mStart = nullptr;
  mDoubles.mStart = nullptr;
  mTags.mStart = nullptr;
  mInts.mStart = nullptr;
}

void OperandStack::swap(OperandStack& other) noexcept {
  std::swap(mTags, other.mTags);
  std::swap(mInts, other.mInts);
  std::swap(mDoubles, other.mDoubles);
  std::swap(mObjects, other.mObjects);
  std::swap(mDepth, other.mDepth);
  std::swap(mIntCount, other.mIntCount);
  std::swap(mDoubleCount, other.mDoubleCount);
  std::swap(mObjectCount, other.mObjectCount);
  std::swap(mCapacity, other.mCapacity);
  std::swap(mFloor, other.mFloor);
}

StackObject OperandStack::getObjectAt(std::size_t n) const {
  if (n >= mDepth)
    throwOperandStackUnderflow();
  std::size_t c = 0;
  for (std::size_t p = mDepth - n; p < mDepth; ++p)
    c += mTags[p] == OBJECT ? 1 : 0;
  if (c >= mObjectCount)
    throwOperandStackUnderflow();
  return mObjects[mObjectCount - c - 1];
}

void OperandStack::appendRange(const OperandStack& source, std::size_t from, std::size_t to) {
  const std::size_t n = to - from;
  // The source may be this stack: its columns are read only after the room
  // is made, so no growth moves the entries being read.
  checkRoom(n);
  TypedRange next =
      typedStart(source.mTags.get(), source.mDepth, source.mIntCount, source.mDoubleCount, source.mObjectCount, from);
  for (std::size_t p = from; p < to; ++p) {
    const int32_t tag = source.mTags[p];
    switch (tag) {
    case INT: mInts[mIntCount++] = source.mInts[next.mInt++]; break;
    case DOUBLE: mDoubles[mDoubleCount++] = source.mDoubles[next.mDouble++]; break;
    default: mObjects[mObjectCount++] = source.mObjects[next.mObject++]; break;
    }
    mTags[mDepth++] = tag;
  }
}

void OperandStack::pushTopOf(const OperandStack& other) {
  if (other.mDepth == 0)
    throwOperandStackUnderflow();
  switch (other.mTags[other.mDepth - 1]) {
  case INT: pushInt(other.mInts[other.mIntCount - 1]); break;
  case DOUBLE: pushDouble(other.mDoubles[other.mDoubleCount - 1]); break;
  default: pushObject(other.mObjects[other.mObjectCount - 1]); break;
  }
}

void OperandStack::pushAll(const OperandStack& other) {
  appendRange(other, 0, other.mDepth);
}

void OperandStack::moveTop(const OperandStack& other, std::size_t n) {
  if (n > other.mDepth)
    throwOperandStackUnderflow();
  appendRange(other, other.mDepth - n, other.mDepth);
}

void OperandStack::splitOffTop(OperandStack& destination, std::size_t n) {
  checkRemovable(n);
  if (&destination == this)
    throwOperandStackTypeMismatch();
  destination.clear();
  // Most destinations are the stored arguments of a new shape: kept as they
  // are, one or two entries, made on one thread and freed with the tree on
  // another. Columns of the least growth would be mostly empty, and too large
  // for the C library's small-block lists that another thread frees into
  // without taking the allocating thread's lock.
  if (destination.mCapacity == 0 && n != 0)
    destination.reallocate(n);
  destination.appendRange(*this, mDepth - n, mDepth);
  removeTop(n);
}

void OperandStack::popN(std::size_t n) {
  checkRemovable(n);
  removeTop(n);
}

void OperandStack::removeTop(std::size_t n) {
  // Plain counters: an array indexed by tag would chain every increment
  // through memory.
  std::size_t ints = 0, doubles = 0;
  for (std::size_t p = mDepth - n; p < mDepth; ++p) {
    ints += mTags[p] == INT ? 1 : 0;
    doubles += mTags[p] == DOUBLE ? 1 : 0;
  }
  mDepth -= n;
  mIntCount -= ints;
  mDoubleCount -= doubles;
  releaseObjectsAbove(mObjectCount - (n - ints - doubles));
}

void OperandStack::clear() {
  mDepth = 0;
  mIntCount = 0;
  mDoubleCount = 0;
  releaseObjectsAbove(0);
  mFloor = 0;
}

void OperandStack::pushFrameArguments(const Frame& frame) {
  const int32_t n = frame.mMethod != nullptr ? frame.mMethod->mArgumentCount : 0;
  if (n <= 0)
    return;
  const uint64_t base = frame.mStackBase;
  if (base > mDepth || static_cast<uint64_t>(n) > base)
    throwOperandStackUnderflow();
  appendRange(*this, static_cast<std::size_t>(base) - static_cast<std::size_t>(n), static_cast<std::size_t>(base));
}

std::wstring OperandStack::formatArguments(const std::vector<int32_t>& typeCodes, std::size_t offset) const {
  std::wstring text = L"(";
  std::size_t i = 0, d = 0, o = 0;
  for (std::size_t p = 0; p < mDepth; ++p) {
    if (p > 0)
      text += L", ";
    switch (mTags[p]) {
    case INT: text += mInts[i++] != 0 ? L"true" : L"false"; break;
    case DOUBLE: util::appendFloatString(text, mDoubles[d++]); break;
    default: {
      const StackObject& object = mObjects[o++];
      const std::size_t position = offset + p;
      if (position >= typeCodes.size()) {
        text += L"<?>";
      } else if (typeCodes[position] == -1) {
        // Only a string has text; any other object writes nothing.
        if (object.kind() == ObjectKind::STRING)
          text += *static_cast<const std::wstring*>(object.get());
      } else if (typeCodes[position] >= 0 && typeCodes[position] <= 2) {
        text += L"[]";
      }
      break;
    }
    }
  }
  text += L")";
  return text;
}

void OperandStack::dump(std::wostream& out) const {
  out << L"OperandStack (";
  writeDumpUnsigned(out, mDepth);
  out << L" entries):\n";
  std::size_t i = mIntCount, d = mDoubleCount, o = mObjectCount;
  for (std::size_t p = mDepth; p-- > 0;) {
    switch (mTags[p]) {
    case INT:
      out << L"\tI\t";
      writeDumpInteger(out, mInts[--i]);
      break;
    case DOUBLE:
      out << L"\tD\t";
      writeDumpDouble(out, mDoubles[--d]);
      break;
    default:
      out << L"\tA\t";
      writeDumpAddress(out, mObjects[--o].get());
      break;
    }
    out << L"\n";
  }
}
