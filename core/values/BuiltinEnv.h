//===- core/values/BuiltinEnv.h - What builtins need of the interpreter ---===//
#ifndef VRD_CORE_VALUES_BUILTINENV_H
#define VRD_CORE_VALUES_BUILTINENV_H

#include <cstdint>
#include <string>

namespace GC {

/// The services of the running interpreter that builtin kernels use. The
/// interpreter implements it for its current shape; tests use a recording
/// fake. A kernel keeps no reference beyond its call.
class BuiltinEnv {
public:
  virtual ~BuiltinEnv();

  /// Adds a warning record for the current shape; the rule goes on.
  virtual void reportWarning(const std::wstring& message) = 0;
  /// Adds an error record for the current shape; the rule goes on.
  virtual void reportError(const std::wstring& message) = 0;
  /// The print text of the current run; kernels only append to it.
  virtual std::wstring& printBuffer() = 0;
  /// The setting maxArraySize of the running derivation (see arraySizeLimit).
  virtual std::int32_t maxArraySize() const = 0;
};

} // namespace GC

#endif // VRD_CORE_VALUES_BUILTINENV_H
