//===- fuzz/fbx_seeds.cpp - Seeds of the fbx_reader target ----------------===//
//
// Built and run by make-corpus.sh: writes small FBX files with our writer
// (binary 7400 and 7500, arrays raw and compressed, ASCII) into the folder
// given as the argument.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/fbxio/AsciiWriter.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"

#include <fstream>
#include <string>

namespace {

using fbxio::Property;
using fbxio::Record;

// Builds a one-quad mesh, its model and a texture clip. The encoding changes only the vertex and
// index arrays. Each Record reference is last used before the next sibling joins the same list, so
// none has to survive that list growing; keep this order when adding records.
fbxio::Document scene(fbxio::ArrayEncoding encoding) {
  fbxio::Document document;
  Record& header = document.records.emplace_back("FBXHeaderExtension");
  header.add("FBXHeaderVersion", {Property(1003)});
  header.add("FBXVersion", {Property(7400)});
  Record& settings = document.records.emplace_back("GlobalSettings");
  settings.add("Version", {Property(1000)});
  Record& p70 = settings.add("Properties70");
  p70.add("P", {Property("UpAxis"), Property("int"), Property("Integer"), Property(""), Property(1)});
  p70.add("P", {Property("UnitScaleFactor"), Property("double"), Property("Number"), Property(""), Property(2.54)});
  Record& objects = document.records.emplace_back("Objects");
  // Object names hold a zero byte between name and class, so the length is given explicitly; a
  // plain literal would end at "cube". The count is 4 + 2 + 8 = 14 here, 11 for the model and 8
  // for the clip, and must change with the text.
  Record& geometry = objects.add(
      "Geometry", {Property(int64_t{10}), Property(std::string("cube\x00\x01Geometry", 14)), Property("Mesh")});
  Property vertices(std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  // FBX marks the last corner of a polygon by storing its bitwise complement: -4 is ~3, so this is
  // one quad over corners 0, 1, 2 and 3.
  Property indices(std::vector<int32_t>{0, 1, 2, -4});
  // Set before the braced lists below copy the properties into their records; a later call would
  // not reach the copies.
  vertices.setEncoding(encoding);
  indices.setEncoding(encoding);
  geometry.add("Vertices", {vertices});
  geometry.add("PolygonVertexIndex", {indices});
  Record& normals = geometry.add("LayerElementNormal", {Property(0)});
  normals.add("MappingInformationType", {Property("ByPolygonVertex")});
  normals.add("ReferenceInformationType", {Property("Direct")});
  // Four normals of three floats, one for each polygon corner, as the mapping says. This array
  // keeps its default encoding in both scenes.
  normals.add("Normals", {Property(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1})});
  Record& model =
      objects.add("Model", {Property(int64_t{20}), Property(std::string("cube\x00\x01Model", 11)), Property("Mesh")});
  model.add("Shading", {Property(true)});
  model.add("Properties70")
      .add("P", {Property("Lcl Translation"), Property("Lcl Translation"), Property(""), Property("A"), Property(1.0),
                 Property(2.0), Property(3.0)});
  Record& video =
      objects.add("Video", {Property(int64_t{30}), Property(std::string("t\x00\x01Video", 8)), Property("Clip")});
  video.add("Filename", {Property("C:\\textures\\t.png")});
  video.add("RelativeFilename", {Property("t.png")});
  // Just the eight-byte PNG signature, stored as raw bytes instead of a string.
  video.add("Content", {Property::raw(std::string("\x89PNG\r\n\x1a\n", 8))});
  Record& connections = document.records.emplace_back("Connections");
  // Child first, then parent, by the ids given above: geometry 10 belongs to model 20, and model
  // 20 to the root, id 0, which has no record. The clip is tied to a named property of the model,
  // hence "OP" and a fourth value.
  connections.add("C", {Property("OO"), Property(int64_t{10}), Property(int64_t{20})});
  connections.add("C", {Property("OO"), Property(int64_t{20}), Property(int64_t{0})});
  connections.add("C", {Property("OP"), Property(int64_t{30}), Property(int64_t{20}), Property("DiffuseColor")});
  return document;
}

void write(const std::string& path, const std::string& bytes) {
  // Binary mode keeps line-feed bytes from being translated on Windows. The temporary stream is
  // flushed and closed at the end of the statement.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
  // The folder must exist already, because std::ofstream creates no directories.
  if (argc != 2)
    return 2;
  const std::string folder = argv[1];
  // The encoding is stored in the properties, so each one needs a scene of its own.
  const fbxio::Document raw = scene(fbxio::ArrayEncoding::Raw);
  const fbxio::Document zlib = scene(fbxio::ArrayEncoding::Zlib);
  write(folder + "/scene-7400-raw.fbx", fbxio::writeBinaryDocument(raw));
  write(folder + "/scene-7400-zlib.fbx", fbxio::writeBinaryDocument(zlib));
  write(folder + "/scene-7500-zlib.fbx", fbxio::writeBinaryDocument(zlib, {true}));
  write(folder + "/scene-ascii.fbx", fbxio::writeAsciiDocument(raw));
  return 0;
}
