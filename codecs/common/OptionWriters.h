//===- codecs/common/OptionWriters.h - Option values written or thrown ----===//
#ifndef VRD_CODECS_COMMON_OPTIONWRITERS_H
#define VRD_CODECS_COMMON_OPTIONWRITERS_H

#include <cstdint>
#include <string>

namespace vrd {
class AttributeMapBuilder;
}
namespace vrdx {
class StringEnum;
}

namespace common {

/// Each writes \p value under \p key with the builder's setter of its type;
/// a refused write throws vrdx::StatusException with the builder's status
/// and "cannot write option '<key>'".
void writeStringOption(vrd::AttributeMapBuilder& options, const std::wstring& key, const std::wstring& value);
void writeBoolOption(vrd::AttributeMapBuilder& options, const std::wstring& key, bool value);
void writeIntOption(vrd::AttributeMapBuilder& options, const std::wstring& key, int32_t value);
void writeFloatOption(vrd::AttributeMapBuilder& options, const std::wstring& key, double value);
void writeFloatArrayOption(vrd::AttributeMapBuilder& options, const std::wstring& key, const double* values,
                           size_t count);
/// The value text of enumerant \p id.
void writeEnumerantOption(vrd::AttributeMapBuilder& options, const std::wstring& key,
                          const vrdx::StringEnum& enumerants, int id);

} // namespace common

#endif // VRD_CODECS_COMMON_OPTIONWRITERS_H
