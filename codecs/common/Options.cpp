//===- codecs/common/Options.cpp - Options the codec encoders share -------===//
#include "codecs/common/Options.h"

#include "vrdx/EncodeOptionsAnnotator.h"

namespace common {
namespace options {

// Function-local statics: built on first use, by one thread, never changed.
#define VRD_COMMON_TEXT(name, text)                                                                                    \
  const std::wstring& name() {                                                                                         \
    static const std::wstring value(text);                                                                             \
    return value;                                                                                                      \
  }

namespace applicationName {
VRD_COMMON_TEXT(key, L"applicationName")
VRD_COMMON_TEXT(label, L"Application Name")
VRD_COMMON_TEXT(description, L"Name of application.")
VRD_COMMON_TEXT(defaultValue, L"")
} // namespace applicationName

namespace applicationVersion {
VRD_COMMON_TEXT(key, L"applicationVersion")
VRD_COMMON_TEXT(label, L"Application Version")
VRD_COMMON_TEXT(description, L"Version of application.")
VRD_COMMON_TEXT(defaultValue, L"")
} // namespace applicationVersion

namespace applicationString {
VRD_COMMON_TEXT(key, L"applicationString")
VRD_COMMON_TEXT(label, L"Application")
VRD_COMMON_TEXT(description, L"Name and version of application.")
VRD_COMMON_TEXT(defaultValue, L"")
} // namespace applicationString

namespace applicationVendor {
VRD_COMMON_TEXT(key, L"applicationVendor")
VRD_COMMON_TEXT(label, L"Application Vendor")
VRD_COMMON_TEXT(description, L"Vendor of application.")
VRD_COMMON_TEXT(defaultValue, L"")
} // namespace applicationVendor

namespace author {
VRD_COMMON_TEXT(key, L"author")
VRD_COMMON_TEXT(label, L"Author")
VRD_COMMON_TEXT(description, L"Author of data.")
VRD_COMMON_TEXT(defaultValue, L"")
} // namespace author

namespace outputPath {
VRD_COMMON_TEXT(key, L"outputPath")
VRD_COMMON_TEXT(defaultValue, L"")
} // namespace outputPath

namespace baseName {
VRD_COMMON_TEXT(key, L"baseName")
VRD_COMMON_TEXT(label, L"Base Name")
VRD_COMMON_TEXT(description, L"The base name for all files.")
VRD_COMMON_TEXT(defaultValue, L"base_name")
} // namespace baseName

namespace errorFallback {
VRD_COMMON_TEXT(key, L"errorFallback")
} // namespace errorFallback

namespace emitReports {
VRD_COMMON_TEXT(key, L"emitReports")
} // namespace emitReports

namespace fileGranularity {
VRD_COMMON_TEXT(key, L"fileGranularity")
VRD_COMMON_TEXT(label, L"File Granularity")
VRD_COMMON_TEXT(description, L"Specifies the partition of the generated geometry into files.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"MEMORY_BUDGET", L"One file as long as Memory Budget is not exceeded"},
      {1, L"START_SHAPE", L"One file per start shape"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace fileGranularity

namespace memoryBudget {
VRD_COMMON_TEXT(key, L"memoryBudget")
VRD_COMMON_TEXT(label, L"Memory Budget (MBytes)")
VRD_COMMON_TEXT(
    description,
    L"Specifies the size limit in megabytes per exported file (value 0 = unlimited). Please note: The size is measured "
    L"on the unoptimized geometry, i.e. the final size may vary. The check is only performed per input shape.")
} // namespace memoryBudget

namespace createShapeGroups {
VRD_COMMON_TEXT(key, L"createShapeGroups")
} // namespace createShapeGroups

namespace meshGranularity {
VRD_COMMON_TEXT(key, L"meshGranularity")
VRD_COMMON_TEXT(label, L"Mesh Granularity")
VRD_COMMON_TEXT(description, L"Specifies the processing of meshes.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"AS_GENERATED", L"Do not merge any meshes"},
      {1, L"PER_MATERIAL", L"Merge meshes by material"},
      {2, L"INSTANCED", L"Reuse asset instances, merge generated meshes by material"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
const vrdx::StringEnum& objEnumerants() {
  static const vrdx::StringEnum value(enumerants(), {0, 1});
  return value;
}
} // namespace meshGranularity

namespace includeMaterials {
VRD_COMMON_TEXT(key, L"includeMaterials")
VRD_COMMON_TEXT(label, L"Include Materials")
VRD_COMMON_TEXT(description, L"Exports material definitions (e.g. color, textures, ...).")
} // namespace includeMaterials

namespace collectTextures {
VRD_COMMON_TEXT(key, L"collectTextures")
VRD_COMMON_TEXT(label, L"Collect Textures")
VRD_COMMON_TEXT(description, L"Collects all used textures and copies them into the target folder. All texture "
                             L"references are adjusted accordingly.")
} // namespace collectTextures

namespace createTextureAtlases {
VRD_COMMON_TEXT(key, L"createTextureAtlases")
VRD_COMMON_TEXT(label, L"Create Texture Atlases")
VRD_COMMON_TEXT(description, L"Creates texture atlases which combine a set of textures into one, thus reducing the "
                             L"number of textures and materials. All textures except COLORMAPs are removed.")
} // namespace createTextureAtlases

namespace maxAtlasDim {
VRD_COMMON_TEXT(key, L"maxAtlasDim")
VRD_COMMON_TEXT(label, L"Texture Atlas Max Dimension (2^n)")
VRD_COMMON_TEXT(
    description,
    L"Specifies the maximal dimension of the texture atlases in power-of-2 pixels, e.g. 11 gives a 2048x2048 Atlas.")
} // namespace maxAtlasDim

namespace atlasAddWrapBorder {
VRD_COMMON_TEXT(key, L"atlasAddWrapBorder")
VRD_COMMON_TEXT(label, L"Texture Atlas Border")
VRD_COMMON_TEXT(description, L"Add a border of clamped pixels to protect against wrap mode bleeding.")
} // namespace atlasAddWrapBorder

namespace vertexIndexing {
VRD_COMMON_TEXT(key, L"vertexIndexing")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"INDEXED", L"Allow shared vertices"},
      {1, L"SEPARATED", L"Force separated vertices"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace vertexIndexing

namespace vertexNormals {
VRD_COMMON_TEXT(key, L"vertexNormals")
VRD_COMMON_TEXT(label, L"Vertex Normals")
VRD_COMMON_TEXT(description, L"Controls the export of vertex normals.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"PASS", L"Write vertex normals"},
      {1, L"NONE", L"Do not write any vertex normals"},
      {2, L"SET_MISSING", L"Write face normal if vertex normal is missing"},
      {3, L"SET_ALL", L"Always write face normal"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace vertexNormals

namespace textureCoordinates {
VRD_COMMON_TEXT(key, L"textureCoordinates")
VRD_COMMON_TEXT(label, L"Texture Coordinates")
VRD_COMMON_TEXT(description, L"Choose which - if any - texture coordinate layers to export.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"NONE", L"Do not write any UVs"},
      {1, L"FIRST", L"Only write first layer of UVs"},
      {2, L"ALL", L"Write all UV layers"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
const vrdx::StringEnum& objEnumerants() {
  static const vrdx::StringEnum value(enumerants(), {0, 1});
  return value;
}
} // namespace textureCoordinates

namespace writeLog {
VRD_COMMON_TEXT(key, L"writeLog")
VRD_COMMON_TEXT(label, L"Write Log")
VRD_COMMON_TEXT(description, L"Write log file with statistics about this export session.")
} // namespace writeLog

namespace localOffset {
VRD_COMMON_TEXT(key, L"localOffset")
VRD_COMMON_TEXT(label, L"Local Offset")
VRD_COMMON_TEXT(description, L"Local (= per shape or model) offset for exported geometry.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"NONE", L"None"},
      {1, L"MODEL_CENTROID", L"Model Centroid"},
      {2, L"MODEL_CENTROID_BOTTOM", L"Model Centroid Bottom"},
      {3, L"SHAPE_CENTROID", L"Shape Centroid"},
      {4, L"SHAPE_CENTROID_BOTTOM", L"Shape Centroid Bottom"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace localOffset

namespace globalOffset {
VRD_COMMON_TEXT(key, L"globalOffset")
VRD_COMMON_TEXT(label, L"Global Offset")
VRD_COMMON_TEXT(description, L"Global (= for all shapes/models) offset for exported geometry.")
} // namespace globalOffset

namespace globalScalingFactor {
VRD_COMMON_TEXT(key, L"globalScalingFactor")
VRD_COMMON_TEXT(label, L"Global Scaling Factor")
} // namespace globalScalingFactor

namespace compression {
VRD_COMMON_TEXT(key, L"compression")
} // namespace compression

namespace featureGranularity {
VRD_COMMON_TEXT(key, L"featureGranularity")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"FEATURE_PER_SHAPE", L"One Feature Per Shape"},
      {1, L"FEATURE_PER_LEAF_SHAPE", L"One Feature Per Leaf Shape"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace featureGranularity

namespace shapeNameDelimiter {
VRD_COMMON_TEXT(key, L"shapeNameDelimiter")
VRD_COMMON_TEXT(label, L"Shape Name Delimiter")
VRD_COMMON_TEXT(description, L"Delimiting character for resolution of shape name clashes.")
VRD_COMMON_TEXT(defaultValue, L"_")
} // namespace shapeNameDelimiter

namespace existingFiles {
VRD_COMMON_TEXT(key, L"existingFiles")
VRD_COMMON_TEXT(label, L"Existing Files")
VRD_COMMON_TEXT(description,
                L"Specifies how files should be written during the export run. The log file will be written anyways.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"OVERWRITE", L"Overwrite existing files"},
      {1, L"SKIP", L"Skip existing files"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace existingFiles

namespace vertexPrecision {
VRD_COMMON_TEXT(key, L"vertexPrecision")
VRD_COMMON_TEXT(label, L"Vertex Precision")
VRD_COMMON_TEXT(description, L"Specifies the output precision for vertices.")
} // namespace vertexPrecision

namespace normalPrecision {
VRD_COMMON_TEXT(key, L"normalPrecision")
VRD_COMMON_TEXT(label, L"Normal Precision")
VRD_COMMON_TEXT(description, L"Specifies the output precision for normals.")
} // namespace normalPrecision

namespace texcoordPrecision {
VRD_COMMON_TEXT(key, L"texcoordPrecision")
VRD_COMMON_TEXT(label, L"Texture Coordinate Precision")
VRD_COMMON_TEXT(description, L"Specifies the output precision for texels.")
} // namespace texcoordPrecision

namespace mergeVertices {
VRD_COMMON_TEXT(key, L"mergeVertices")
VRD_COMMON_TEXT(label, L"Merge Vertices Within Precision")
VRD_COMMON_TEXT(description, L"Finds co-incidental vertices (using the precision distance) and shares their index.")
} // namespace mergeVertices

namespace mergeNormals {
VRD_COMMON_TEXT(key, L"mergeNormals")
VRD_COMMON_TEXT(label, L"Merge Normals Within Precision")
VRD_COMMON_TEXT(description, L"Finds parallel normals (using the precision distance) and shares their index.")
} // namespace mergeNormals

namespace mergeTexcoords {
VRD_COMMON_TEXT(key, L"mergeTexcoords")
VRD_COMMON_TEXT(label, L"Merge Texture Coordinates Within Precision")
VRD_COMMON_TEXT(description,
                L"Finds identical texture coordinates (using the precision distance) and shares their index.")
} // namespace mergeTexcoords

namespace triangulateMeshes {
VRD_COMMON_TEXT(key, L"triangulateMeshes")
VRD_COMMON_TEXT(label, L"Triangulate Meshes")
VRD_COMMON_TEXT(description, L"Triangulate resulting meshes.")
} // namespace triangulateMeshes

namespace facesWithHoles {
VRD_COMMON_TEXT(key, L"facesWithHoles")
VRD_COMMON_TEXT(label, L"Faces With Holes")
VRD_COMMON_TEXT(description, L"Specifies how faces with holes should be handled during the export.")
const vrdx::StringEnum& enumerants() {
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"PASS", L"Write as holes"},
      {1, L"TRIANGULATE_FACES_WITH_HOLES", L"Triangulate faces with holes"},
      {2, L"DISCARD_HOLES", L"Discard holes"},
      {3, L"CONVERT_HOLES_TO_FACES", L"Convert holes to faces"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
const vrdx::StringEnum& enumerantsWithoutPass() {
  static const vrdx::StringEnum value(enumerants(), {1, 2, 3});
  return value;
}
} // namespace facesWithHoles

namespace {

namespace group {
VRD_COMMON_TEXT(general, L"General Settings")
VRD_COMMON_TEXT(granularity, L"Granularity Settings")
VRD_COMMON_TEXT(geometry, L"Geometry Settings")
VRD_COMMON_TEXT(material, L"Material Settings")
VRD_COMMON_TEXT(texture, L"Texture Settings")
VRD_COMMON_TEXT(advanced, L"Advanced Settings")
VRD_COMMON_TEXT(layer, L"Layer Settings")
} // namespace group

} // namespace

vrdx::StringEnum initGroups() {
  vrdx::StringEnum result;
  result.addItem(0, group::general().c_str(), L"Generally used settings like file name, etc.");
  result.addItem(1, group::granularity().c_str(), L"Settings which influence the granularity of the exported data.");
  result.addItem(2, group::geometry().c_str(), L"Geometry processing options.");
  result.addItem(3, group::material().c_str(), L"Material processing options.");
  result.addItem(4, group::texture().c_str(), L"Texture processing options.");
  result.addItem(5, group::advanced().c_str(), L"Advanced or rarely used settings.");
  result.addItem(6, group::layer().c_str(), L"Per-layer settings.");
  return result;
}

const vrdx::StringEnum& groups() {
  static const vrdx::StringEnum value(initGroups());
  return value;
}

void annotateOption(vrdx::EncodeOptionsAnnotator& annotator, const std::wstring& key, const std::wstring& label,
                    const std::wstring& description, double order, int groupId) {
  annotator.setLabel(key, label);
  annotator.setDescription(key, description);
  annotator.setOrder(key, order);
  annotator.setGroup(key, groups().getValueById(groupId), static_cast<double>(groupId));
}

const std::wstring& annotateErrorFallback(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& key = errorFallback::key();
  annotateOption(annotator, key, L"Error Fallback",
                 L"Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.", 1020.0,
                 0);
  annotator.flagAsHidden(key);
  return key;
}

#undef VRD_COMMON_TEXT

} // namespace options
} // namespace common
