//===- core/processor/BuiltinDispatch.cpp - Calling builtins by index -----===//
#include "core/processor/BuiltinDispatch.h"

#include "core/processor/HandleRows.h"
#include "core/processor/KernelRows.h"
#include "core/processor/MaterialQueries.h"
#include "core/processor/Processor.h"
#include "core/rules/OperandStack.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

using A = BuiltinArgumentKind;
using R = BuiltinResultKind;

const BuiltinSignature kSignatures[kBuiltinCount] = {
#include "core/processor/BuiltinSignatures.inl"
};

// Row 29 bool(bool) and row 653 _$float(float): the dispatch's own
// conversions already did the work.
void passBool(Processor&, BuiltinArguments& arguments, BuiltinResult& result) {
  result.mInt = arguments.z(0) ? 1 : 0;
}
void passFloat(Processor&, BuiltinArguments& arguments, BuiltinResult& result) {
  result.mFloat = arguments.f(0);
}

std::array<BuiltinHandler, kBuiltinCount>& handlers() {
  static std::array<BuiltinHandler, kBuiltinCount> table = [] {
    std::array<BuiltinHandler, kBuiltinCount> rows;
    rows.fill(&BuiltinDispatch::notImplemented);
    installKernelRows(rows);
    installHandleRows(rows);
    installMaterialQueryRows(rows);
    installGeometryRows(rows);
    installEdgeAttributeRows(rows);
    installCoordinateRows(rows);
    installFileRows(rows);
    installAssetQueryRows(rows);
    rows[BuiltinDispatch::findRow("bool", "bool")] = &passBool;
    rows[BuiltinDispatch::findRow("_$float", "float")] = &passFloat;
    return rows;
  }();
  return table;
}

[[noreturn]] void throwEmptyArgument(uint32_t index, std::size_t position) {
  throw std::runtime_error("SPU: " + std::string(kSignatures[index].mName) + "(): argument " +
                           std::to_string(position) + " is empty.");
}

/// Pops a reference that must be of \p kind and not empty.
StackObject popReference(OperandStack& stack, ObjectKind kind, uint32_t index, std::size_t position) {
  StackObject object = stack.popObject();
  if (object.empty())
    throwEmptyArgument(index, position);
  if (object.kind() != kind)
    throwOperandStackTypeMismatch();
  return object;
}

/// Whether the dispatch puts an argument of \p kind among the references.
bool takesReference(BuiltinArgumentKind kind) {
  switch (kind) {
  case A::FLOAT_CHECKED:
  case A::FLOAT:
  case A::BOOL:
  case A::INT:
  case A::ENUM: return false;
  default: return true;
  }
}

bool isPrimitiveList(ObjectKind kind) {
  return kind >= ObjectKind::PRIMITIVE_BOOLS && kind <= ObjectKind::PRIMITIVE_STRING_ARRAYS;
}

} // namespace

namespace BuiltinDispatch {

const BuiltinSignature& signature(uint32_t index) {
  if (index >= kBuiltinCount)
    throw std::out_of_range("builtin index " + std::to_string(index) + " outside the table");
  return kSignatures[index];
}

std::string rowName(uint32_t index) {
  const BuiltinSignature& row = signature(index);
  return std::string(row.mName) + "(" + row.mTypes + ")";
}

uint32_t findRow(const char* name, const char* types) {
  for (uint32_t i = 0; i < kBuiltinCount; ++i)
    if (std::strcmp(kSignatures[i].mName, name) == 0 && std::strcmp(kSignatures[i].mTypes, types) == 0)
      return i;
  return kBuiltinCount;
}

BuiltinHandler handler(uint32_t index) {
  signature(index);
  return handlers()[index];
}

BuiltinHandler install(uint32_t index, BuiltinHandler handler) {
  signature(index);
  if (handler == nullptr)
    throw std::invalid_argument("null handler for builtin " + rowName(index));
  BuiltinHandler previous = handlers()[index];
  handlers()[index] = handler;
  return previous;
}

BuiltinHandler install(const char* name, const char* types, BuiltinHandler handler) {
  const uint32_t index = findRow(name, types);
  if (index == kBuiltinCount)
    throw std::invalid_argument(std::string("no builtin ") + name + "(" + types + ")");
  return install(index, handler);
}

void notImplemented(Processor& processor, BuiltinArguments&, BuiltinResult&) {
  throw std::runtime_error("builtin " + rowName(processor.mBuiltinOperation) + " not implemented");
}

} // namespace BuiltinDispatch

