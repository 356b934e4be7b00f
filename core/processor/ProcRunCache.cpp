//===- core/processor/ProcRunCache.cpp - Scratch state of one thread's runs ===//
#include "core/processor/ProcRunCache.h"

#include "core/processor/Processor.h"

ProcRunCache::~ProcRunCache() = default;
