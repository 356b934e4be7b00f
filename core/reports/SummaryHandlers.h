//===- core/reports/SummaryHandlers.h - Folding the values of one key -----===//
#ifndef VRD_CORE_REPORTS_SUMMARYHANDLERS_H
#define VRD_CORE_REPORTS_SUMMARYHANDLERS_H

#include "vrdx/ReportEntries.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Reports;

/// Orders key texts by code unit, a proper prefix first.
struct ReportTextLess {
  bool operator()(const std::wstring* a, const std::wstring* b) const { return *a < *b; }
};

/// Values by key text, in the order keys were first met, for the few keys a
/// report set usually holds: a linear search while small, an ordered index
/// once it grows.
template <typename T> class KeyTable {
public:
  /// The value of \p key, default-made when the key is new.
  T& operator[](const std::wstring* key) {
    if (mIndex.empty()) {
      for (auto& entry : mEntries)
        if (*entry.first == *key)
          return entry.second;
      if (mEntries.size() < kLinearLimit) {
        mEntries.emplace_back(key, T());
        return mEntries.back().second;
      }
      for (size_t i = 0; i < mEntries.size(); ++i)
        mIndex.emplace(mEntries[i].first, i);
    }
    const auto found = mIndex.find(key);
    if (found != mIndex.end())
      return mEntries[found->second].second;
    mIndex.emplace(key, mEntries.size());
    mEntries.emplace_back(key, T());
    return mEntries.back().second;
  }

  /// The entries in ascending key text order; the table is used up.
  std::vector<std::pair<const std::wstring*, T>> takeSorted() {
    std::sort(mEntries.begin(), mEntries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    mIndex.clear();
    return std::move(mEntries);
  }

private:
  static constexpr size_t kLinearLimit = 16;
  std::vector<std::pair<const std::wstring*, T>> mEntries;
  std::map<const std::wstring*, size_t, ReportTextLess> mIndex;
};

/// Folds the values of one key. Each kind takes the values of its own type;
/// the other two adds ignore theirs, because the first list that holds a key
/// decides its handler.
class Handler {
public:
  virtual ~Handler();
  virtual void add(const ReportText& value);
  virtual void add(bool value);
  virtual void add(double value);
  /// Appends the handler's results under \p key (plus suffixes) to the list
  /// of its value type in \p out.
  virtual void emit(const std::wstring& key, Reports& out) const = 0;
};

/// The string values of a key with their occurrence counts. It yields the
/// value met most often; on a tie the one met first.
class StringTally {
public:
  void add(const ReportText& value);
  /// Empty text when nothing was added.
  const std::wstring& winner() const;

private:
  std::vector<std::pair<ReportText, uint64_t>> mCounts; // in the order first met
  std::map<const std::wstring*, size_t, ReportTextLess> mIndex;
};

/// Handlers of the sum (suffix "" for the sum accumulator).
std::unique_ptr<Handler> makeFloatSum(std::wstring suffix);
std::unique_ptr<Handler> makeBoolSum(std::wstring suffix);
std::unique_ptr<Handler> makeStringSum(std::wstring suffix);

/// Handlers of sum and average ("_sum" and "_avg").
std::unique_ptr<Handler> makeFloatAvgSum();
std::unique_ptr<Handler> makeBoolAvgSum();
std::unique_ptr<Handler> makeStringAvgSum();

/// Handlers of minimum and maximum ("_min" and "_max").
std::unique_ptr<Handler> makeFloatMinMaxer();
std::unique_ptr<Handler> makeBoolMinMaxer();
std::unique_ptr<Handler> makeStringMinMaxer();

} // namespace vrdx

#endif // VRD_CORE_REPORTS_SUMMARYHANDLERS_H
