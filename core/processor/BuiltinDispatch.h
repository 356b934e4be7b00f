//===- core/processor/BuiltinDispatch.h - Calling builtins by index -------===//
//
// The linker turns every builtin call site into an index; at run time a
// builtin call is one jump through a dense table of handlers. The dispatch
// takes the arguments off the operand stack as the row's signature says
// (float checks included), calls the row's handler and pushes its result.
// Handlers are plain function pointers: the rows whose kernels live in
// folders above the processor are installed by those folders at start-up,
// and every row not installed fails with "builtin <name>(<types>) not
// implemented" after taking its arguments.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_BUILTINDISPATCH_H
#define VRD_CORE_PROCESSOR_BUILTINDISPATCH_H

#include "core/rules/StackObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class OperandStack;
class Processor;

/// How the dispatch takes one argument off the operand stack.
enum class BuiltinArgumentKind : uint8_t {
  FLOAT_CHECKED,       ///< a double through the processor's float check
  FLOAT,               ///< a double as it is
  BOOL,                ///< an int; nonzero is true
  INT,                 ///< an int
  STRING,              ///< a string reference, never empty
  FLOAT_ARRAY_CHECKED, ///< a float array through the float check, never empty
  FLOAT_ARRAY,         ///< a float array, never empty
  BOOL_ARRAY,          ///< a bool array, never empty
  STRING_ARRAY,        ///< a string array, never empty
  ENUM,                ///< an enumeration constant, passed as its integer value
  PRIMITIVE_ARRAY,     ///< a list made by the array instructions, never empty
  OBJECT               ///< any other reference (split nodes, component data)
};

/// What the dispatch pushes after the handler.
enum class BuiltinResultKind : uint8_t { VOID, FLOAT, BOOL, INT, OBJECT };

constexpr std::size_t kMaxBuiltinArguments = 11;
constexpr uint32_t kBuiltinCount = 725;

/// One row of the builtin table as the dispatch sees it.
struct BuiltinSignature {
  const char* mName;  ///< the builtin's name
  const char* mTypes; ///< argument types as handlers are named: "UpAxisSelector,float,EdgeSelector"
  uint8_t mArgumentCount;
  BuiltinArgumentKind mArguments[kMaxBuiltinArguments];
  BuiltinResultKind mResult;
};

/// The arguments of one call, by position in declared order: a float
/// argument in mFloats, bool, int and enumeration arguments in mInts, every
/// reference in mObjects.
struct BuiltinArguments {
  double mFloats[kMaxBuiltinArguments];
  int32_t mInts[kMaxBuiltinArguments];
  StackObject mObjects[kMaxBuiltinArguments];

  double f(std::size_t k) const { return mFloats[k]; }
  bool z(std::size_t k) const { return mInts[k] != 0; }
  int32_t i(std::size_t k) const { return mInts[k]; }
  /// The reference at \p k as a T (the dispatch has checked its kind).
  template <typename T> std::shared_ptr<T> as(std::size_t k) const { return mObjects[k].as<T>(); }
};

/// The result slot the handler fills as the row's result kind says (bools
/// in mInt, 0 or 1).
struct BuiltinResult {
  double mFloat = 0.0;
  int32_t mInt = 0;
  StackObject mObject;
};

using BuiltinHandler = void (*)(Processor& processor, BuiltinArguments& arguments, BuiltinResult& result);

namespace BuiltinDispatch {

/// The signature of row \p index (< kBuiltinCount).
const BuiltinSignature& signature(uint32_t index);
/// "name(types)", as error texts name a row.
std::string rowName(uint32_t index);
/// The row whose name and handler argument types are \p name and \p types;
/// kBuiltinCount when none.
uint32_t findRow(const char* name, const char* types);

/// The handler of row \p index.
BuiltinHandler handler(uint32_t index);
/// Replaces the handler of row \p index and answers the previous one.
/// Meant for start-up, before any rule runs; throws std::out_of_range for an
/// index outside the table and std::invalid_argument for a null handler.
BuiltinHandler install(uint32_t index, BuiltinHandler handler);
/// install by name and types; throws std::invalid_argument for an unknown row.
BuiltinHandler install(const char* name, const char* types, BuiltinHandler handler);

/// The handler of every row not yet installed: fails with the row's
/// "not implemented" text.
void notImplemented(Processor& processor, BuiltinArguments& arguments, BuiltinResult& result);

} // namespace BuiltinDispatch

/// Puts a handler in a row for the scope's lifetime (tests).
class ScopedBuiltinHandler {
public:
  ScopedBuiltinHandler(uint32_t index, BuiltinHandler handler)
      : mIndex(index), mPrevious(BuiltinDispatch::install(index, handler)) {}
  ~ScopedBuiltinHandler() { BuiltinDispatch::install(mIndex, mPrevious); }
  ScopedBuiltinHandler(const ScopedBuiltinHandler&) = delete;
  ScopedBuiltinHandler& operator=(const ScopedBuiltinHandler&) = delete;

private:
  uint32_t mIndex;
  BuiltinHandler mPrevious;
};

#endif // VRD_CORE_PROCESSOR_BUILTINDISPATCH_H