void Processor::callBuiltin(OperandStack& stack, uint32_t index) {
  if (index >= kBuiltinCount)
    return;
  const uint32_t saved = mBuiltinOperation;
  mBuiltinOperation = index;
  const BuiltinSignature& row = kSignatures[index];
  // The argument records are kept per builtin nesting depth (a row may run
  // compiled functions that call builtins): a fresh record would clear its
  // references on every call, most of a cheap row's cost.
  if (mBuiltinDepth == mBuiltinArgumentSets.size())
    mBuiltinArgumentSets.push_back(std::make_unique<BuiltinArguments>());
  BuiltinArguments& arguments = *mBuiltinArgumentSets[mBuiltinDepth];
  // Whatever way the call ends, the references it took are let go.
  struct Release {
    Processor& mProcessor;
    BuiltinArguments& mArguments;
    const BuiltinSignature& mRow;
    ~Release() {
      --mProcessor.mBuiltinDepth;
      for (std::size_t k = 0; k < mRow.mArgumentCount; ++k)
        if (takesReference(mRow.mArguments[k]))
          mArguments.mObjects[k] = StackObject();
    }
  };
  ++mBuiltinDepth;
  const Release release{*this, arguments, row};
  for (std::size_t k = row.mArgumentCount; k-- > 0;) {
    const std::size_t position = k + 1;
    switch (row.mArguments[k]) {
    case A::FLOAT_CHECKED: arguments.mFloats[k] = popFloatArgument(static_cast<int64_t>(position)); break;
    case A::FLOAT: arguments.mFloats[k] = stack.popDouble(); break;
    case A::BOOL:
    case A::INT: arguments.mInts[k] = stack.popInt(); break;
    case A::STRING: arguments.mObjects[k] = popReference(stack, ObjectKind::STRING, index, position); break;
    case A::FLOAT_ARRAY_CHECKED:
      if (stack.depth() > stack.floor() && stack.topTag() == OperandStack::OBJECT && stack.objects().back().empty()) {
        stack.popObject();
        throwEmptyArgument(index, position);
      }
      arguments.mObjects[k] = popFloatArrayArgument(static_cast<int64_t>(position));
      break;
    case A::FLOAT_ARRAY: arguments.mObjects[k] = popReference(stack, ObjectKind::FLOAT_ARRAY, index, position); break;
    case A::BOOL_ARRAY: arguments.mObjects[k] = popReference(stack, ObjectKind::BOOL_ARRAY, index, position); break;
    case A::STRING_ARRAY: arguments.mObjects[k] = popReference(stack, ObjectKind::STRING_ARRAY, index, position); break;
    case A::ENUM:
      arguments.mInts[k] = popReference(stack, ObjectKind::ENUM_CONSTANT, index, position).as<SRB::Enum>()->mValue;
      break;
    case A::PRIMITIVE_ARRAY: {
      StackObject list = stack.popObject();
      if (list.empty())
        throwEmptyArgument(index, position);
      if (!isPrimitiveList(list.kind()))
        throwOperandStackTypeMismatch();
      arguments.mObjects[k] = std::move(list);
      break;
    }
    case A::OBJECT: arguments.mObjects[k] = stack.popObject(); break;
    }
  }
  BuiltinResult result;
  handlers()[index](*this, arguments, result);
  switch (row.mResult) {
  case R::VOID: break;
  case R::FLOAT: stack.pushDouble(result.mFloat); break;
  case R::BOOL: stack.pushInt(result.mInt != 0 ? 1 : 0); break;
  case R::INT: stack.pushInt(result.mInt); break;
  case R::OBJECT: stack.pushObject(std::move(result.mObject)); break;
  }
  mBuiltinOperation = saved;
}
