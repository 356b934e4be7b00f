//===- core/rules/OperandStack.h - Typed operand stack of the interpreter -===//
//
// One typed vector per value kind plus a vector of kind tags that records the
// interleaving, so pushes and pops store plain values without boxing. The
// same record holds the locals of every active call and the stored rule
// arguments of a pending shape.
//
// The bytecode comes from rule packages that nothing verifies, so every pop
// checks depth and kind, removals never reach below the floor (the innermost
// frame's stack base, kept by the processor), and pushes stop at kMaxDepth.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_OPERANDSTACK_H
#define VRD_CORE_RULES_OPERANDSTACK_H

#include "core/rules/StackObject.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class Frame;

// The failure paths stay out of line and cold, so the checked push and pop
// bodies are small enough to inline into the interpreter loop.
/// Throws std::runtime_error "SPU: operand stack underflow.".
[[noreturn, gnu::cold, gnu::noinline]] void throwOperandStackUnderflow();
/// Throws std::runtime_error "SPU: operand stack overflow.".
[[noreturn, gnu::cold, gnu::noinline]] void throwOperandStackOverflow();

class OperandStack {
public:
  /// Tag values, stored and compared as 32-bit ints.
  static constexpr int32_t INT = 0;
  static constexpr int32_t DOUBLE = 1;
  static constexpr int32_t OBJECT = 2;
  /// No stack grows beyond this many entries.
  static constexpr std::size_t kMaxDepth = std::size_t(1) << 20;

  [[gnu::always_inline]] void pushInt(int32_t value) {
    checkRoom(1);
    mInts.push_back(value);
    mTags.push_back(INT);
  }
  [[gnu::always_inline]] void pushDouble(double value) {
    checkRoom(1);
    mDoubles.push_back(value);
    mTags.push_back(DOUBLE);
  }
  [[gnu::always_inline]] void pushObject(StackObject value) {
    checkRoom(1);
    mObjects.push_back(std::move(value));
    mTags.push_back(OBJECT);
  }

  /// Pops of the kind on top, above the floor; anything else throws the
  /// underflow or type-mismatch error and leaves the stack unchanged.
  [[gnu::always_inline]] int32_t popInt() {
    checkTop(INT);
    mTags.pop_back();
    const int32_t value = mInts.back();
    mInts.pop_back();
    return value;
  }
  [[gnu::always_inline]] double popDouble() {
    checkTop(DOUBLE);
    mTags.pop_back();
    const double value = mDoubles.back();
    mDoubles.pop_back();
    return value;
  }
  [[gnu::always_inline]] StackObject popObject() {
    checkTop(OBJECT);
    mTags.pop_back();
    StackObject value = std::move(mObjects.back());
    mObjects.pop_back();
    return value;
  }
  /// Pops an object of T's kind; the null object answers null. Another kind
  /// throws the type-mismatch error and leaves the stack unchanged.
  template <typename T> std::shared_ptr<T> popObjectAs() {
    checkTop(OBJECT);
    std::shared_ptr<T> value = mObjects.back().as<T>();
    mTags.pop_back();
    mObjects.pop_back();
    return value;
  }

  /// Binary operations of the interpreter: the two entries on top (x beneath
  /// y) are replaced by f(x, y). When both are of the operand kind and above
  /// the floor, the result is written in place; anything else takes the two
  /// checked pops and the push, so failures and the stack they leave are the
  /// same as theirs.
  template <typename F> [[gnu::always_inline]] void combineDoubles(F f) {
    if (hasTwoOnTop(DOUBLE)) {
      double& x = mDoubles[mDoubles.size() - 2];
      x = f(x, mDoubles.back());
      mDoubles.pop_back();
      mTags.pop_back();
      return;
    }
    const double y = popDouble(), x = popDouble();
    pushDouble(f(x, y));
  }
  template <typename F> [[gnu::always_inline]] void combineInts(F f) {
    if (hasTwoOnTop(INT)) {
      int32_t& x = mInts[mInts.size() - 2];
      x = f(x, mInts.back());
      mInts.pop_back();
      mTags.pop_back();
      return;
    }
    const int32_t y = popInt(), x = popInt();
    pushInt(f(x, y));
  }
  /// As combineDoubles, with an int result (the comparisons).
  template <typename F> [[gnu::always_inline]] void compareDoubles(F f) {
    if (hasTwoOnTop(DOUBLE)) {
      const std::size_t d = mDoubles.size();
      const int32_t r = f(mDoubles[d - 2], mDoubles[d - 1]);
      mDoubles.resize(d - 2);
      mTags.pop_back();
      mTags.back() = INT;
      mInts.push_back(r);
      return;
    }
    const double y = popDouble(), x = popDouble();
    pushInt(f(x, y));
  }
  /// Pops two ints (x beneath y) and answers f(x, y); failures as popInt's.
  template <typename F> [[gnu::always_inline]] bool testInts(F f) {
    if (hasTwoOnTop(INT)) {
      const std::size_t i = mInts.size();
      const bool r = f(mInts[i - 2], mInts[i - 1]);
      mInts.resize(i - 2);
      mTags.resize(mTags.size() - 2);
      return r;
    }
    const int32_t y = popInt(), x = popInt();
    return f(x, y);
  }

