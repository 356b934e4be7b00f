//===- codecs/common/Options.h - Options the codec encoders share ---------===//
//
// The shared vocabulary of encoder options: keys, labels, descriptions, the
// defaults the encoders agree on and the enumerations of enumerated options.
// Each accessor builds its value on first use (thread-safe) and answers the
// same constant object afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_OPTIONS_H
#define VRD_CODECS_COMMON_OPTIONS_H

#include "vrdx/StringEnum.h"

#include <string>

namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace common {
namespace options {

/// The seven groups under which encoders file their options (id, name,
/// description).
const vrdx::StringEnum& groups();
/// Builds the groups; groups() calls it once.
vrdx::StringEnum initGroups();

/// Sets label, description, order and group (the name of group \p groupId,
/// with the id as the group's order), in the order every encoder annotates.
void annotateOption(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
                    const std::wstring& description, double order, int groupId);

/// Annotates "errorFallback" (label, description, order, group, hidden) and
/// answers its key.
const std::wstring& annotateErrorFallback(vrdx::EncodeOptionsAnnotator& annotator);

namespace applicationName {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace applicationName

namespace applicationVersion {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace applicationVersion

namespace applicationString {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace applicationString

namespace applicationVendor {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace applicationVendor

namespace author {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace author

namespace outputPath {
const std::wstring& key();
const std::wstring& defaultValue();
} // namespace outputPath

namespace baseName {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace baseName

namespace errorFallback {
const std::wstring& key();
} // namespace errorFallback

namespace emitReports {
const std::wstring& key();
} // namespace emitReports

namespace fileGranularity {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
} // namespace fileGranularity

namespace memoryBudget {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace memoryBudget

namespace createShapeGroups {
const std::wstring& key();
} // namespace createShapeGroups

namespace meshGranularity {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
/// AS_GENERATED and PER_MATERIAL, for encoders that cannot instance.
const vrdx::StringEnum& objEnumerants();
} // namespace meshGranularity

namespace includeMaterials {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace includeMaterials

namespace collectTextures {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace collectTextures

namespace createTextureAtlases {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace createTextureAtlases

namespace maxAtlasDim {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace maxAtlasDim

namespace atlasAddWrapBorder {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace atlasAddWrapBorder

namespace vertexIndexing {
const std::wstring& key();
const vrdx::StringEnum& enumerants();
} // namespace vertexIndexing

namespace vertexNormals {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
} // namespace vertexNormals

namespace textureCoordinates {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
/// NONE and FIRST, for encoders that write one uv set at most.
const vrdx::StringEnum& objEnumerants();
} // namespace textureCoordinates

namespace writeLog {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace writeLog

namespace localOffset {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
} // namespace localOffset

namespace globalOffset {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace globalOffset

namespace globalScalingFactor {
const std::wstring& key();
const std::wstring& label();
} // namespace globalScalingFactor

namespace compression {
const std::wstring& key();
} // namespace compression

/// One feature per shape (0) or per leaf shape (1), of the encoders that
/// write features.
namespace featureGranularity {
const std::wstring& key();
const vrdx::StringEnum& enumerants();
} // namespace featureGranularity

namespace shapeNameDelimiter {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const std::wstring& defaultValue();
} // namespace shapeNameDelimiter

namespace existingFiles {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
} // namespace existingFiles

namespace vertexPrecision {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace vertexPrecision

namespace normalPrecision {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace normalPrecision

namespace texcoordPrecision {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace texcoordPrecision

namespace mergeVertices {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace mergeVertices

namespace mergeNormals {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace mergeNormals

namespace mergeTexcoords {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace mergeTexcoords

namespace triangulateMeshes {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
} // namespace triangulateMeshes

namespace facesWithHoles {
const std::wstring& key();
const std::wstring& label();
const std::wstring& description();
const vrdx::StringEnum& enumerants();
/// The items 1, 2 and 3 with their ids, for encoders that cannot write holes.
const vrdx::StringEnum& enumerantsWithoutPass();
} // namespace facesWithHoles

} // namespace options
} // namespace common

#endif // VRD_CODECS_COMMON_OPTIONS_H
