//===- codecs/fbx/FBXSceneExport.cpp - One FBX scene into one output ------===//
#include "codecs/fbx/FBXEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/fbx/FBXConstants.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/VrdFbxStream.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

namespace fbx {

namespace {

// Writes one FBX scene to the encoder's output and then readies the state for the next one.
// exportScene sets up settings, writer and file name, lets collectStatistics hand its tables to
// the stream if logging is on, runs the exporter and resets the state. A file the stream skips
// counts as done and is reset alike, while a failed write throws before the reset. setStrings
// passes string lists to the builder as pointers into the caller's vector.
void setStrings(vrd::AttributeMapBuilder& builder, const wchar_t* key, const std::vector<std::wstring>& values) {
  std::vector<const wchar_t*> pointers;
  pointers.reserve(values.size());
  for (const std::wstring& value : values)
    pointers.push_back(value.c_str());
  (void)builder.setStringArray(key, pointers.data(), pointers.size());
}

} // namespace

// Uses one builder for two tables, geometry first and materials second. createAttributeMapAndReset
// empties it in between, which is why the key "Name" can serve both. The collected lists are
// cleared afterwards, so the next file's log does not repeat them.
void FBXEncoder::collectStatistics(FBXEncoderState& s, VrdFbxStream& stream) const {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  int32_t totalPolygons = 0;
  for (int32_t count : s.meshFaceCounts)
    totalPolygons += count;
  (void)builder->setInt(L"Total Polygons", totalPolygons);
  (void)builder->setInt(L"Total Meshes", static_cast<int32_t>(s.meshNames.size()));
  setStrings(*builder, L"Name", s.meshNames);
  (void)builder->setIntArray(L"Polygons", s.meshFaceCounts.data(), s.meshFaceCounts.size());
  const bool instanced = s.meshGranularity == choice::INSTANCED;
  if (instanced)
    (void)builder->setIntArray(L"Instance Occurrences", s.instanceOccurrences.data(), s.instanceOccurrences.size());
  std::vector<std::wstring> materials;
  // One text per mesh. Instanced meshes list all materials with their counts in name order, such
  // as "Glass(1),Wood(3),"; otherwise the first name in that order stands for the mesh, or an
  // empty text if it has none.
  for (const std::map<std::wstring, int32_t>& counts : s.meshMaterialCounts) {
    std::wstring text;
    if (instanced)
      for (const auto& [name, count] : counts)
        text += name + L"(" + std::to_wstring(count) + L"),";
    else if (!counts.empty())
      text = counts.begin()->first;
    materials.push_back(std::move(text));
  }
  setStrings(*builder, L"Material", materials);
  stream.addStatistics({s.initialShapeIndices.empty() ? nullptr : s.initialShapeIndices.data(),
                        s.initialShapeIndices.size(), vrd::CT_GEOMETRY, builder->createAttributeMapAndReset()});
  s.meshNames.clear();
  s.instanceOccurrences.clear();
  s.meshFaceCounts.clear();
  s.meshMaterialCounts.clear();

  (void)builder->setInt(L"Total Materials", static_cast<int32_t>(s.materialNames.size()));
  setStrings(*builder, L"Name", s.materialNames);
  // Rows are brought to the length of the material list, with empty texts as filling, so that
  // column c of every Texture_ row belongs to material c.
  for (size_t r = 0; r < s.textureTable.size(); ++r) {
    std::vector<std::wstring> row = s.textureTable[r];
    row.resize(s.materialNames.size());
    setStrings(*builder, (L"Texture_" + std::to_wstring(r)).c_str(), row);
  }
  stream.addStatistics({nullptr, 0, vrd::CT_MATERIAL, builder->createAttributeMapAndReset()});
  s.materialNames.clear();
  s.textureTable.clear();
}

void FBXEncoder::exportScene(FBXEncoderState& s, const wchar_t* initialShapeName) {
  fbxio::Manager& manager = *s.sdkGuard.manager();
  fbxio::IOSettings& settings = manager.createIOSettings("IOSRoot");
  settings.setBool(fbxio::IOSettings::EXPORT_MATERIAL, s.includeMaterials);
  // Textures follow the texture coordinates: with UVS_NONE they are left out even if materials are
  // included.
  settings.setBool(fbxio::IOSettings::EXPORT_TEXTURE, s.textureCoordinates != choice::UVS_NONE);
  settings.setBool(fbxio::IOSettings::EXPORT_EMBEDDED, s.embedTextures);
  settings.setBool(fbxio::IOSettings::EXPORT_ASCII, s.fileType == choice::FILE_TEXT);
  settings.setBool(fbxio::IOSettings::EXPORT_SHAPE, true);
  settings.setBool(fbxio::IOSettings::EXPORT_GOBO, true);
  settings.setBool(fbxio::IOSettings::EXPORT_ANIMATION, true);
  settings.setBool(fbxio::IOSettings::EXPORT_GLOBAL_SETTINGS, true);
  fbxio::Exporter& exporter = manager.createExporter("");
  // The writer is looked up by its description, so the text has to match the registered one. The
  // choice rests on the same fileType test as EXPORT_ASCII above, and the two must agree.
  const int writerId = manager.ioPluginRegistry().findWriterIdByDescription(
      s.fileType == choice::FILE_TEXT ? "FBX ascii (*.fbx)" : "FBX binary (*.fbx)");

  // Under choice::START_SHAPE only a write that failed inside encode leaves a scene
  // without a shape name for finish: it is named as an unsplit file.
  const bool unnamed = s.fileGranularity == choice::START_SHAPE && initialShapeName == nullptr;
  const std::wstring fileName =
      common::createFileName(s.baseName, fileExtension().c_str(), unnamed ? -1 : s.fileGranularity, s.memoryBudget,
                             static_cast<uint32_t>(s.fileCount), initialShapeName, s.namePreparator, s.outputNames);

  VrdFbxStream stream(common::toSimpleOutputCallbacks(getCallbacks()), fileName, s.initialShapeIndices,
                      s.skipExistingFiles);
  if (s.writeLog)
    collectStatistics(s, stream);

  const bool initialized = exporter.initialize(stream, util::toUTF8FromUTF16(fileName), writerId, settings);
  if (initialized && !stream.skipped()) {
    const bool exported = exporter.exportScene(*s.scene);
    // The output can fail without the exporter noticing, so the stream's own error is checked too.
    // In that case the exporter's status may be empty, and the log takes the general text instead.
    if ((!exported || stream.error() != 0) && !stream.skipped()) {
      const std::string reason = !exporter.status().empty() ? exporter.status() : "the output could not be written";
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("[fbx] Failed exporting (error: %s), aborting.") % reason;
      throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
    }
  } else if (!initialized && !stream.skipped()) {
    // Reached only if the exporter could not start and the stream did not skip the file.
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("[fbx] Failed initializing exporter (error: %s), aborting.") %
        exporter.status();
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }

  // From here on the scene is finished, written or skipped. The maps, lists and counters that
  // describe it are emptied so that nothing of it carries over into the next file.
  s.materialMap.clear();
  s.textureMap.clear();
  s.materialIndex = 0;
  s.initialShapeIndices.clear();
  s.shapes->clear();
  s.nodes->clear();
  // Skipped files count as well, so the number given to createFileName moves on with every
  // finished scene.
  ++s.fileCount;
  // The settings and the exporter came from this guard's manager; nothing below may use them.
  s.sdkGuard.release();
  s.scene = nullptr;
  s.meshList.clear();
  s.geometryIndex.clear();
  s.fileSizeTotal = 0;
}

} // namespace fbx
