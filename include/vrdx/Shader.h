//===- vrdx/Shader.h - Shader definitions for extensions ------------------===//
#ifndef VRDX_SHADER_H
#define VRDX_SHADER_H

#include "vrd/Export.h"
#include "vrdx/ComparableContent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

/// A shader definition: a name and typed keys with fixed element counts.
/// Equal definitions are one interned object, so equality is identity.
class VRD_API Shader : public ComparableContent {
public:
  /// The element type of a key (the values of util::ShaderKeyType).
  enum KeyType : int32_t { KT_INT = 0, KT_BOOL = 1, KT_FLOAT = 2, KT_STRING = 3, KT_TEXTURE = 4 };

  ~Shader() override;

  /// Equal when \p other is a core shader on the same definition.
  bool operator==(const ComparableContent& other) const override = 0;
  bool equals(const ComparableContent& other) const override = 0;
  bool operator!=(const ComparableContent& other) const override = 0;
  /// Orders definitions (hash first). Throws std::bad_cast when \p other is
  /// not a core shader.
  bool operator<(const ComparableContent& other) const override = 0;

  virtual const std::wstring& getName() const = 0;
  /// The key's id. Throws std::invalid_argument "unknown shader key: <name>".
  virtual uint64_t getKeyIndex(const std::wstring& name) const = 0;
  virtual bool hasKey(const std::wstring& name) const = 0;
  /// All key names in ascending order.
  virtual std::vector<std::wstring> getKeyNames() const = 0;

  /// A new shader on the current process-wide default definition.
  static std::shared_ptr<Shader> getDefault();

protected:
  Shader() = default;
  Shader(const Shader&) = default;
  Shader& operator=(const Shader&) = default;
};

} // namespace vrdx

#endif // VRDX_SHADER_H
