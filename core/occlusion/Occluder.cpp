//===- core/occlusion/Occluder.cpp - Occlusion queries of rules -----------===//
#include "core/occlusion/Occluder.h"

Occluder::~Occluder() = default;
