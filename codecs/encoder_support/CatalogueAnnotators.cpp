//===- codecs/encoder_support/CatalogueAnnotators.cpp - One annotator per option ===//
#include "codecs/encoder_support/CatalogueAnnotators.h"

#include "codecs/encoder_support/CatalogueOptions.h"

#include "vrdx/EncodeOptionsAnnotator.h"

namespace common {
namespace options {
// Attaches display information to encoder options, one function per option. Each function fetches
// the option's key, passes it with a label, a description and two numbers to annotateOption, adds
// a flag, a range or a list of values where the option has one, and returns the key. That key is
// handed on by reference, so key() must return a string that outlives the call. The texts come
// from the option's own declaration or from static strings in the function; the annotator receives
// all the results, and no function depends on another having run.
const std::wstring& annotateApplicationName(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = applicationName::key();
  annotateOption(annotator, key, applicationName::label(), applicationName::description(), 0.101, 0);
  // The flag comes on top of the ordinary annotation, so the hidden option still has its label and
  // description.
  annotator.flagAsHidden(key);
  return key;
}

const std::wstring& annotateApplicationVersion(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = applicationVersion::key();
  annotateOption(annotator, key, applicationVersion::label(), applicationVersion::description(), 0.102, 0);
  annotator.flagAsHidden(key);
  return key;
}

const std::wstring& annotateApplicationString(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = applicationString::key();
  annotateOption(annotator, key, applicationString::label(), applicationString::description(), 0.103, 0);
  annotator.flagAsHidden(key);
  return key;
}

const std::wstring& annotateApplicationVendor(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = applicationVendor::key();
  annotateOption(annotator, key, applicationVendor::label(), applicationVendor::description(), 0.104, 0);
  annotator.flagAsHidden(key);
  return key;
}

// Hidden like the application options. The number 0.11 is larger than the 0.104 of the vendor,
// although its digits look shorter; keep this in mind when picking a number between existing ones.
const std::wstring& annotateAuthor(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = author::key();
  annotateOption(annotator, key, author::label(), author::description(), 0.11, 0);
  annotator.flagAsHidden(key);
  return key;
}

// The texts are written here, not taken from outputPath. As static locals they are built on the
// first call and live until the program ends, so handing them on by reference leaves nothing
// dangling.
const std::wstring& annotateOutputPath(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = outputPath::key();
  static const std::wstring label(L"Output Path");
  static const std::wstring description(L"Path to the output location.");
  annotateOption(annotator, key, label, description, 0.201, 0);
  return key;
}

// Follows the pattern of the output path, with its own static texts and the next number, 0.202.
const std::wstring& annotateTempPath(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = tempPath::key();
  static const std::wstring label(L"Temp Path");
  static const std::wstring description(L"Path for temporary files.");
  annotateOption(annotator, key, label, description, 0.202, 0);
  return key;
}

// The first number jumps from below 1 to 1010.0, while the last one stays 0 as for the paths;
// unlike the application options, this one is not flagged as hidden.
const std::wstring& annotateBaseName(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = baseName::key();
  annotateOption(annotator, key, baseName::label(), baseName::description(), 1010.0, 0);
  return key;
}

// The list of values comes from fileGranularity, as the label and the description do, so a new
// value is added there and needs no change here.
const std::wstring& annotateFileGranularity(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = fileGranularity::key();
  annotateOption(annotator, key, fileGranularity::label(), fileGranularity::description(), 3010.0, 1);
  annotator.setEnumerants(key, fileGranularity::enumerants());
  return key;
}

// No range or list of values is attached, so this annotation puts no bounds on the number a user
// may enter.
const std::wstring& annotateMemoryBudget(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = memoryBudget::key();
  annotateOption(annotator, key, memoryBudget::label(), memoryBudget::description(), 3020.0, 1);
  return key;
}

// The two adjacent literals form one string. The space at the end of the first piece keeps "if"
// and "enabled" apart, so it has to stay when the text is wrapped differently.
const std::wstring& annotateCreateShapeGroups(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = createShapeGroups::key();
  static const std::wstring label(L"Create Shape Groups");
  static const std::wstring description(
      L"Create a group/transformation node per shape. Note that generated geometry is only merged inside a shape if "
      L"enabled.");
  annotateOption(annotator, key, label, description, 3030.0, 1);
  return key;
}

// Shares the last number, 1, with file granularity, memory budget and shape groups; the first
// numbers of the four rise in steps of 10 from 3010.0, which leaves room for options in between.
const std::wstring& annotateMeshGranularity(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = meshGranularity::key();
  annotateOption(annotator, key, meshGranularity::label(), meshGranularity::description(), 3040.0, 1);
  annotator.setEnumerants(key, meshGranularity::enumerants());
  return key;
}

// The only option here whose last number is 3; the texture options that follow use 4, although
// their first numbers continue the same series.
const std::wstring& annotateIncludeMaterials(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = includeMaterials::key();
  annotateOption(annotator, key, includeMaterials::label(), includeMaterials::description(), 4010.0, 3);
  return key;
}

const std::wstring& annotateCollectTextures(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = collectTextures::key();
  annotateOption(annotator, key, collectTextures::label(), collectTextures::description(), 4020.0, 4);
  return key;
}

const std::wstring& annotateCreateTextureAtlases(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = createTextureAtlases::key();
  annotateOption(annotator, key, createTextureAtlases::label(), createTextureAtlases::description(), 4030.0, 4);
  return key;
}

// The range of 4.0 to 16.0 is set here, while label and description come from maxAtlasDim. If the
// limits change, check those texts as well.
const std::wstring& annotateMaxAtlasDim(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = maxAtlasDim::key();
  annotateOption(annotator, key, maxAtlasDim::label(), maxAtlasDim::description(), 4040.0, 4);
  annotator.setRange(key, 4.0, 16.0);
  return key;
}

// Takes 4060.0, directly after the 4040.0 of the atlas size; no option here uses 4050.0.
const std::wstring& annotateAtlasAddWrapBorder(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = atlasAddWrapBorder::key();
  annotateOption(annotator, key, atlasAddWrapBorder::label(), atlasAddWrapBorder::description(), 4060.0, 4);
  return key;
}

const std::wstring& annotateVertexNormals(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = vertexNormals::key();
  annotateOption(annotator, key, vertexNormals::label(), vertexNormals::description(), 5020.0, 2);
  annotator.setEnumerants(key, vertexNormals::enumerants());
  return key;
}

// The description names the choices in words, but the values themselves come from normalsIndexing.
// A value added there also needs this sentence extended.
const std::wstring& annotateNormalsIndexing(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = normalsIndexing::key();
  static const std::wstring label(L"Normals Indexing");
  static const std::wstring description(L"Choose indexed (shared) or separated normals per face vertex.");
  annotateOption(annotator, key, label, description, 5030.0, 2);
  annotator.setEnumerants(key, normalsIndexing::enumerants());
  return key;
}

const std::wstring& annotateTextureCoordinates(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = textureCoordinates::key();
  annotateOption(annotator, key, textureCoordinates::label(), textureCoordinates::description(), 5040.0, 2);
  annotator.setEnumerants(key, textureCoordinates::enumerants());
  return key;
}

// Offers a fixed list of values, whereas the global offset below takes a point.
const std::wstring& annotateLocalOffset(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = localOffset::key();
  annotateOption(annotator, key, localOffset::label(), localOffset::description(), 7010.0, 2);
  annotator.setEnumerants(key, localOffset::enumerants());
  return key;
}

// The option holds a point, so it is flagged as one and gets no list of values. Its number,
// 7020.0, keeps it next to the local offset, and both end in 2.
const std::wstring& annotateGlobalOffset(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = globalOffset::key();
  annotateOption(annotator, key, globalOffset::label(), globalOffset::description(), 7020.0, 2);
  annotator.flagAsPoint3D(key);
  return key;
}

// From here on the last number is 5, although 7030.0 continues the series of the two offsets,
// which end in 2.
const std::wstring& annotateFileType(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = fileType::key();
  static const std::wstring label(L"File Type");
  static const std::wstring description(L"Specifies geometry file type.");
  annotateOption(annotator, key, label, description, 7030.0, 5);
  annotator.setEnumerants(key, fileType::enumerants());
  return key;
}

// The description is fixed text: it mentions the binary FBX file whichever file type is chosen,
// and nothing here ties this option to annotateFileType.
const std::wstring& annotateEmbedTextures(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = embedTextures::key();
  static const std::wstring label(L"Embed Textures");
  static const std::wstring description(L"Embeds the textures inside the binary FBX file.");
  annotateOption(annotator, key, label, description, 7050.0, 5);
  return key;
}

const std::wstring& annotateShapeNameDelimiter(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = shapeNameDelimiter::key();
  annotateOption(annotator, key, shapeNameDelimiter::label(), shapeNameDelimiter::description(), 7060.0, 5);
  return key;
}

// Has the highest first number, 7100.0, among the options that end in 5.
const std::wstring& annotateExistingFiles(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = existingFiles::key();
  annotateOption(annotator, key, existingFiles::label(), existingFiles::description(), 7100.0, 5);
  annotator.setEnumerants(key, existingFiles::enumerants());
  return key;
}

// With 7005.0 this has the lowest first number among the options ending in 5, even below the
// offsets, although the function stands after them. The numbers, not the order of the functions,
// carry the position, so moving a function changes nothing.
const std::wstring& annotateWriteLog(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = writeLog::key();
  annotateOption(annotator, key, writeLog::label(), writeLog::description(), 7005.0, 5);
  return key;
}

// Mixes both sources: the label comes from vertexPrecision, the description is written here. The
// range starts at 0.00001, above zero, so a distance of zero lies outside it.
const std::wstring& annotateVertexPrecision(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = vertexPrecision::key();
  static const std::wstring description(L"Specifies the minimal distance between vertices.");
  annotateOption(annotator, key, vertexPrecision::label(), description, 9010.0, 2);
  annotator.setRange(key, 0.00001, 1.0);
  return key;
}

// Uses the same range as the vertex precision, but the limits are repeated in each of the three
// precision functions; a change meant for all of them has to be made three times.
const std::wstring& annotateNormalPrecision(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = normalPrecision::key();
  static const std::wstring description(L"Specifies the minimal difference between normals.");
  annotateOption(annotator, key, normalPrecision::label(), description, 9020.0, 2);
  annotator.setRange(key, 0.00001, 1.0);
  return key;
}

const std::wstring& annotateTexcoordPrecision(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = texcoordPrecision::key();
  static const std::wstring description(L"Specifies the minimal distance between texels.");
  annotateOption(annotator, key, texcoordPrecision::label(), description, 9030.0, 2);
  annotator.setRange(key, 0.00001, 1.0);
  return key;
}

// A separate option from the vertex precision: nothing here links the two or makes one depend on
// the other. The same holds for merging normals and texture coordinates below.
const std::wstring& annotateMergeVertices(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = mergeVertices::key();
  annotateOption(annotator, key, mergeVertices::label(), mergeVertices::description(), 9040.0, 2);
  return key;
}

const std::wstring& annotateMergeNormals(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = mergeNormals::key();
  annotateOption(annotator, key, mergeNormals::label(), mergeNormals::description(), 9050.0, 2);
  return key;
}

const std::wstring& annotateMergeTexcoords(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = mergeTexcoords::key();
  annotateOption(annotator, key, mergeTexcoords::label(), mergeTexcoords::description(), 9060.0, 2);
  return key;
}

const std::wstring& annotateTriangulateMeshes(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = triangulateMeshes::key();
  annotateOption(annotator, key, triangulateMeshes::label(), triangulateMeshes::description(), 9070.0, 2);
  return key;
}

// Unlike the merge and triangulation options before it, this one gets a list of values, taken from
// facesWithHoles. It also has the highest first number here, 9080.0.
const std::wstring& annotateFacesWithHoles(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = facesWithHoles::key();
  annotateOption(annotator, key, facesWithHoles::label(), facesWithHoles::description(), 9080.0, 2);
  annotator.setEnumerants(key, facesWithHoles::enumerants());
  return key;
}

} // namespace options
} // namespace common