  // Unchecked forms for methods whose stack shape the bytecode verifier
  // proved (core/rules/BytecodeVerifier.h): the interpreter has checked the
  // depth and kinds above the frame's base and the room for the method's
  // deepest stack when it entered or resumed the frame.
  [[gnu::always_inline]] void pushIntUnchecked(int32_t value) {
    mInts.push_back(value);
    mTags.push_back(INT);
  }
  [[gnu::always_inline]] void pushDoubleUnchecked(double value) {
    mDoubles.push_back(value);
    mTags.push_back(DOUBLE);
  }
  [[gnu::always_inline]] void pushObjectUnchecked(StackObject value) {
    mObjects.push_back(std::move(value));
    mTags.push_back(OBJECT);
  }
  [[gnu::always_inline]] int32_t popIntUnchecked() {
    mTags.pop_back();
    const int32_t value = mInts.back();
    mInts.pop_back();
    return value;
  }
  [[gnu::always_inline]] double popDoubleUnchecked() {
    mTags.pop_back();
    const double value = mDoubles.back();
    mDoubles.pop_back();
    return value;
  }
  [[gnu::always_inline]] StackObject popObjectUnchecked() {
    mTags.pop_back();
    StackObject value = std::move(mObjects.back());
    mObjects.pop_back();
    return value;
  }
  template <typename F> [[gnu::always_inline]] void combineDoublesUnchecked(F f) {
    double& x = mDoubles[mDoubles.size() - 2];
    x = f(x, mDoubles.back());
    mDoubles.pop_back();
    mTags.pop_back();
  }
  template <typename F> [[gnu::always_inline]] void combineIntsUnchecked(F f) {
    int32_t& x = mInts[mInts.size() - 2];
    x = f(x, mInts.back());
    mInts.pop_back();
    mTags.pop_back();
  }
  /// Pop two doubles or two ints (x beneath y) and answer f(x, y).
  template <typename F> [[gnu::always_inline]] auto testDoublesUnchecked(F f) { return testTwoUnchecked(mDoubles, f); }
  template <typename F> [[gnu::always_inline]] bool testIntsUnchecked(F f) { return testTwoUnchecked(mInts, f); }
  double& topDoubleUnchecked() { return mDoubles.back(); }
  int32_t& intAtUnchecked(int64_t index) { return mInts[static_cast<std::size_t>(index)]; }
  double& doubleAtUnchecked(int64_t index) { return mDoubles[static_cast<std::size_t>(index)]; }
  StackObject& objectAtUnchecked(int64_t index) { return mObjects[static_cast<std::size_t>(index)]; }

  /// The first object at or beneath the entry n places below the top; the
  /// stack is unchanged. Throws underflow when there is none.
  StackObject getObjectAt(std::size_t n) const;

  /// Pushes a copy of the top entry of other (underflow when other is empty).
  void pushTopOf(const OperandStack& other);
  /// Appends all entries of other, bottom first.
  void pushAll(const OperandStack& other);
  /// Appends copies of the top n entries of other in their order; other is
  /// unchanged. Underflow when other has fewer than n entries.
  void moveTop(const OperandStack& other, std::size_t n);
  /// Clears destination, copies the top n entries into it in their order and
  /// removes them here. Underflow when fewer than n entries lie above the
  /// floor; nothing changes then.
  void splitOffTop(OperandStack& destination, std::size_t n);
  /// Removes the top n entries whatever their kinds (underflow as above).
  void popN(std::size_t n);
  /// Removes the top ints + doubles + objects entries when the caller knows
  /// how many of each kind they hold (a frame's locals); underflow when they
  /// reach below the floor or a typed stack holds fewer.
  void popCounted(std::size_t ints, std::size_t doubles, std::size_t objects) {
    const std::size_t n = ints + doubles + objects;
    checkRemovable(n);
    if (ints > mInts.size() || doubles > mDoubles.size() || objects > mObjects.size())
      throwOperandStackUnderflow();
    mTags.resize(mTags.size() - n);
    mInts.resize(mInts.size() - ints);
    mDoubles.resize(mDoubles.size() - doubles);
    mObjects.erase(mObjects.end() - static_cast<std::ptrdiff_t>(objects), mObjects.end());
  }
  /// Removes the ints + doubles + objects entries directly beneath the top
  /// entry, which stays (a frame's locals under its return value). Answers
  /// false, changing nothing, unless that many entries lie beneath the top
  /// and the typed stacks hold them; the caller has checked the floor.
  [[gnu::always_inline]] bool removeBeneathTop(std::size_t ints, std::size_t doubles, std::size_t objects) {
    const std::size_t n = ints + doubles + objects;
    if (mTags.size() <= n)
      return false;
    const int32_t tag = mTags.back();
    if (mInts.size() < ints + (tag == INT) || mDoubles.size() < doubles + (tag == DOUBLE) ||
        mObjects.size() < objects + (tag == OBJECT))
      return false;
    dropBeneathTop(mInts, ints, tag == INT);
    dropBeneathTop(mDoubles, doubles, tag == DOUBLE);
    dropBeneathTop(mObjects, objects, tag == OBJECT);
    mTags.resize(mTags.size() - n);
    mTags.back() = tag;
    return true;
  }
  /// Empties all vectors without releasing their storage; the floor becomes 0.
  void clear();

