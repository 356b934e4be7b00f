//===- core/attributes/BuiltinDispatch.cpp - Dispatch helpers -------------===//
#include "core/attributes/BuiltinDispatch.h"

#include <atomic>
#include <cstddef>

namespace vrdx {
namespace builtin_dispatch {

static std::atomic<unsigned>& buildCounter(BuiltinTableId id) {
  // Function-local, so the counters are ready even for a table built during start-up; all begin at
  // zero, and BuiltinTableId::Count is the size, not a valid index.
  static std::atomic<unsigned> counters[static_cast<std::size_t>(BuiltinTableId::Count)] = {};
  return counters[static_cast<std::size_t>(id)];
}

void countTableBuild(BuiltinTableId id) {
  // Relaxed order loses no increment; it publishes no other data.
  buildCounter(id).fetch_add(1, std::memory_order_relaxed);
}

unsigned tableBuildCount(BuiltinTableId id) {
  return buildCounter(id).load(std::memory_order_relaxed);
}

const std::wstring& emptyString() {
  static const std::wstring empty;
  return empty;
}

} // namespace builtin_dispatch
} // namespace vrdx
