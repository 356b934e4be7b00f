//===- core/derivation/ShapeTreeTraversal.cpp - Walks over a shape tree ---===//
#include "core/derivation/ShapeTree.h"

#include "core/derivation/ShapeVisitor.h"
#include "core/shapes/Shape.h"
#include "util/RuntimeErrorST.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

void ShapeTree::visitBreadthFirst(ShapeVisitor& visitor) const {
  std::deque<const Shape*> queue{mRoot};
  while (!queue.empty()) {
    const Shape* shape = queue.front();
    queue.pop_front();
    visitor.visit(shape);
    queue.insert(queue.end(), shape->mChildren.begin(), shape->mChildren.end());
  }
}

void ShapeTree::visitDepthFirst(ShapeVisitor& visitor) const {
  // Hosts may raise the derivation depth limit without bound, and walks run
  // on the host's thread: an explicit stack instead of recursion. Each entry
  // is a shape and the index of its next child to descend into.
  std::vector<std::pair<const Shape*, size_t>> stack;
  visitor.visit(mRoot);
  stack.emplace_back(mRoot, 0);
  while (!stack.empty()) {
    auto& [shape, next] = stack.back();
    if (next == shape->mChildren.size()) {
      stack.pop_back();
      continue;
    }
    const Shape* child = shape->mChildren[next++];
    visitor.visit(child);
    stack.emplace_back(child, 0);
  }
}

void ShapeTree::visitLeaves(ShapeVisitor& visitor) const {
  for (const Shape* shape : mLeaves)
    visitor.visit(shape);
}

void ShapeTree::visitSelectedShapes(const std::vector<int32_t>& ids, CollectSelectedShapesVisitor& visitor,
                                    std::vector<const Shape*>& target) const {
  visitor.mTarget = &target;
  for (const int32_t id : ids) {
    if (id == 0)
      continue;
    if (id < 0 || static_cast<size_t>(id) >= mIdTable.size() || mIdTable[static_cast<size_t>(id)] == nullptr)
      throw util::RuntimeErrorST("ShapeTree::visitSelectedShapes : illegal id " + std::to_string(id));
    visitor.visit(mIdTable[static_cast<size_t>(id)]);
  }
  visitor.mTarget = nullptr;
}