  /// Appends copies of the n entries directly beneath frame's stack base, n
  /// being the argument count of the frame's method. Underflow when the stack
  /// base lies above the top or fewer than n entries lie beneath it.
  void pushFrameArguments(const Frame& frame);

  /// "(" + one item per entry bottom first, separated by ", ", + ")": ints as
  /// "true"/"false", doubles in the rule float form, objects by
  /// typeCodes[offset + position] (-1 the string, 0..2 "[]", beyond the list
  /// "<?>", other codes nothing).
  std::wstring formatArguments(const std::vector<int32_t>& typeCodes, std::size_t offset) const;

  /// "OperandStack (<n> entries):\n", then one line per entry from the top:
  /// "\tI\t<int>", "\tD\t<double>" or "\tA\t<address>". Numbers and addresses
  /// are written independently of the stream's locale.
  void dump(std::wostream& out) const;

  std::size_t depth() const { return mTags.size(); }
  bool empty() const { return mTags.empty(); }

  /// Removals stop at this depth; reads below it stay allowed.
  std::size_t floor() const { return mFloor; }
  void setFloor(std::size_t floor) { mFloor = floor; }

  /// Checks before a call: at least n entries above the floor whose tags are
  /// kinds[0..n) (mismatch or underflow otherwise).
  void checkArgumentKinds(const int32_t* kinds, std::size_t n) const {
    if (mTags.size() < mFloor || n > mTags.size() - mFloor)
      throwOperandStackUnderflow();
    const int32_t* tags = mTags.data() + (mTags.size() - n);
    for (std::size_t k = 0; k < n; ++k)
      if (tags[k] != kinds[k])
        throwOperandStackTypeMismatch();
  }

  /// Checked access to a typed element by its index in its typed vector (the
  /// locals); out of range throws the type-mismatch error.
  int32_t& intAt(int64_t index) { return element(mInts, index); }
  double& doubleAt(int64_t index) { return element(mDoubles, index); }
  StackObject& objectAt(int64_t index) { return element(mObjects, index); }

  const std::vector<int32_t>& tags() const { return mTags; }
  const std::vector<int32_t>& ints() const { return mInts; }
  const std::vector<double>& doubles() const { return mDoubles; }
  const std::vector<StackObject>& objects() const { return mObjects; }

private:
  [[gnu::always_inline]] void checkRoom(std::size_t n) const {
    if (mTags.size() + n > kMaxDepth)
      throwOperandStackOverflow();
  }
  [[gnu::always_inline]] void checkTop(int32_t tag) const {
    if (mTags.size() <= mFloor)
      throwOperandStackUnderflow();
    if (mTags.back() != tag)
      throwOperandStackTypeMismatch();
  }
  [[gnu::always_inline]] bool hasTwoOnTop(int32_t tag) const {
    const std::size_t n = mTags.size();
    return n >= mFloor + 2 && mTags[n - 1] == tag && mTags[n - 2] == tag;
  }
  [[gnu::always_inline]] void checkRemovable(std::size_t n) const {
    if (n > mTags.size() - mFloor || mTags.size() < mFloor)
      throwOperandStackUnderflow();
  }
  /// Removes n entries of values; with keepTop, those beneath the last one,
  /// which moves down over them.
  template <typename T>
  [[gnu::always_inline]] static void dropBeneathTop(std::vector<T>& values, std::size_t n, bool keepTop) {
    if (n == 0)
      return;
    if (keepTop) {
      T top = std::move(values.back());
      values.resize(values.size() - n);
      values.back() = std::move(top);
    } else {
      values.resize(values.size() - n);
    }
  }
  template <typename T, typename F> [[gnu::always_inline]] auto testTwoUnchecked(std::vector<T>& values, F f) {
    const std::size_t n = values.size();
    const auto r = f(values[n - 2], values[n - 1]);
    values.resize(n - 2);
    mTags.resize(mTags.size() - 2);
    return r;
  }
  /// Removes the top n entries; the caller has checked them.
  void removeTop(std::size_t n);
  /// Appends copies of source's entries [from, to); source may be this stack.
  void appendRange(const OperandStack& source, std::size_t from, std::size_t to);
  template <typename T> static T& element(std::vector<T>& values, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= values.size())
      throwOperandStackTypeMismatch();
    return values[static_cast<std::size_t>(index)];
  }

  std::vector<int32_t> mTags;
  std::vector<int32_t> mInts;
  std::vector<double> mDoubles;
  std::vector<StackObject> mObjects;
  std::size_t mFloor = 0;
};

#endif // VRD_CORE_RULES_OPERANDSTACK_H
