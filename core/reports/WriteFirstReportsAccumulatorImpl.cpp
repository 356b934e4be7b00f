//===- core/reports/WriteFirstReportsAccumulatorImpl.cpp - First value ----===//
#include "core/reports/WriteFirstReportsAccumulatorImpl.h"

#include "vrdx/Reports.h"

namespace vrdx {

namespace {

// The count is taken first and each entry copied before the target grows,
// so a target handed back in as the incoming set stays readable.
template <typename List> void writeFirst(List& target, const List& incoming, std::set<ReportText>& written) {
  const size_t count = incoming.size();
  for (size_t i = 0; i < count; ++i) {
    typename List::value_type entry = incoming[i];
    if (written.insert(entry.first).second)
      target.push_back(std::move(entry));
  }
}

} // namespace

WriteFirstReportsAccumulatorImpl::~WriteFirstReportsAccumulatorImpl() = default;

void WriteFirstReportsAccumulatorImpl::add(TargetMap& targets, uint32_t targetKey,
                                           const std::shared_ptr<Reports>& reports) {
  std::shared_ptr<Reports>& target = targets[targetKey];
  if (!target)
    target = std::make_shared<Reports>();
  if (!reports)
    return;
  WrittenKeys& written = mWritten[targetKey];
  writeFirst(target->mBools, reports->mBools, written.mBools);
  writeFirst(target->mFloats, reports->mFloats, written.mFloats);
  writeFirst(target->mStrings, reports->mStrings, written.mStrings);
}

void WriteFirstReportsAccumulatorImpl::finalize(TargetMap&) {}

} // namespace vrdx
