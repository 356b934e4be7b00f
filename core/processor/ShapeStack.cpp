//===- core/processor/ShapeStack.cpp - The shapes a running rule changes --===//
#include "core/processor/ShapeStack.h"

#include "core/processor/AttributeDependencyRecorder.h"
#include "core/shapes/Shape.h"

#include <stdexcept>

// Owns the shapes a rule works on and hands out the top one as a raw pointer, valid while that
// shape stays alive. Reading the top or clearing the stack can note a dependency in the linked
// recorder; push and pop note none.
ShapeStack::ShapeStack() = default;
ShapeStack::~ShapeStack() = default;

static void throwShapeStackUnderflow() {
  throw std::runtime_error("SPU: shape stack underflow.");
}

void ShapeStack::push(std::unique_ptr<Shape> shape) {
  mShapes.push_back(std::move(shape));
}

Shape* ShapeStack::top(bool record) {
  if (mShapes.empty())
    throwShapeStackUnderflow();
  if (record && mAccessRecorder != nullptr)
    mAccessRecorder->recordNonAttribute();
  return mShapes.back().get();
}

std::unique_ptr<Shape> ShapeStack::pop() {
  if (mShapes.empty())
    throwShapeStackUnderflow();
  std::unique_ptr<Shape> shape = std::move(mShapes.back());
  mShapes.pop_back();
  return shape;
}

void ShapeStack::clear() {
  while (!mShapes.empty()) {
    // The dependency is noted before the shape is destroyed, once per shape, and an empty stack
    // notes nothing.
    if (mAccessRecorder != nullptr)
      mAccessRecorder->recordNonAttribute();
    mShapes.pop_back();
  }
}
