//===- tests/core/processor/RowFixtures.h - Calling builtin rows on one shape ===//
#ifndef VRD_TESTS_CORE_PROCESSOR_ROWFIXTURES_H
#define VRD_TESTS_CORE_PROCESSOR_ROWFIXTURES_H

#include "ProcessorFixtures.h"

#include "core/materials/PlenwickShader.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"

#include "vrdx/SRLError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vrdproc {

/// A processor running method "M" over one current shape, calling rows by
/// name and types.
class RowRun {
public:
  // The context is moved into the processor, so use mProcessor to reach it afterwards.
  explicit RowRun(std::shared_ptr<DerivationContext> context = vrdproc::makeContext(), bool tracking = false)
      : mMethod(vrdproc::makeMethod(L"M", 0, {}, 0)), mProcessor(std::move(context), tracking, false, nullptr) {
    vrd::definePlenwickShader();
    mProcessor.mFloatCheck = 0;
    // The method is entered once here and call() goes straight to callBuiltin, so successive rows
    // share this call, the shape stack and the operand stack.
    mProcessor.callMethod(mMethod);
    // Gives shape() something to dereference before a test sets anything up.
    mProcessor.mShapeStack.push(std::make_unique<Shape>());
  }

  // Looks up the top on each use, so a row that pushes or pops a shape changes what this returns.
  Shape& shape() { return *mProcessor.mShapeStack.top(false); }
  // Taken by value so that each mesh can be moved to the heap; an empty list still replaces the
  // proxy, with one built from no meshes.
  void setMeshes(std::vector<util::Mesh> meshes) {
    std::vector<util::Mesh*> owned;
    for (util::Mesh& mesh : meshes)
      owned.push_back(new util::Mesh(std::move(mesh)));
    shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", owned)));
  }

  OperandStack& stack() { return mProcessor.mOperandStack; }
  // Enum arguments go on as objects, not ints, with only mValue set.
  void pushEnum(int32_t value) {
    auto e = std::make_shared<SRB::Enum>();
    e->mValue = value;
    stack().pushObject(e);
  }
  // Push the row's arguments first. ASSERT_LT can only return from a void function, so the result
  // stays on the stack for the caller to pop.
  void call(const char* name, const char* types) {
    const uint32_t index = BuiltinDispatch::findRow(name, types);
    ASSERT_LT(index, kBuiltinCount) << name << "(" << types << ")";
    mProcessor.callBuiltin(stack(), index);
  }
  double floatOf(const char* name, const char* types = "") {
    call(name, types);
    return stack().popDouble();
  }
  // Booleans come back as ints, any nonzero value counting as true.
  bool boolOf(const char* name, const char* types = "") {
    call(name, types);
    return stack().popInt() != 0;
  }
  GC::StringArrayPtr stringsOf(const char* name, const char* types = "") {
    call(name, types);
    return stack().popObjectAs<GC::StringArray>();
  }
  // Copies the text so that tests compare contents, not pointers; elements must not be null.
  std::vector<std::wstring> texts(const GC::StringArray& array) {
    std::vector<std::wstring> out;
    for (const GC::StringPtr& s : array.elements())
      out.push_back(*s);
    return out;
  }
  /// The messages reported since the last call, emptied.
  std::vector<std::wstring> messages() {
    std::vector<std::wstring> out;
    for (const auto& e : mProcessor.mErrors)
      out.push_back(e->message);
    mProcessor.mErrors.clear();
    return out;
  }

  // Declared before mProcessor, so it is built before the constructor uses it and destroyed after
  // the processor.
  SRB::Method mMethod;
  Processor mProcessor;
};

} // namespace vrdproc

#endif // VRD_TESTS_CORE_PROCESSOR_ROWFIXTURES_H
