//===- core/vrdx/Reports.cpp - vrdx::Reports --------------------------------===//
#include "vrdx/Reports.h"

#include <algorithm>
#include <utility>

namespace vrdx {

namespace {

// The count is read before the list grows and the room made first, so a list
// appended to itself copies exactly its former entries from storage that no
// longer moves. The room grows geometrically: accumulators append a few
// entries at a time to one set, and an exact reserve would move the whole
// list on every append.
template <typename List> void appendList(List& target, const List& source) {
  const size_t count = source.size();
  if (target.size() + count > target.capacity())
    target.reserve(std::max(target.size() + count, 2 * target.capacity()));
  for (size_t i = 0; i < count; ++i)
    target.push_back(source[i]);
}

} // namespace

Reports::Reports() = default;

Reports::Reports(const BoolReportEntries& bools, const FloatReportEntries& floats, const StringReportEntries& strings)
    : mBools(bools), mFloats(floats), mStrings(strings) {}

Reports::Reports(const Reports& other) = default;

Reports::Reports(Reports&& other) noexcept
    : mBools(std::move(other.mBools)), mFloats(std::move(other.mFloats)), mStrings(std::move(other.mStrings)) {
  // A moved-from vector is only "valid but unspecified"; callers rely on empty.
  other.mBools.clear();
  other.mFloats.clear();
  other.mStrings.clear();
}

Reports& Reports::operator=(const Reports& other) = default;

Reports& Reports::operator=(Reports&& other) noexcept {
  if (this != &other) {
    mBools = std::move(other.mBools);
    mFloats = std::move(other.mFloats);
    mStrings = std::move(other.mStrings);
    other.mBools.clear();
    other.mFloats.clear();
    other.mStrings.clear();
  }
  return *this;
}

Reports::~Reports() = default;

void Reports::append(const std::shared_ptr<Reports>& other) {
  if (!other)
    return;
  appendList(mBools, other->mBools);
  appendList(mFloats, other->mFloats);
  appendList(mStrings, other->mStrings);
}

} // namespace vrdx
