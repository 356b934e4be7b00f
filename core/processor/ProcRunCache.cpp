//===- core/processor/ProcRunCache.cpp - Scratch state of one thread's runs ===//
#include "core/processor/ProcRunCache.h"

ProcRunCache::~ProcRunCache() = default;
