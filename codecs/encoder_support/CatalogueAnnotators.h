//===- codecs/encoder_support/CatalogueAnnotators.h - One annotator per option ===//
//
// Each annotator writes its option's label, description, order and group
// (the group's name, with the group id as the group order), then its range,
// enumerants and flags, and answers the key. "errorFallback" has its
// annotator in codecs/common (common::options::annotateErrorFallback).
// Texts that codecs/common already holds for the same option are taken from
// there; the three precisions describe the merge distance here, which
// differs from codecs/common's output-precision texts.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_ENCODER_SUPPORT_CATALOGUEANNOTATORS_H
#define VRD_CODECS_ENCODER_SUPPORT_CATALOGUEANNOTATORS_H

#include <string>

namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace common {
namespace options {
const std::wstring& annotateApplicationName(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateApplicationVersion(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateApplicationString(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateApplicationVendor(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateAuthor(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateOutputPath(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateTempPath(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateBaseName(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateFileGranularity(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateMemoryBudget(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateCreateShapeGroups(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateMeshGranularity(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateIncludeMaterials(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateCollectTextures(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateCreateTextureAtlases(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateMaxAtlasDim(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateAtlasAddWrapBorder(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateVertexNormals(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateNormalsIndexing(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateTextureCoordinates(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateLocalOffset(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateGlobalOffset(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateFileType(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateEmbedTextures(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateShapeNameDelimiter(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateExistingFiles(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateWriteLog(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateVertexPrecision(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateNormalPrecision(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateTexcoordPrecision(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateMergeVertices(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateMergeNormals(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateMergeTexcoords(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateTriangulateMeshes(vrdx::EncodeOptionsAnnotator& annotator);
const std::wstring& annotateFacesWithHoles(vrdx::EncodeOptionsAnnotator& annotator);

} // namespace options
} // namespace common

#endif // VRD_CODECS_ENCODER_SUPPORT_CATALOGUEANNOTATORS_H
