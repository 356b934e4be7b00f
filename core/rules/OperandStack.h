//===- core/rules/OperandStack.h - Typed operand stack of the interpreter -===//
//
// One typed column per value kind plus a column of kind tags that records
// the interleaving, so pushes and pops store plain values without boxing. The
// same record holds the locals of every active call and the stored rule
// arguments of a pending shape.
//
// The columns share one capacity and the stack keeps its own counts: a push
// compares one count with the capacity whatever its kind, a pop one count
// with the floor, and neither derives a size from a column's end.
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
#include <cstring>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class Frame;

// The failure paths stay out of line and cold, so the checked push and pop
// bodies are small enough to inline into the interpreter loop.
/// Throws std::runtime_error "SPU: operand stack underflow.".
[[noreturn, gnu::cold, gnu::noinline]] void throwOperandStackUnderflow();
/// Throws std::runtime_error "SPU: operand stack overflow.".
[[noreturn, gnu::cold, gnu::noinline]] void throwOperandStackOverflow();

/// A read-only view of one column of an operand stack, bottom first; valid
/// until the stack changes. Compares equal to a vector of the same values.
template <typename T> class StackColumn {
public:
  using value_type = T;
  using iterator = const T*;
  using const_iterator = const T*;

  StackColumn(const T* data, std::size_t size) : mData(data), mSize(size) {}

  const T* begin() const { return mData; }
  const T* end() const { return mData + mSize; }
  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  const T& operator[](std::size_t i) const { return mData[i]; }
  /// std::out_of_range beyond the top.
  const T& at(std::size_t i) const {
    if (i >= mSize)
      throw std::out_of_range("operand stack column index out of range");
    return mData[i];
  }
  const T& front() const { return mData[0]; }
  const T& back() const { return mData[mSize - 1]; }
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); } // NOLINT: reads like the vector it was

  friend bool operator==(const StackColumn& a, const StackColumn& b) {
    if (a.mSize != b.mSize)
      return false;
    for (std::size_t i = 0; i < a.mSize; ++i)
      if (!(a.mData[i] == b.mData[i]))
        return false;
    return true;
  }
  friend bool operator==(const StackColumn& a, const std::vector<T>& b) { return a == StackColumn(b.data(), b.size()); }
  friend bool operator==(const std::vector<T>& a, const StackColumn& b) { return b == a; }
  friend bool operator!=(const StackColumn& a, const StackColumn& b) { return !(a == b); }
  friend bool operator!=(const StackColumn& a, const std::vector<T>& b) { return !(a == b); }

private:
  const T* mData;
  std::size_t mSize;
};

class OperandStack {
  /// Where one column starts in the block of all columns; owns nothing.
  template <typename T> struct Column {
    T* get() const { return mStart; }
    T& operator[](std::size_t i) const { return mStart[i]; }
    T* mStart = nullptr;
  };

public:
  /// Tag values, stored and compared as 32-bit ints.
  static constexpr int32_t INT = 0;
  static constexpr int32_t DOUBLE = 1;
  static constexpr int32_t OBJECT = 2;
  /// No stack grows beyond this many entries.
  static constexpr std::size_t kMaxDepth = std::size_t(1) << 20;
  /// Runs of default locals up to this length are pushed without a loop.
  static constexpr std::size_t kShortRun = 4;

  OperandStack() = default;
  ~OperandStack() { releaseColumns(); }
  OperandStack(const OperandStack& other) : mFloor(other.mFloor) { pushAll(other); }
  OperandStack& operator=(const OperandStack& other) {
    if (this != &other) {
      clear();
      pushAll(other);
      mFloor = other.mFloor;
    }
    return *this;
  }
  OperandStack(OperandStack&& other) noexcept { swap(other); }
  OperandStack& operator=(OperandStack&& other) noexcept {
    if (this != &other) {
      OperandStack moved(std::move(other));
      swap(moved);
    }
    return *this;
  }

  // Each push reads the counts and column starts before it stores: the
  // project builds without strict aliasing, so the compiler would otherwise
  // read them again after storing the value, and the next push finds the
  // counts it needs in the registers that stored them.
  [[gnu::always_inline]] void pushInt(int32_t value) { push(mInts, mIntCount, INT, value); }
  [[gnu::always_inline]] void pushDouble(double value) { push(mDoubles, mDoubleCount, DOUBLE, value); }
  [[gnu::always_inline]] void pushObject(StackObject value) {
    checkRoom(1);
    mObjects[mObjectCount++] = std::move(value);
    mTags[mDepth++] = OBJECT;
  }

