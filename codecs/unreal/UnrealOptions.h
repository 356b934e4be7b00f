//===- codecs/unreal/UnrealOptions.h - The Unreal encoder's option keys ---===//
#ifndef VRD_CODECS_UNREAL_UNREALOPTIONS_H
#define VRD_CODECS_UNREAL_UNREALOPTIONS_H

#include "vrdx/StringEnum.h"

namespace vrd {
class AttributeMapBuilder;
}

namespace unreal {

/// The keys of the Unreal encoder's 18 options.
namespace options {
inline constexpr const wchar_t* BASE_NAME = L"baseName";
inline constexpr const wchar_t* OUTPUT_PATH = L"outputPath";
inline constexpr const wchar_t* APPLICATION_VENDOR = L"applicationVendor";
inline constexpr const wchar_t* APPLICATION_VERSION = L"applicationVersion";
inline constexpr const wchar_t* APPLICATION_NAME = L"applicationName";
inline constexpr const wchar_t* MESH_MERGING = L"meshMerging";
inline constexpr const wchar_t* INSTANCING = L"instancing";
inline constexpr const wchar_t* METADATA = L"metadata";
inline constexpr const wchar_t* TWINMOTION_COMPATIBLE = L"twinmotionCompatible";
inline constexpr const wchar_t* USE_UNREAL_BASE_MATERIALS = L"useUnrealBaseMaterials";
inline constexpr const wchar_t* USE_TEXTURE_ATLAS = L"useTextureAtlas";
inline constexpr const wchar_t* EXPORT_LOD = L"exportLod";
inline constexpr const wchar_t* EXPORT_SCENARIOS = L"exportScenarios";
inline constexpr const wchar_t* ERROR_FALLBACK = L"errorFallback";
inline constexpr const wchar_t* WRITE_LOG = L"writeLog";
inline constexpr const wchar_t* GLOBAL_OFFSET = L"globalOffset";
inline constexpr const wchar_t* SCENARIO_NAMES = L"scenarioNames";
inline constexpr const wchar_t* SCENARIO_IDS = L"scenarioIds";

/// "baseName" when the options carry none.
inline constexpr const wchar_t* DEFAULT_BASE_NAME = L"default_name";
/// The scene file's extension.
inline constexpr const wchar_t* FILE_EXTENSION = L".udatasmith";
} // namespace options

/// Ids of "meshMerging".
enum MeshMerging : int {
  PER_INITIAL_SHAPE = 0,
  PER_INITIAL_SHAPE_BY_MATERIAL = 1,
  GLOBALLY = 2,
  GLOBALLY_BY_MATERIAL = 3
};
/// Ids of "instancing".
enum Instancing : int { INSTANCING_DISABLED = 0, USE_INSTANCING = 1, INSTANCING_HISM = 2 };
/// Ids of "metadata".
enum Metadata : int { METADATA_NONE = 0, METADATA_ATTRIBUTES = 1, METADATA_REPORTS = 2, METADATA_ALL = 3 };

/// The three enumerations, each made once per process on first use (safe
/// from any thread) and read-only afterwards.
const vrdx::StringEnum& meshMergingEnum();
const vrdx::StringEnum& instancingEnum();
const vrdx::StringEnum& metadataEnum();

/// The 18 defaults, in the order of the encoder's option table.
void writeUnrealEncoderDefaults(vrd::AttributeMapBuilder& builder);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALOPTIONS_H
