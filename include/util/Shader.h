//===- util/Shader.h - Interned shader definitions ------------------------===//
#ifndef UTIL_SHADER_H
#define UTIL_SHADER_H

#include "util/InternHandle.h"
#include "vrd/Export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace util {

/// The element type of a shader key.
enum ShaderKeyType : int32_t { KT_INT = 0, KT_BOOL = 1, KT_FLOAT = 2, KT_STRING = 3, KT_TEXTURE = 4 };

namespace detail {

/// A shader definition: a name and typed keys with fixed element counts,
/// whose ids follow the order in which they were added. The key map and type
/// list are shared between versions of a definition and never changed while
/// shared (copy on write). Interned definitions are immutable.
class VRD_API ShaderContainer {
public:
  /// Ordered by wchar_t value.
  using KeyIdMap = std::map<std::wstring, uint64_t>;
  /// (type, element count), indexed by key id.
  using KeyTypeList = std::vector<std::pair<ShaderKeyType, uint64_t>>;

  /// An empty definition (shared empty map and list) with its hash.
  explicit ShaderContainer(const std::wstring& name);
  /// Shares the map and the list.
  ShaderContainer(const ShaderContainer& other) = default;
  ShaderContainer& operator=(const ShaderContainer& other) = default;
  virtual ~ShaderContainer();

  /// Adds a key and answers its id; an existing name with the same type and
  /// count answers its id. Throws std::invalid_argument "support for dynamic
  /// arrays as shader key type is not yet implemented!" for a count of 0 and
  /// std::runtime_error "tried to add an existing key with non-matching
  /// type/size"; the definition is then unchanged.
  uint64_t addKey(const std::wstring& name, ShaderKeyType type, uint64_t count);
  /// Recomputes mHash from the other members.
  void updateHash();
  bool operator==(const ShaderContainer& other) const;
  bool operator!=(const ShaderContainer& other) const { return !(*this == other); }
  /// Strict weak order: hash, name, key map, type list, key count; a
  /// definition is not less than itself.
  static bool less(const ShaderContainer& a, const ShaderContainer& b);

  std::wstring mName;
  std::shared_ptr<const KeyIdMap> mKeyIds;
  std::shared_ptr<const KeyTypeList> mKeyTypes;
  uint64_t mKeyCount = 0;
  uint64_t mHash = 0;
};

} // namespace detail

/// A shader value: a handle to an interned definition. Equal definitions
/// share one handle target, so definition equality is handle identity.
/// Copies are cheap; a change re-points only the changed value. Not
/// synchronised: one object is changed by one thread at a time.
class VRD_API Shader {
public:
  /// A fresh definition named \p name without keys.
  explicit Shader(const std::wstring& name);
  Shader(const Shader& other) = default;
  Shader& operator=(const Shader& other) = default;
  virtual ~Shader();

  /// See detail::ShaderContainer::addKey; on a throw the value keeps its
  /// definition.
  uint64_t addKey(const std::wstring& name, ShaderKeyType type, uint64_t count);
  /// The key's id. Throws std::invalid_argument "unknown shader key: " + the
  /// name in UTF-8 for a name the shader does not define.
  uint64_t getKeyIndex(const std::wstring& name) const;
  /// Renames the definition; keys and ids stay. The current name changes
  /// nothing.
  void setName(const std::wstring& name);
  /// All key names in ascending wchar_t order.
  std::vector<std::wstring> getKeyNames() const;
  bool hasKey(const std::wstring& name) const;

  const std::wstring& getName() const { return mHandle->mName; }
  const detail::ShaderContainer& getDefinition() const { return mHandle.get(); }
  /// Same interned definition.
  bool operator==(const Shader& other) const { return mHandle == other.mHandle; }
  bool operator!=(const Shader& other) const { return mHandle != other.mHandle; }

  /// The process-wide default shader: "EmptyShader" without keys until
  /// start-up installs the built-in shader into this same object. The
  /// reference stays valid until process exit.
  static const Shader& getDefaultShader();

private:
  detail::InternHandle<detail::ShaderContainer> mHandle;
};

/// Core start-up only: the default shader object takes \p shader's
/// definition. Readers holding the default shader's reference see the new
/// definition.
void installDefaultShaderDefinition(const Shader& shader);

} // namespace util

#endif // UTIL_SHADER_H