  /// Pops of the kind on top, above the floor; anything else throws the
  /// underflow or type-mismatch error and leaves the stack unchanged.
  [[gnu::always_inline]] int32_t popInt() {
    checkTop(INT);
    --mDepth;
    return mInts[--mIntCount];
  }
  [[gnu::always_inline]] double popDouble() {
    checkTop(DOUBLE);
    --mDepth;
    return mDoubles[--mDoubleCount];
  }
  [[gnu::always_inline]] StackObject popObject() {
    checkTop(OBJECT);
    --mDepth;
    return std::move(mObjects[--mObjectCount]);
  }
  /// Pops an object of T's kind; the null object answers null. Another kind
  /// throws the type-mismatch error and leaves the stack unchanged.
  template <typename T> std::shared_ptr<T> popObjectAs() {
    checkTop(OBJECT);
    std::shared_ptr<T> value = mObjects[mObjectCount - 1].as<T>();
    --mDepth;
    mObjects[--mObjectCount] = StackObject();
    return value;
  }

  /// Binary operations of the interpreter: the two entries on top (x beneath
  /// y) are replaced by f(x, y). When both are of the operand kind and above
  /// the floor, the result is written in place; anything else takes the two
  /// checked pops and the push, so failures and the stack they leave are the
  /// same as theirs.
  template <typename F> [[gnu::always_inline]] void combineDoubles(F f) {
    if (hasTwoOnTop(DOUBLE)) {
      double& x = mDoubles[mDoubleCount - 2];
      x = f(x, mDoubles[mDoubleCount - 1]);
      --mDoubleCount;
      --mDepth;
      return;
    }
    const double y = popDouble(), x = popDouble();
    pushDouble(f(x, y));
  }
  template <typename F> [[gnu::always_inline]] void combineInts(F f) {
    if (hasTwoOnTop(INT)) {
      int32_t& x = mInts[mIntCount - 2];
      x = f(x, mInts[mIntCount - 1]);
      --mIntCount;
      --mDepth;
      return;
    }
    const int32_t y = popInt(), x = popInt();
    pushInt(f(x, y));
  }
  /// As combineDoubles, with an int result (the comparisons).
  template <typename F> [[gnu::always_inline]] void compareDoubles(F f) {
    if (hasTwoOnTop(DOUBLE)) {
      const int32_t r = f(mDoubles[mDoubleCount - 2], mDoubles[mDoubleCount - 1]);
      mDoubleCount -= 2;
      --mDepth;
      mTags[mDepth - 1] = INT;
      mInts[mIntCount++] = r;
      return;
    }
    const double y = popDouble(), x = popDouble();
    pushInt(f(x, y));
  }
  /// Pops two ints (x beneath y) and answers f(x, y); failures as popInt's.
  template <typename F> [[gnu::always_inline]] bool testInts(F f) {
    if (hasTwoOnTop(INT)) {
      const bool r = f(mInts[mIntCount - 2], mInts[mIntCount - 1]);
      mIntCount -= 2;
      mDepth -= 2;
      return r;
    }
    const int32_t y = popInt(), x = popInt();
    return f(x, y);
  }

