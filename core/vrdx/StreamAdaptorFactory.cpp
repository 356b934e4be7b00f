//===- core/vrdx/StreamAdaptorFactory.cpp - vrdx::StreamAdaptorFactory ----===//
#include "vrdx/StreamAdaptorFactory.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
StreamAdaptorFactory::~StreamAdaptorFactory() = default;

} // namespace vrdx
