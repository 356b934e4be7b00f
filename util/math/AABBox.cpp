//===- util/math/AABBox.cpp - Axis-aligned boxes measured in the x-z plane ===//
//
// The key functions: the boxes' type information and virtual tables live in
// the core once, however many plug-ins use them.
//
//===----------------------------------------------------------------------===//
#include "util/AABBox.h"
#include "util/RTree.h"

namespace util {

IBBox::~IBBox() = default;
AABBox::~AABBox() = default;
IEntry::~IEntry() = default;
INode::~INode() = default;

} // namespace util