  /// The tops of a stack's columns held apart from it, with unchecked forms
  /// of the pushes and pops, for methods whose stack shape the bytecode
  /// verifier proved (core/rules/BytecodeVerifier.h): the interpreter has
  /// checked the depth and kinds above the frame's base and reserved the
  /// room for the method's deepest stack when it entered or resumed the
  /// frame. Held in locals of the interpreter loop, the four tops stay in
  /// registers from one instruction to the next. Kept in the stack, they
  /// would be reloaded and stored by every instruction: the loop also calls
  /// code that reads the stack, and any value it stores might be one of them
  /// for all the compiler knows (the project builds without strict
  /// aliasing). Anything else that reads or changes the stack needs settle()
  /// first, and a fresh cursor after.
  class Cursor {
  public:
    [[gnu::always_inline]] void pushInt(int32_t value) {
      *mIntTop++ = value;
      *mTagTop++ = INT;
    }
    [[gnu::always_inline]] void pushDouble(double value) {
      *mDoubleTop++ = value;
      *mTagTop++ = DOUBLE;
    }
    [[gnu::always_inline]] void pushObject(StackObject value) {
      *mObjectTop++ = std::move(value);
      *mTagTop++ = OBJECT;
    }
    [[gnu::always_inline]] int32_t popInt() {
      --mTagTop;
      return *--mIntTop;
    }
    [[gnu::always_inline]] double popDouble() {
      --mTagTop;
      return *--mDoubleTop;
    }
    /// Moving out leaves the slot empty, as every slot above the top is.
    [[gnu::always_inline]] StackObject popObject() {
      --mTagTop;
      return std::move(*--mObjectTop);
    }
    template <typename F> [[gnu::always_inline]] void combineDoubles(F f) {
      --mTagTop;
      --mDoubleTop;
      mDoubleTop[-1] = f(mDoubleTop[-1], mDoubleTop[0]);
    }
    template <typename F> [[gnu::always_inline]] void combineInts(F f) {
      --mTagTop;
      --mIntTop;
      mIntTop[-1] = f(mIntTop[-1], mIntTop[0]);
    }
    /// Pop two doubles or two ints (x beneath y) and answer f(x, y).
    template <typename F> [[gnu::always_inline]] auto testDoubles(F f) {
      mTagTop -= 2;
      mDoubleTop -= 2;
      return f(mDoubleTop[0], mDoubleTop[1]);
    }
    template <typename F> [[gnu::always_inline]] bool testInts(F f) {
      mTagTop -= 2;
      mIntTop -= 2;
      return f(mIntTop[0], mIntTop[1]);
    }
    [[gnu::always_inline]] int32_t topTag() const { return mTagTop[-1]; }
    [[gnu::always_inline]] double& topDouble() { return mDoubleTop[-1]; }
    [[gnu::always_inline]] const StackObject& topObject() const { return mObjectTop[-1]; }
    // Elements by their index in their column (the locals); the column
    // starts are read from the stack, off the chain of pushes and pops.
    [[gnu::always_inline]] int32_t& intAt(int64_t index) { return mStack->mInts[static_cast<std::size_t>(index)]; }
    [[gnu::always_inline]] double& doubleAt(int64_t index) { return mStack->mDoubles[static_cast<std::size_t>(index)]; }
    [[gnu::always_inline]] StackObject& objectAt(int64_t index) {
      return mStack->mObjects[static_cast<std::size_t>(index)];
    }

    /// The starts of the int and double columns, which stay in place while
    /// the cursor is in use, for a loop to hold in registers as well.
    [[gnu::always_inline]] int32_t* intColumn() const { return mStack->mInts.get(); }
    [[gnu::always_inline]] double* doubleColumn() const { return mStack->mDoubles.get(); }

  private:
    friend class OperandStack;
    [[gnu::always_inline]] explicit Cursor(OperandStack& stack)
        : mStack(&stack), mTagTop(stack.mTags.get() + stack.mDepth), mIntTop(stack.mInts.get() + stack.mIntCount),
          mDoubleTop(stack.mDoubles.get() + stack.mDoubleCount), mObjectTop(stack.mObjects.get() + stack.mObjectCount) {
    }
    OperandStack* mStack;
    int32_t* mTagTop;
    int32_t* mIntTop;
    double* mDoubleTop;
    StackObject* mObjectTop;
  };
  /// The stack as it is now; valid until anything but the cursor changes it.
  [[gnu::always_inline]] Cursor cursor() { return Cursor(*this); }
  /// Takes over the counts of \p cursor, a cursor of this stack.
  [[gnu::always_inline]] void settle(const Cursor& cursor) {
    mDepth = static_cast<std::size_t>(cursor.mTagTop - mTags.get());
    mIntCount = static_cast<std::size_t>(cursor.mIntTop - mInts.get());
    mDoubleCount = static_cast<std::size_t>(cursor.mDoubleTop - mDoubles.get());
    mObjectCount = static_cast<std::size_t>(cursor.mObjectTop - mObjects.get());
  }

