//===- core/processor/ShapeStack.h - The shapes a running rule changes ----===//
#ifndef VRD_CORE_PROCESSOR_SHAPESTACK_H
#define VRD_CORE_PROCESSOR_SHAPESTACK_H

#include <cstddef>
#include <deque>
#include <memory>

class AttributeDependencyRecorder;
class Shape;

/// The processor's stack of owned shapes, the current shape on top, linked
/// to the processor's attribute dependency recorder when it has one.
class ShapeStack {
public:
  ShapeStack();
  ~ShapeStack();
  ShapeStack(const ShapeStack&) = delete;
  ShapeStack& operator=(const ShapeStack&) = delete;

  void push(std::unique_ptr<Shape> shape);
  /// The current shape. With \p record set, a dependency on shape state is
  /// first noted in the recorder's open record, when there is one. Throws
  /// std::runtime_error "SPU: shape stack underflow." when empty.
  Shape* top(bool record);
  /// Removes the top shape without deleting it (underflow as above).
  std::unique_ptr<Shape> pop();
  std::size_t size() const { return mShapes.size(); }
  bool empty() const { return mShapes.empty(); }
  /// Deletes the shapes from the top down, noting a dependency on shape
  /// state in the recorder's open record for each.
  void clear();

  /// Not owned; null without read tracking.
  AttributeDependencyRecorder* mAccessRecorder = nullptr;

private:
  std::deque<std::unique_ptr<Shape>> mShapes;
};

#endif // VRD_CORE_PROCESSOR_SHAPESTACK_H
