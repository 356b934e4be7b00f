//===- core/vrdx/Table.cpp - vrdx::Table ----------------------------------===//
#include "vrdx/Table.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
Table::~Table() = default;

} // namespace vrdx