  /// Makes room for \p depth entries in all, so that the unchecked pushes up
  /// to that depth stay inside the columns. Overflow beyond kMaxDepth.
  [[gnu::always_inline]] void reserve(std::size_t depth) {
    if (depth > mCapacity)
      grow(depth);
  }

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
  /// floor; nothing changes then. A destination that never held entries gets
  /// room for exactly n.
  void splitOffTop(OperandStack& destination, std::size_t n);
  /// Removes the top n entries whatever their kinds (underflow as above).
  void popN(std::size_t n);
  /// Removes the top ints + doubles + objects entries when the caller knows
  /// how many of each kind they hold (a frame's locals); underflow when they
  /// reach below the floor or a typed column holds fewer.
  void popCounted(std::size_t ints, std::size_t doubles, std::size_t objects) {
    const std::size_t n = ints + doubles + objects;
    checkRemovable(n);
    if (ints > mIntCount || doubles > mDoubleCount || objects > mObjectCount)
      throwOperandStackUnderflow();
    mDepth -= n;
    mIntCount -= ints;
    mDoubleCount -= doubles;
    releaseObjectsAbove(mObjectCount - objects);
  }
  /// How many entries the stack holds, in all and of each kind.
  struct Heights {
    std::size_t depth;
    std::size_t ints;
    std::size_t doubles;
    std::size_t objects;
  };
  // The call and return steps below read every count they need before they
  // store anything: the project builds without strict aliasing, so after any
  // store the compiler would read the counts again, and each such read waits
  // for the store before it.

  /// Pushes n entries tagged kinds[0..n) (each 0, 1 or 2, of which ints,
  /// doubles and objects) holding int 0, double 0.0 and the null object: a
  /// call's default locals. Answers the heights after them in \p after; or
  /// false, changing nothing, when the columns lack room for them (the
  /// caller then pushes them one by one). With n up to kShortRun, kinds
  /// holds kShortRun tags (the rest any kind).
  [[gnu::always_inline]] bool pushDefaults(const int32_t* kinds, std::size_t n, std::size_t ints, std::size_t doubles,
                                           std::size_t objects, Heights& after) {
    const std::size_t depth = mDepth;
    const std::size_t room = mCapacity - depth;
    if (n > room)
      return false;
    const std::size_t intCount = mIntCount, doubleCount = mDoubleCount, objectCount = mObjectCount;
    int32_t* const tags = mTags.get() + depth;
    int32_t* const intValues = mInts.get() + intCount;
    double* const doubleValues = mDoubles.get() + doubleCount;
    after = {depth + n, intCount + ints, doubleCount + doubles, objectCount + objects};
    if (n <= kShortRun && room >= kShortRun) {
      // A whole run of fixed length, whatever n: a few wide moves instead
      // of a loop. Entries above the top hold nothing anybody reads.
      static constexpr int32_t kZeroInts[kShortRun] = {};
      static constexpr double kZeroDoubles[kShortRun] = {};
      std::memcpy(tags, kinds, sizeof(kZeroInts));
      std::memcpy(intValues, kZeroInts, sizeof(kZeroInts));
      std::memcpy(doubleValues, kZeroDoubles, sizeof(kZeroDoubles));
    } else {
      // Separate fills per column would each become a call of memset.
      std::size_t i = 0, d = 0;
      for (std::size_t k = 0; k < n; ++k) {
        const int32_t kind = kinds[k];
        tags[k] = kind;
        if (kind == INT)
          intValues[i++] = 0;
        else if (kind == DOUBLE)
          doubleValues[d++] = 0.0;
      }
    }
    // Object slots above the top already hold the null object.
    mDepth = after.depth;
    mIntCount = after.ints;
    mDoubleCount = after.doubles;
    mObjectCount = after.objects;
    return true;
  }
  /// Whether the columns have room for \p n more entries.
  [[gnu::always_inline]] bool hasRoom(std::size_t n) const { return n <= mCapacity - mDepth; }
  /// As pushDefaults for a run of up to kShortRun defaults on a stack with
  /// room for kShortRun more entries (hasRoom): kinds holds kShortRun tags,
  /// the rest any kind. Answers the heights after them.
  [[gnu::always_inline]] Heights pushShortDefaults(const int32_t* kinds, std::size_t n, std::size_t ints,
                                                   std::size_t doubles, std::size_t objects) {
    const Heights after = {mDepth + n, mIntCount + ints, mDoubleCount + doubles, mObjectCount + objects};
    int32_t* const tags = mTags.get() + (after.depth - n);
    int32_t* const intValues = mInts.get() + (after.ints - ints);
    double* const doubleValues = mDoubles.get() + (after.doubles - doubles);
    int32_t run[kShortRun];
    std::memcpy(run, kinds, sizeof run);
    // A whole run of fixed length, whatever n: a few wide moves instead of
    // a loop. Entries above the top hold nothing anybody reads, and object
    // slots there already hold the null object.
    static constexpr int32_t kZeroInts[kShortRun] = {};
    static constexpr double kZeroDoubles[kShortRun] = {};
    std::memcpy(tags, run, sizeof run);
    std::memcpy(intValues, kZeroInts, sizeof(kZeroInts));
    std::memcpy(doubleValues, kZeroDoubles, sizeof(kZeroDoubles));
    mDepth = after.depth;
    mIntCount = after.ints;
    mDoubleCount = after.doubles;
    mObjectCount = after.objects;
    return after;
  }
  /// The common return: when the stack holds exactly one entry above
  /// \p base, the floor is \p base and the n = ints + doubles + objects
  /// entries beneath it are there in the typed columns, removes those
  /// entries (a frame's locals) under the top one, which stays, and sets the
  /// floor to \p callerFloor. Answers false, changing nothing, otherwise.
  [[gnu::always_inline]] bool returnOverLocals(std::size_t base, std::size_t n, std::size_t ints, std::size_t doubles,
                                               std::size_t objects, std::size_t callerFloor) {
    const std::size_t depth = mDepth;
    if (depth != base + 1 || mFloor != base || depth <= n)
      return false;
    const std::size_t intCount = mIntCount, doubleCount = mDoubleCount, objectCount = mObjectCount;
    int32_t* const tags = mTags.get();
    const int32_t tag = tags[depth - 1];
    // What each typed column keeps: a column holding fewer than its locals
    // wraps to a count with the top bit set (every count is below 2^20).
    const std::size_t intsLeft = intCount - ints, doublesLeft = doubleCount - doubles;
    const std::size_t objectsLeft = objectCount - objects;
    if (static_cast<int64_t>(intsLeft | doublesLeft | objectsLeft) < 0)
      return false;
    // The value's column must hold one entry more than the locals.
    if (tag == INT) {
      if (intsLeft == 0)
        return false;
      int32_t* const values = mInts.get();
      values[intsLeft - 1] = values[intCount - 1];
    } else if (tag == DOUBLE) {
      if (doublesLeft == 0)
        return false;
      double* const values = mDoubles.get();
      values[doublesLeft - 1] = values[doubleCount - 1];
    } else {
      if (objectsLeft == 0)
        return false;
      if (objects > 0) {
        StackObject* const values = mObjects.get();
        values[objectsLeft - 1] = std::move(values[objectCount - 1]);
      }
    }
    tags[depth - 1 - n] = tag;
    mDepth = depth - n;
    mIntCount = intsLeft;
    mDoubleCount = doublesLeft;
    if (objects > 0)
      releaseObjectsAbove(objectsLeft);
    mFloor = callerFloor;
    return true;
  }
  /// Empties all columns without releasing their storage; the floor becomes 0.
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

