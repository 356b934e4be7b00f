//===- core/reports/SummaryHandlers.cpp - Folding the values of one key ---===//
#include "core/reports/SummaryHandlers.h"

#include "vrdx/Reports.h"

#include <limits>
#include <utility>

namespace vrdx {

namespace {

// Every emitted key and text is a new string, never one of the tree's.
ReportText text(const std::wstring& key, const wchar_t* suffix) {
  auto out = std::make_shared<std::wstring>();
  // Reserves the full length up front, so the two appends need no further growth.
  out->reserve(key.size() + std::char_traits<wchar_t>::length(suffix));
  out->append(key).append(suffix);
  return out;
}

ReportText suffixed(const std::wstring& key, const std::wstring& suffix) {
  return text(key, suffix.c_str());
}

ReportText copyOf(const std::wstring& value) {
  return std::make_shared<const std::wstring>(value);
}

// Adds up the values of one key. The count is not used by this emit; it is kept for the average in
// FloatAvgSum.
class FloatSum : public Handler {
public:
  explicit FloatSum(std::wstring suffix) : mSuffix(std::move(suffix)) {}
  void add(double value) override {
    mSum += value;
    ++mCount;
  }
  void emit(const std::wstring& key, Reports& out) const override {
    out.mFloats.emplace_back(suffixed(key, mSuffix), mSum);
  }

protected:
  std::wstring mSuffix;
  double mSum = 0.0;
  uint64_t mCount = 0;
};

// The sum of bools is a logical or: false, true, false leaves mTrues at 1 and emits true.
class BoolSum : public Handler {
public:
  explicit BoolSum(std::wstring suffix) : mSuffix(std::move(suffix)) {}
  void add(bool value) override {
    mTrues += value ? 1 : 0;
    ++mCount;
  }
  void emit(const std::wstring& key, Reports& out) const override {
    out.mBools.emplace_back(suffixed(key, mSuffix), mTrues > 0);
  }

protected:
  std::wstring mSuffix;
  uint64_t mTrues = 0;
  uint64_t mCount = 0;
};

// Texts are not joined. The sum is the text met most often, so "a", "b", "b" emits "b".
class StringSum : public Handler {
public:
  explicit StringSum(std::wstring suffix) : mSuffix(std::move(suffix)) {}
  void add(const ReportText& value) override { mTally.add(value); }
  void emit(const std::wstring& key, Reports& out) const override {
    out.mStrings.emplace_back(suffixed(key, mSuffix), copyOf(mTally.winner()));
  }

protected:
  std::wstring mSuffix;
  StringTally mTally;
};

// Emits the sum and then the mean: 1.0, 2.0 and 6.0 give 9.0 and 3.0.
class FloatAvgSum final : public FloatSum {
public:
  FloatAvgSum() : FloatSum(L"_sum") {}
  void emit(const std::wstring& key, Reports& out) const override {
    FloatSum::emit(key, out);
    // The count is at least 1 here, because feed makes a handler only when it has a value of that
    // type to add at once.
    out.mFloats.emplace_back(text(key, L"_avg"), mSum / static_cast<double>(mCount));
  }
};

class BoolAvgSum final : public BoolSum {
public:
  BoolAvgSum() : BoolSum(L"_sum") {}
  void emit(const std::wstring& key, Reports& out) const override {
    BoolSum::emit(key, out);
    // The average is a majority vote in which a tie counts as true: 1 true of 2 gives 2 >= 2,
    // true, while 1 of 3 gives 2 >= 3, false.
    out.mBools.emplace_back(text(key, L"_avg"), 2 * mTrues >= mCount);
  }
};

// Sum and average are the same text. The winner is looked up once here instead of a second time
// through StringSum::emit.
class StringAvgSum final : public StringSum {
public:
  StringAvgSum() : StringSum(L"_sum") {}
  void emit(const std::wstring& key, Reports& out) const override {
    const std::wstring& winner = mTally.winner();
    out.mStrings.emplace_back(text(key, L"_sum"), copyOf(winner));
    out.mStrings.emplace_back(text(key, L"_avg"), copyOf(winner));
  }
};

class FloatMinMaxer final : public Handler {
public:
  // NaN fails both comparisons and so changes neither.
  void add(double value) override {
    if (value < mMin)
      mMin = value;
    if (value > mMax)
      mMax = value;
  }
  void emit(const std::wstring& key, Reports& out) const override {
    out.mFloats.emplace_back(text(key, L"_min"), mMin);
    out.mFloats.emplace_back(text(key, L"_max"), mMax);
  }

private:
  // The bounds start at opposite ends, so that the first finite value sets both. The lower end is
  // the negated max(), since min() of a double is its smallest positive normal value.
  double mMin = std::numeric_limits<double>::max();
  double mMax = -std::numeric_limits<double>::max();
};

// Minimum is a logical and, maximum a logical or: true and false together give min false and max
// true.
class BoolMinMaxer final : public Handler {
public:
  void add(bool value) override {
    mMin = mMin && value;
    mMax = mMax || value;
  }
  void emit(const std::wstring& key, Reports& out) const override {
    out.mBools.emplace_back(text(key, L"_min"), mMin);
    out.mBools.emplace_back(text(key, L"_max"), mMax);
  }

private:
  // The start values are neutral for their operators: true for the and, false for the or.
  bool mMin = true;
  bool mMax = false;
};

class StringMinMaxer final : public Handler {
public:
  // An empty current bound counts as not yet set, so the first value sets
  // both and an empty text only stays when every value is empty.
  void add(const ReportText& value) override {
    if (mMin == nullptr || mMin->empty() || *value < *mMin)
      mMin = value;
    if (mMax == nullptr || mMax->empty() || *value > *mMax)
      mMax = value;
  }
  void emit(const std::wstring& key, Reports& out) const override {
    // The pointers are null until a string is added, so emit tests them before it reads the text.
    out.mStrings.emplace_back(text(key, L"_min"), copyOf(mMin != nullptr ? *mMin : std::wstring()));
    out.mStrings.emplace_back(text(key, L"_max"), copyOf(mMax != nullptr ? *mMax : std::wstring()));
  }

private:
  // Both bounds share the added string objects; the copy is made in emit.
  ReportText mMin;
  ReportText mMax;
};

} // namespace

Handler::~Handler() = default;
// A handler overrides one add, and values of the other types land in these empty ones. Call add
// through a Handler reference or pointer: an override hides the other overloads in its own class,
// where a double passed to a bool handler would convert to bool.
void Handler::add(const ReportText&) {}
void Handler::add(bool) {}
void Handler::add(double) {}

// Finds the text by content, not by address, so equal texts in different string objects are
// counted together under the first one met.
void StringTally::add(const ReportText& value) {
  const auto found = mIndex.find(value.get());
  if (found != mIndex.end()) {
    ++mCounts[found->second].second;
    return;
  }
  // The stored pointer keeps the string alive for the raw pointer that goes into the index. It has
  // to be appended first, as the index takes the position from the new size.
  mCounts.emplace_back(value, 1);
  mIndex.emplace(value.get(), mCounts.size() - 1);
}

const std::wstring& StringTally::winner() const {
  // Static because the method returns a reference.
  static const std::wstring kNothing;
  const std::pair<ReportText, uint64_t>* best = nullptr;
  // The strict comparison keeps the earlier text on a tie: counts of 2 for "a" and then 2 for "b"
  // yield "a".
  for (const auto& counted : mCounts)
    if (best == nullptr || counted.second > best->second)
      best = &counted;
  return best != nullptr ? *best->first : kNothing;
}

// The handler classes are local to this source file, so other code obtains them through these
// factories.
std::unique_ptr<Handler> makeFloatSum(std::wstring suffix) {
  return std::make_unique<FloatSum>(std::move(suffix));
}
std::unique_ptr<Handler> makeBoolSum(std::wstring suffix) {
  return std::make_unique<BoolSum>(std::move(suffix));
}
std::unique_ptr<Handler> makeStringSum(std::wstring suffix) {
  return std::make_unique<StringSum>(std::move(suffix));
}
std::unique_ptr<Handler> makeFloatAvgSum() {
  return std::make_unique<FloatAvgSum>();
}
std::unique_ptr<Handler> makeBoolAvgSum() {
  return std::make_unique<BoolAvgSum>();
}
std::unique_ptr<Handler> makeStringAvgSum() {
  return std::make_unique<StringAvgSum>();
}
std::unique_ptr<Handler> makeFloatMinMaxer() {
  return std::make_unique<FloatMinMaxer>();
}
std::unique_ptr<Handler> makeBoolMinMaxer() {
  return std::make_unique<BoolMinMaxer>();
}
std::unique_ptr<Handler> makeStringMinMaxer() {
  return std::make_unique<StringMinMaxer>();
}

} // namespace vrdx
