//===- core/rules/OperandStack.cpp - Typed operand stack ------------------===//
#include "core/rules/OperandStack.h"

#include "core/rules/DumpText.h"
#include "core/rules/Frame.h"

#include "util/format/FloatString.h"

#include <array>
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

/// Entries [from, to) of a stack as positions in its typed vectors.
struct TypedRange {
  std::size_t mInt = 0;    ///< index in ints of the first int entry of the range
  std::size_t mDouble = 0; ///< likewise for doubles
  std::size_t mObject = 0; ///< likewise for objects
};

TypedRange typedStart(const std::vector<int32_t>& tags, std::size_t intCount, std::size_t doubleCount,
                      std::size_t objectCount, std::size_t from) {
  // Count each kind at and above `from`; the range starts that far below the
  // top of each typed vector.
  std::array<std::size_t, 3> above{0, 0, 0};
  for (std::size_t p = from; p < tags.size(); ++p)
    ++above[static_cast<std::size_t>(tags[p])];
  return TypedRange{intCount - above[0], doubleCount - above[1], objectCount - above[2]};
}

} // namespace

StackObject OperandStack::getObjectAt(std::size_t n) const {
  if (n >= mTags.size())
    throwOperandStackUnderflow();
  std::size_t c = 0;
  for (std::size_t p = mTags.size() - n; p < mTags.size(); ++p)
    c += mTags[p] == OBJECT ? 1 : 0;
  if (c >= mObjects.size())
    throwOperandStackUnderflow();
  return mObjects[mObjects.size() - c - 1];
}

void OperandStack::appendRange(const OperandStack& source, std::size_t from, std::size_t to) {
  const std::size_t n = to - from;
  checkRoom(n);
  TypedRange next = typedStart(source.mTags, source.mInts.size(), source.mDoubles.size(), source.mObjects.size(), from);
  // The source may be this stack: with the room reserved, no push moves the
  // elements being read.
  mTags.reserve(mTags.size() + n);
  mInts.reserve(mInts.size() + n);
  mDoubles.reserve(mDoubles.size() + n);
  mObjects.reserve(mObjects.size() + n);
  for (std::size_t p = from; p < to; ++p) {
    const int32_t tag = source.mTags[p];
    switch (tag) {
    case INT: mInts.push_back(source.mInts[next.mInt++]); break;
    case DOUBLE: mDoubles.push_back(source.mDoubles[next.mDouble++]); break;
    default: mObjects.push_back(source.mObjects[next.mObject++]); break;
    }
    mTags.push_back(tag);
  }
}

void OperandStack::pushTopOf(const OperandStack& other) {
  if (other.mTags.empty())
    throwOperandStackUnderflow();
  switch (other.mTags.back()) {
  case INT: pushInt(other.mInts.back()); break;
  case DOUBLE: pushDouble(other.mDoubles.back()); break;
  default: pushObject(other.mObjects.back()); break;
  }
}

void OperandStack::pushAll(const OperandStack& other) {
  appendRange(other, 0, other.mTags.size());
}

void OperandStack::moveTop(const OperandStack& other, std::size_t n) {
  if (n > other.mTags.size())
    throwOperandStackUnderflow();
  appendRange(other, other.mTags.size() - n, other.mTags.size());
}

void OperandStack::splitOffTop(OperandStack& destination, std::size_t n) {
  checkRemovable(n);
  if (&destination == this)
    throwOperandStackTypeMismatch();
  destination.clear();
  destination.appendRange(*this, mTags.size() - n, mTags.size());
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
  for (std::size_t p = mTags.size() - n; p < mTags.size(); ++p) {
    ints += mTags[p] == INT ? 1 : 0;
    doubles += mTags[p] == DOUBLE ? 1 : 0;
  }
  mTags.resize(mTags.size() - n);
  mInts.resize(mInts.size() - ints);
  mDoubles.resize(mDoubles.size() - doubles);
  mObjects.resize(mObjects.size() - (n - ints - doubles));
}

void OperandStack::clear() {
  mTags.clear();
  mInts.clear();
  mDoubles.clear();
  mObjects.clear();
  mFloor = 0;
}

void OperandStack::pushFrameArguments(const Frame& frame) {
  const int32_t n = frame.mMethod != nullptr ? frame.mMethod->mArgumentCount : 0;
  if (n <= 0)
    return;
  const uint64_t base = frame.mStackBase;
  if (base > mTags.size() || static_cast<uint64_t>(n) > base)
    throwOperandStackUnderflow();
  appendRange(*this, static_cast<std::size_t>(base) - static_cast<std::size_t>(n), static_cast<std::size_t>(base));
}

std::wstring OperandStack::formatArguments(const std::vector<int32_t>& typeCodes, std::size_t offset) const {
  std::wstring text = L"(";
  std::size_t i = 0, d = 0, o = 0;
  for (std::size_t p = 0; p < mTags.size(); ++p) {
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
  writeDumpUnsigned(out, mTags.size());
  out << L" entries):\n";
  std::size_t i = mInts.size(), d = mDoubles.size(), o = mObjects.size();
  for (std::size_t p = mTags.size(); p-- > 0;) {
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