  std::size_t depth() const { return mDepth; }
  bool empty() const { return mDepth == 0; }
  /// How many entries of each kind the stack holds.
  std::size_t intCount() const { return mIntCount; }
  std::size_t doubleCount() const { return mDoubleCount; }
  std::size_t objectCount() const { return mObjectCount; }
  /// The tag of the top entry; the stack must not be empty.
  int32_t topTag() const { return mTags[mDepth - 1]; }

  /// Removals stop at this depth; reads below it stay allowed.
  std::size_t floor() const { return mFloor; }
  void setFloor(std::size_t floor) { mFloor = floor; }

  /// Checks before a call: at least n entries above the floor whose tags are
  /// kinds[0..n) (mismatch or underflow otherwise).
  [[gnu::always_inline]] void checkArgumentKinds(const int32_t* kinds, std::size_t n) const {
    // Neither sum wraps: the floor stays below kMaxDepth and n counts the
    // entries of a vector.
    if (mFloor + n > mDepth)
      throwOperandStackUnderflow();
    const int32_t* tags = mTags.get() + (mDepth - n);
    for (std::size_t k = 0; k < n; ++k)
      if (tags[k] != kinds[k])
        throwOperandStackTypeMismatch();
  }

  /// The same for n up to 2, given the kinds as the two tags on top read
  /// in one 64-bit load (\p lastTwo) and the mask of the n upper ones.
  [[gnu::always_inline]] void checkArgumentKinds(const int32_t* kinds, std::size_t n, uint64_t lastTwo,
                                                 uint64_t mask) const {
    const std::size_t depth = mDepth;
    if (n <= 2 && depth >= 2 && mFloor + n <= depth) {
      uint64_t tags;
      std::memcpy(&tags, mTags.get() + (depth - 2), sizeof tags);
      if ((tags & mask) != lastTwo)
        throwOperandStackTypeMismatch();
      return;
    }
    checkArgumentKinds(kinds, n);
  }

