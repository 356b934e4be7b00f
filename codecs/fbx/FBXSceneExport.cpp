//===- codecs/fbx/FBXSceneExport.cpp - One FBX scene into one output ------===//
#include "codecs/fbx/FBXEncoder.h"

#include "codecs/common/EncoderUtils.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/fbx/FBXConstants.h"
#include "codecs/fbx/FBXEncoderState.h"
#include "codecs/fbx/VrdFbxStream.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

namespace fbx {

void FBXEncoder::collectStatistics(FBXEncoderState& /*state*/) {
  throw util::RuntimeErrorST("not implemented: FBXEncoder::collectStatistics");
}

void FBXEncoder::exportScene(FBXEncoderState& s, const wchar_t* initialShapeName) {
  fbxio::Manager& manager = *s.sdkGuard.manager();
  fbxio::IOSettings& settings = manager.createIOSettings("IOSRoot");
  settings.setBool(fbxio::IOSettings::EXPORT_MATERIAL, s.includeMaterials);
  settings.setBool(fbxio::IOSettings::EXPORT_TEXTURE, s.textureCoordinates != choice::UVS_NONE);
  settings.setBool(fbxio::IOSettings::EXPORT_EMBEDDED, s.embedTextures);
  settings.setBool(fbxio::IOSettings::EXPORT_ASCII, s.fileType == choice::FILE_TEXT);
  settings.setBool(fbxio::IOSettings::EXPORT_SHAPE, true);
  settings.setBool(fbxio::IOSettings::EXPORT_GOBO, true);
  settings.setBool(fbxio::IOSettings::EXPORT_ANIMATION, true);
  settings.setBool(fbxio::IOSettings::EXPORT_GLOBAL_SETTINGS, true);
  fbxio::Exporter& exporter = manager.createExporter("");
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
    collectStatistics(s);

  const bool initialized = exporter.initialize(stream, util::toUTF8FromUTF16(fileName), writerId, settings);
  if (initialized && !stream.skipped()) {
    const bool exported = exporter.exportScene(*s.scene);
    if ((!exported || stream.error() != 0) && !stream.skipped()) {
      const std::string reason = !exporter.status().empty() ? exporter.status() : "the output could not be written";
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("[fbx] Failed exporting (error: %s), aborting.") % reason;
      throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
    }
  } else if (!initialized && !stream.skipped()) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("[fbx] Failed initializing exporter (error: %s), aborting.") %
        exporter.status();
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }

  s.materialMap.clear();
  s.initialShapeIndices.clear();
  s.shapes->clear();
  s.nodes->clear();
  ++s.fileCount;
  s.sdkGuard.release();
  s.scene = nullptr;
  s.meshList.clear();
  s.geometryIndex.clear();
  s.fileSizeTotal = 0;
}

} // namespace fbx
