//===- tests/core/shapeops/ScatterTrees.h - Trees of scatter as views show them ===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_SCATTERTREES_H
#define VRD_TESTS_CORE_SHAPEOPS_SCATTERTREES_H

#include "util/Vector.h"

#include "vrdx/GenerateContext.h"
#include "vrdx/SRLError.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scattertrees {

using V = util::Vector3<double>;

/// What the encode step saw of one shape.
struct Seen {
  int32_t id = 0;
  int32_t parent = 0;
  int32_t seed = 0;
  V position, rotation, size;
  std::vector<std::wstring> errors;
};

inline double builtin(const vrdx::Shape& shape, const wchar_t* key) {
  const std::wstring name(key);
  EXPECT_TRUE(shape.hasKey(name)) << std::string(name.begin(), name.end());
  return shape.getType(name) == vrdx::Attributable::PT_INT ? shape.getInt(name) : shape.getFloat(name);
}

/// Every shape of the tree, breadth first.
inline std::vector<Seen> walk(vrdx::GenerateContext& context, size_t index) {
  std::vector<Seen> out;
  const auto shapes = vrdx::BreadthFirstIterator::create(context, index);
  while (const auto shape = shapes->getNext()) {
    Seen s;
    s.id = shape->getID();
    s.parent = shape->getParentID();
    s.seed = static_cast<int32_t>(builtin(*shape, L"seedian"));
    s.position = V(builtin(*shape, L"scope.tx"), builtin(*shape, L"scope.ty"), builtin(*shape, L"scope.tz"));
    s.rotation = V(builtin(*shape, L"scope.rx"), builtin(*shape, L"scope.ry"), builtin(*shape, L"scope.rz"));
    s.size = V(builtin(*shape, L"scope.sx"), builtin(*shape, L"scope.sy"), builtin(*shape, L"scope.sz"));
    for (const auto& error : shape->getErrors())
      s.errors.push_back(error->message);
    out.push_back(s);
  }
  return out;
}

/// The shapes the successors of the points made: the children of the root
/// with a scope of zero size (a root without successors gets a leaf of its
/// own size instead).
inline std::vector<Seen> points(const std::vector<Seen>& tree) {
  std::vector<Seen> out;
  for (const Seen& s : tree)
    if (!tree.empty() && s.parent == tree.front().id && s.id != tree.front().id && s.size == V(0, 0, 0))
      out.push_back(s);
  return out;
}

} // namespace scattertrees

#endif // VRD_TESTS_CORE_SHAPEOPS_SCATTERTREES_H
