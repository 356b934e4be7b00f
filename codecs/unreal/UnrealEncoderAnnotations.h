//===- codecs/unreal/UnrealEncoderAnnotations.h - Labels of the options ---===//
//
// Over any annotator with vrdx::EncodeOptionsAnnotator's option() chain, so
// that tests can record the order of the calls.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_UNREALENCODERANNOTATIONS_H
#define VRD_CODECS_UNREAL_UNREALENCODERANNOTATIONS_H

#include "codecs/unreal/UnrealOptions.h"

#include <string>

namespace unreal {

/// Labels, descriptions, orders, groups, enumerants and flags, key by key in
/// the order baseName, twinmotionCompatible, metadata, exportScenarios,
/// globalOffset, errorFallback, writeLog, meshMerging, instancing,
/// useUnrealBaseMaterials, useTextureAtlas, exportLod, scenarioNames,
/// scenarioIds; each chain label, description, order, group, then the rest.
/// outputPath and the three application options get none.
template <typename Annotator> void annotateUnrealEncoderOptions(Annotator& a) {
  using namespace options;
  // The option chains hold the key by reference: named texts outlive them.
  const std::wstring GENERAL = L"General Settings";
  const std::wstring GEOMETRY = L"Geometry Settings";
  const std::wstring MATERIAL = L"Material Settings";
  const std::wstring ADVANCED = L"Advanced Settings";
  const std::wstring LOD = L"LOD Settings";
  const std::wstring SCENARIO = L"Scenario Settings";
  const std::wstring baseName = BASE_NAME, twinmotion = TWINMOTION_COMPATIBLE, metadata = METADATA,
                     scenarios = EXPORT_SCENARIOS, offset = GLOBAL_OFFSET, errorFallback = ERROR_FALLBACK,
                     writeLog = WRITE_LOG, merging = MESH_MERGING, instancing = INSTANCING,
                     baseMaterials = USE_UNREAL_BASE_MATERIALS, atlas = USE_TEXTURE_ATLAS, lod = EXPORT_LOD,
                     scenarioNames = SCENARIO_NAMES, scenarioIds = SCENARIO_IDS;
  a.option(baseName)
      .setLabel(L"Base Name")
      .setDescription(L"Sets the name of the written udatasmith file.")
      .setOrder(0)
      .setGroup(GENERAL, 0);
  a.option(twinmotion)
      .setLabel(L"Export Twinmotion Compatible")
      .setDescription(L"Exports the scene with Twinmotion compatible settings.")
      .setOrder(1000)
      .setGroup(GENERAL, 0);
  a.option(metadata)
      .setLabel(L"Export Metadata")
      .setDescription(L"Export metadata for all initial shapes. This is only possible if Mesh Merging is set to Per "
                      L"Initial Shape and Instancing is Disabled.")
      .setOrder(2030)
      .setGroup(GENERAL, 0)
      .setEnumerants(metadataEnum());
  a.option(scenarios)
      .setLabel(L"Export Scenarios")
      .setDescription(L"Export scenarios as Datasmith Variants.")
      .setOrder(0)
      .setGroup(SCENARIO, 5);
  a.option(offset).setLabel(L"Global Offset").setOrder(0).setGroup(GEOMETRY, 1).flagAsPoint3D();
  a.option(errorFallback).flagAsHidden();
  a.option(writeLog)
      .setLabel(L"Write Log")
      .setDescription(L"Write log file with statistics about this export session.")
      .setOrder(0)
      .setGroup(ADVANCED, 3);
  a.option(merging)
      .setLabel(L"Mesh Merging")
      .setDescription(L"Options to merge meshes.")
      .setOrder(1)
      .setGroup(GEOMETRY, 1)
      .setEnumerants(meshMergingEnum());
  a.option(instancing)
      .setLabel(L"Instancing")
      .setDescription(L"Options on how to handle instances.")
      .setOrder(2)
      .setGroup(GEOMETRY, 1)
      .setEnumerants(instancingEnum());
  a.option(baseMaterials)
      .setLabel(L"Use Unreal Base Materials")
      .setDescription(L"Use the predefined Unreal Engine Base Materials as parent material for all exported "
                      L"materials.")
      .setOrder(0)
      .setGroup(MATERIAL, 2);
  a.option(atlas)
      .setLabel(L"Use Texture Atlases")
      .setDescription(L"Creates texture atlases which combine a set of textures into one, thus reducing the "
                      L"number of textures and materials.")
      .setOrder(1)
      .setGroup(MATERIAL, 2);
  a.option(lod)
      .setLabel(L"Export LOD")
      .setDescription(L"Export level of details (LOD) based on an attribute with an @Enum annotation specifying "
                      L"the different LODs.")
      .setOrder(0)
      .setGroup(LOD, 4);
  a.option(scenarioNames).flagAsHidden();
  a.option(scenarioIds).flagAsHidden();
}

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALENCODERANNOTATIONS_H
