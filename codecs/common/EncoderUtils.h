//===- codecs/common/EncoderUtils.h - Small helpers the encoders share ----===//
#ifndef VRD_CODECS_COMMON_ENCODERUTILS_H
#define VRD_CODECS_COMMON_ENCODERUTILS_H

#include "vrdx/NamePreparator.h"
#include "vrdx/ReportingStrategy.h"
#include "vrdx/VRDUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vrd {
class Annotation;
class Callbacks;
class EncoderInfo;
class ResolveMap;
} // namespace vrd
namespace vrdx {
class EncodePreparator;
class GenerateContext;
class Reports;
} // namespace vrdx

namespace common {

/// Whether \p text begins with an RFC 3986 "scheme:"; a drive letter ("C:")
/// reads as one too.
bool hasScheme(std::wstring_view text);

/// \p application, then " (based on <runtime name and version>, build date:
/// <build date>)", for file headers.
std::wstring getApplicationString(const std::wstring& application);

/// The offset point of the "localOffset"/"globalOffset" modes: 1 and 2 the
/// centre and centre bottom of everything \p encodePreparator holds, 3 and 4
/// those of initial shape \p initialShapeIndex's geometry; (0, 0, 0) for
/// mode 0, other modes, a null context (3, 4) or a null preparator (1, 2).
std::array<double, 3> computeOffset(const vrdx::GenerateContext* context, size_t initialShapeIndex, int mode,
                                    const std::shared_ptr<vrdx::EncodePreparator>& encodePreparator);

/// A strategy for encoders that want no reports: every look-up answers the
/// same null pointer.
class NotReportingStrategy : public vrdx::ReportingStrategy {
public:
  const std::shared_ptr<vrdx::Reports>& getReports() const override;
  const std::shared_ptr<vrdx::Reports>& getReports(uint32_t shapeId) const override;
};

/// An output file name: the base name, then by \p fileGranularity "_" and
/// \p fileIndex (0, memory budget, only when \p memoryBudget > 0) or "_" and
/// \p initialShapeName (1, start shape), then \p extension (may be null);
/// legalized and made unique as a file name in \p nameSpace.
std::wstring createFileName(const std::wstring& baseName, const wchar_t* extension, int fileGranularity,
                            int memoryBudget, uint32_t fileIndex, const wchar_t* initialShapeName,
                            const vrdx::NamePreparator& namePreparator,
                            const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace);

/// The first annotation of \p key named exactly \p name, or null.
const vrd::Annotation* findAnnotation(const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>& encoderInfo,
                                      const std::wstring& key, const std::wstring& name);

/// Hands every report to the host: the bools, then the floats, then the
/// strings, each in list order. Null reports hand nothing.
void sendReports(vrd::Callbacks& callbacks, const std::shared_ptr<vrdx::Reports>& reports, size_t initialShapeIndex,
                 int32_t shapeId);

/// The resolve-map key that a texture reference read from the asset at
/// \p assetKey names, relative to the asset. A reference with a scheme, an
/// absolute one or one that climbs above the asset's root answers "" (not
/// found): asset files must not reach other files or other URI schemes.
std::wstring resolveTextureReference(const vrd::ResolveMap* resolveMap, const std::wstring& assetKey,
                                     const std::string& reference);

/// Like resolveTextureReference for the file name of the reference alone
/// (after its last "/" or "\"): the texture beside the asset. "" without a
/// file name.
std::wstring resolveTextureFileName(const vrd::ResolveMap* resolveMap, const std::wstring& assetKey,
                                    const std::string& reference);

/// The error record of an output that could not be opened: "Encoder '<id>' :
/// failed to open file/block '<name>'."
void logOpenFailure(const std::wstring& encoderId, const std::wstring& name);

namespace options {
namespace layerUID {
/// "/enc/layerUID", the per-initial-shape layer id.
const std::wstring& attributeKey();
/// The empty string.
const std::wstring& defaultValue();
} // namespace layerUID
} // namespace options

} // namespace common

#endif // VRD_CODECS_COMMON_ENCODERUTILS_H
