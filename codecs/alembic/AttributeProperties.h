//===- codecs/alembic/AttributeProperties.h - Attribute maps as properties -===//
#ifndef VRD_CODECS_ALEMBIC_ATTRIBUTEPROPERTIES_H
#define VRD_CODECS_ALEMBIC_ATTRIBUTEPROPERTIES_H

#include "codecs/alembic/abcio/Objects.h"

#include <functional>
#include <string>

namespace vrd {
class Attributable;
}

namespace alembic {

/// Which keys of an attribute map become properties. With an empty prefix
/// every key is taken unchanged, whatever the mode.
enum class KeyFilter : int {
  /// Keys that begin with the prefix, written without it.
  ONLY_PREFIXED = 0,
  /// Keys that do not begin with the prefix, written whole.
  WITHOUT_PREFIX = 1,
};

/// Replaces every character other than "_", an ASCII letter or an ASCII
/// digit by "_", one for one. Nothing else: an empty name stays empty and
/// duplicates are left to the caller.
void legalizeAlembicName(std::wstring& name);

/// Runs \p write, which creates the property \p name; a standard exception
/// from it is logged as a warning naming the property, which is left out.
void writeGuarded(const std::string& name, const std::function<void()>& write);

/// Writes every key of \p attributes that \p mode takes as a child property
/// of \p target, one static sample each. Keys whose property the archive
/// refuses (an empty or repeated name) are logged and left out; blind data
/// and undefined values are passed over silently.
void writeAttributeProperties(const abcio::OCompoundProperty& target, const vrd::Attributable& attributes,
                              const std::wstring& prefix, KeyFilter mode);

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ATTRIBUTEPROPERTIES_H