  /// Checked access to a typed element by its index in its typed column (the
  /// locals); out of range throws the type-mismatch error.
  int32_t& intAt(int64_t index) { return element(mInts.get(), mIntCount, index); }
  double& doubleAt(int64_t index) { return element(mDoubles.get(), mDoubleCount, index); }
  StackObject& objectAt(int64_t index) { return element(mObjects.get(), mObjectCount, index); }

  StackColumn<int32_t> tags() const { return {mTags.get(), mDepth}; }
  StackColumn<int32_t> ints() const { return {mInts.get(), mIntCount}; }
  StackColumn<double> doubles() const { return {mDoubles.get(), mDoubleCount}; }
  StackColumn<StackObject> objects() const { return {mObjects.get(), mObjectCount}; }

private:
  [[gnu::always_inline]] void checkRoom(std::size_t n) {
    // The capacity never exceeds kMaxDepth, so inside it there is no limit
    // to check.
    if (n > mCapacity - mDepth)
      grow(mDepth + n);
  }
  template <typename T>
  [[gnu::always_inline]] void push(const Column<T>& column, std::size_t& count, int32_t tag, T value) {
    const std::size_t depth = mDepth;
    if (depth == mCapacity)
      grow(depth + 1);
    const std::size_t n = count;
    T* const values = column.get();
    int32_t* const tags = mTags.get();
    values[n] = value;
    tags[depth] = tag;
    count = n + 1;
    mDepth = depth + 1;
  }
  [[gnu::always_inline]] void checkTop(int32_t tag) const {
    if (mDepth <= mFloor)
      throwOperandStackUnderflow();
    if (mTags[mDepth - 1] != tag)
      throwOperandStackTypeMismatch();
  }
  [[gnu::always_inline]] bool hasTwoOnTop(int32_t tag) const {
    return mDepth >= mFloor + 2 && mTags[mDepth - 1] == tag && mTags[mDepth - 2] == tag;
  }
  [[gnu::always_inline]] void checkRemovable(std::size_t n) const {
    if (n > mDepth - mFloor || mDepth < mFloor)
      throwOperandStackUnderflow();
  }
  /// Empties the object slots from \p count up: every slot above the top
  /// holds the null object, so removed references are let go at once.
  void releaseObjectsAbove(std::size_t count) {
    while (mObjectCount > count)
      mObjects[--mObjectCount] = StackObject();
  }
  /// Widens every column to hold at least \p depth entries (doubling);
  /// overflow beyond kMaxDepth.
  [[gnu::noinline]] void grow(std::size_t depth);
  /// Widens every column to exactly \p capacity entries (at least the
  /// current one).
  void reallocate(std::size_t capacity);
  /// Destroys the object slots and frees the columns' block.
  void releaseColumns() noexcept;
  void swap(OperandStack& other) noexcept;
  /// Removes the top n entries; the caller has checked them.
  void removeTop(std::size_t n);
  /// Appends copies of source's entries [from, to); source may be this stack.
  void appendRange(const OperandStack& source, std::size_t from, std::size_t to);
  template <typename T> static T& element(T* values, std::size_t count, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= count)
      throwOperandStackTypeMismatch();
    return values[static_cast<std::size_t>(index)];
  }

  // Entries [0, mDepth) of mTags are in use, likewise the counts of the
  // typed columns; all share mCapacity. Object slots above the top hold the
  // null object. Each count sits beside its column rather than beside
  // another count: the compiler would otherwise update neighbouring counts
  // with one vector instruction, which then waits for the separate stores
  // of the last push.
  //
  // One block holds all columns, the objects at its start: a stack costs a
  // single allocation whatever kinds it holds. Most stacks are the stored
  // arguments of pending shapes, made on one thread and freed with their
  // tree on another, and each block freed by another thread than the one
  // that allocated it costs both of them.
  Column<int32_t> mTags;
  std::size_t mDepth = 0;
  Column<int32_t> mInts;
  std::size_t mIntCount = 0;
  Column<double> mDoubles;
  std::size_t mDoubleCount = 0;
  Column<StackObject> mObjects;
  std::size_t mObjectCount = 0;
  std::size_t mCapacity = 0;
  std::size_t mFloor = 0;
};

#endif // VRD_CORE_RULES_OPERANDSTACK_H
