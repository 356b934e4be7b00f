//===- tests/codecs/obj/ObjPeers.h - What other OBJ readers see ----------===//
//
// libassimp, assimp's command-line tool and tinyobjloader read the files the
// encoders write, PIL the textures. Link assimp::assimp and
// tinyobjloader::tinyobjloader_double.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJPEERS_H
#define VRD_TESTS_CODECS_OBJ_OBJPEERS_H

#include "codecs/obj/ObjTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace objtest {

/// A model as a reader sees it.
struct PeerModel {
  bool valid = false;
  std::string error;
  size_t faces = 0;
  size_t corners = 0;
  std::vector<std::string> materials;
  std::vector<std::array<double, 3>> ambient;  ///< per material
  std::vector<std::array<double, 3>> diffuse;  ///< per material
  std::vector<std::array<double, 3>> specular; ///< per material
  std::vector<double> opacity;                 ///< per material
  std::vector<std::string> diffuseMaps;        ///< per material, "" without
  std::array<double, 6> box = {std::numeric_limits<double>::infinity(),  std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

  void extend(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (size_t c = 0; c < 3; ++c) {
      box[c] = std::min(box[c], p[c]);
      box[c + 3] = std::max(box[c + 3], p[c]);
    }
  }
};

/// The OBJ file at \p path (its library beside it) through libassimp with
/// the structure check only.
inline PeerModel readWithAssimp(const std::filesystem::path& path) {
  PeerModel model;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), aiProcess_ValidateDataStructure);
  if (scene == nullptr) {
    model.error = importer.GetErrorString();
    return model;
  }
  model.valid = true;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    model.faces += mesh->mNumFaces;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      model.corners += mesh->mFaces[f].mNumIndices;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
      model.extend(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
  }
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const aiMaterial* material = scene->mMaterials[i];
    aiString name;
    material->Get(AI_MATKEY_NAME, name);
    model.materials.emplace_back(name.C_Str());
    aiColor3D ka(0, 0, 0);
    aiColor3D kd(0, 0, 0);
    aiColor3D ks(0, 0, 0);
    float d = 1;
    material->Get(AI_MATKEY_COLOR_AMBIENT, ka);
    material->Get(AI_MATKEY_COLOR_DIFFUSE, kd);
    material->Get(AI_MATKEY_COLOR_SPECULAR, ks);
    material->Get(AI_MATKEY_OPACITY, d);
    model.ambient.push_back({ka.r, ka.g, ka.b});
    model.diffuse.push_back({kd.r, kd.g, kd.b});
    model.specular.push_back({ks.r, ks.g, ks.b});
    model.opacity.push_back(d);
    aiString map;
    model.diffuseMaps.emplace_back(material->GetTexture(aiTextureType_DIFFUSE, 0, &map) == AI_SUCCESS ? map.C_Str()
                                                                                                      : "");
  }
  return model;
}

/// OBJ and MTL texts through tinyobjloader (no triangulation).
inline PeerModel readWithTinyObj(const std::string& obj, const std::string& mtl) {
  PeerModel model;
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromString(obj, mtl, config)) {
    model.error = reader.Error();
    return model;
  }
  model.valid = true;
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    model.faces += shape.mesh.num_face_vertices.size();
    for (unsigned n : shape.mesh.num_face_vertices)
      model.corners += n;
  }
  const std::vector<tinyobj::real_t>& v = reader.GetAttrib().vertices;
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    model.extend(v[i], v[i + 1], v[i + 2]);
  for (const tinyobj::material_t& material : reader.GetMaterials()) {
    model.materials.push_back(material.name);
    model.ambient.push_back({material.ambient[0], material.ambient[1], material.ambient[2]});
    model.diffuse.push_back({material.diffuse[0], material.diffuse[1], material.diffuse[2]});
    model.specular.push_back({material.specular[0], material.specular[1], material.specular[2]});
    model.opacity.push_back(material.dissolve);
    model.diffuseMaps.push_back(material.diffuse_texname);
  }
  return model;
}

inline std::string narrow(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

/// The names of \p blocks, in write order.
inline std::vector<std::string> namesOf(const std::vector<Block>& blocks) {
  std::vector<std::string> names;
  for (const Block& b : blocks)
    names.push_back(narrow(b.name));
  return names;
}

/// The lines of \p text that start with \p prefix.
inline std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      lines.push_back(line);
  return lines;
}

/// PIL's reading of the image file \p bytes: "<mode> <width>x<height> <hex
/// of the pixels, first file row first>".
inline std::string pilReading(const std::string& bytes) {
  std::string text = vrdtest::runPython("import io, sys\nfrom PIL import Image\n"
                                        "im = Image.open(io.BytesIO(sys.stdin.buffer.read()))\n"
                                        "print(im.mode, '%dx%d' % im.size, im.tobytes().hex())\n",
                                        bytes);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

/// How far libassimp's reading of \p v may be from it: it keeps coordinates
/// as float.
inline double floatError(double v) {
  return 1e-6 + std::abs(v) * std::numeric_limits<float>::epsilon();
}

/// What the run behind the files states about them, independent of their
/// text: each OBJ file's "Total Polygons" from the encoder's statistics, and
/// the box of the geometry the rules generated (over all OBJ files) with the
/// distance quantising may move a coordinate.
struct Generated {
  std::map<std::string, size_t> totalPolygons;
  std::optional<std::array<double, 6>> box;
  double tolerance = 0;
};

/// `assimp info` over \p file exits 0: the tool runs the importer with its
/// own post-processing (triangulation, joined vertices), which the library
/// reading above leaves out.
inline void expectAssimpInfoReads(const std::filesystem::path& file) {
  const std::string program = "/usr/bin/assimp";
  if (access(program.c_str(), X_OK) != 0) {
    if (vrdtest::isCI())
      ADD_FAILURE() << "missing program " << program << " (Debian package assimp-utils)";
    return;
  }
  try {
    vrdtest::runProgram(program, {"info", file.string()});
  } catch (const std::exception& e) {
    ADD_FAILURE() << file.filename().string() << ": " << e.what();
  }
}

/// Every OBJ block read by libassimp, `assimp info` and tinyobjloader: the
/// faces, the corners, the box of the "v" lines and the materials of the
/// library as written (names, Ka, Kd, Ks, d and map_Kd); with \p generated,
/// the faces against the encoder's statistics and the box against the
/// generated geometry's.
inline void expectPeersRead(const std::vector<Block>& blocks, const Generated& generated = {}) {
  vrdtest::TempFolder folder("vrd-obj-peers-");
  std::string mtl;
  std::vector<std::string> newmtl;
  PeerModel library; ///< the materials as the library states them, in newmtl order
  for (const Block& b : blocks) {
    const std::filesystem::path file = folder.path() / narrow(b.name);
    const bool isText = file.extension() == ".obj" || file.extension() == ".mtl";
    std::ofstream(file, std::ios::binary) << (isText ? b.text : b.bytes);
    if (file.extension() == ".mtl") {
      mtl = b.text;
      std::istringstream lines(b.text);
      lines.imbue(std::locale::classic());
      for (std::string statement; lines >> statement;) {
        std::array<double, 3> colour = {0, 0, 0};
        if (statement == "newmtl") {
          newmtl.emplace_back();
          lines >> newmtl.back();
          library.diffuseMaps.emplace_back();
        } else if (statement == "Ka" && lines >> colour[0] >> colour[1] >> colour[2]) {
          library.ambient.push_back(colour);
        } else if (statement == "Kd" && lines >> colour[0] >> colour[1] >> colour[2]) {
          library.diffuse.push_back(colour);
        } else if (statement == "Ks" && lines >> colour[0] >> colour[1] >> colour[2]) {
          library.specular.push_back(colour);
        } else if (statement == "d") {
          library.opacity.emplace_back();
          lines >> library.opacity.back();
        } else if (statement == "map_Kd" && !library.diffuseMaps.empty()) {
          lines >> library.diffuseMaps.back();
        }
        std::getline(lines, statement);
      }
    }
  }
  PeerModel readBox; ///< the readers' boxes of all OBJ files
  for (const Block& b : blocks) {
    const std::string name = narrow(b.name);
    if (name.size() < 4 || name.substr(name.size() - 4) != ".obj")
      continue;
    PeerModel written;
    for (const std::string& line : linesStarting(b.text, "f ")) {
      ++written.faces;
      written.corners += static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
    }
    for (const std::string& line : linesStarting(b.text, "v ")) {
      double p[3] = {0, 0, 0};
      const char* at = line.c_str() + 2;
      for (double& c : p) {
        at = std::from_chars(at, line.c_str() + line.size(), c).ptr;
        at += *at == ' ' ? 1 : 0;
      }
      written.extend(p[0], p[1], p[2]);
    }
    const bool hasLibrary = !linesStarting(b.text, "mtllib ").empty();
    const PeerModel assimp = readWithAssimp(folder.path() / name);
    ASSERT_TRUE(assimp.valid) << name << ": " << assimp.error;
    EXPECT_EQ(written.faces, assimp.faces) << name;
    EXPECT_EQ(written.corners, assimp.corners) << name;
    const PeerModel tiny = readWithTinyObj(b.text, hasLibrary ? mtl : std::string());
    ASSERT_TRUE(tiny.valid) << name << ": " << tiny.error;
    EXPECT_EQ(written.faces, tiny.faces) << name;
    EXPECT_EQ(written.corners, tiny.corners) << name;
    for (size_t c = 0; c < 6 && written.faces > 0; ++c) {
      EXPECT_NEAR(written.box[c], assimp.box[c], floatError(written.box[c])) << name;
      EXPECT_NEAR(written.box[c], tiny.box[c], 1e-9) << name;
    }
    if (!generated.totalPolygons.empty()) {
      const auto total = generated.totalPolygons.find(name);
      if (total == generated.totalPolygons.end()) {
        ADD_FAILURE() << name << ": no statistics";
      } else {
        EXPECT_EQ(total->second, assimp.faces) << name;
        EXPECT_EQ(total->second, tiny.faces) << name;
      }
    }
    for (const PeerModel* reader : {&assimp, &tiny}) {
      if (reader->faces > 0) {
        readBox.extend(reader->box[0], reader->box[1], reader->box[2]);
        readBox.extend(reader->box[3], reader->box[4], reader->box[5]);
      }
    }
    expectAssimpInfoReads(folder.path() / name);
    if (hasLibrary) {
      std::vector<std::string> expected = newmtl;
      EXPECT_EQ(expected, tiny.materials) << name;
      EXPECT_EQ(library.ambient, tiny.ambient) << name;
      EXPECT_EQ(library.diffuse, tiny.diffuse) << name;
      EXPECT_EQ(library.specular, tiny.specular) << name;
      EXPECT_EQ(library.opacity, tiny.opacity) << name;
      EXPECT_EQ(library.diffuseMaps, tiny.diffuseMaps) << name;
      for (size_t m = 0; m < assimp.materials.size(); ++m) {
        const auto at = std::find(newmtl.begin(), newmtl.end(), assimp.materials[m]);
        if (at != newmtl.end()) {
          const auto index = static_cast<size_t>(at - newmtl.begin());
          for (size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(library.ambient[index][c], assimp.ambient[m][c], 1e-6) << name;
            EXPECT_NEAR(library.diffuse[index][c], assimp.diffuse[m][c], 1e-6) << name;
            EXPECT_NEAR(library.specular[index][c], assimp.specular[m][c], 1e-6) << name;
          }
          EXPECT_NEAR(library.opacity[index], assimp.opacity[m], 1e-6) << name;
          EXPECT_EQ(library.diffuseMaps[index], assimp.diffuseMaps[m]) << name;
        }
      }
      expected.push_back("DefaultMaterial");
      std::vector<std::string> seen = assimp.materials;
      std::sort(seen.begin(), seen.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, seen) << name;
    }
  }
  if (generated.box) {
    for (size_t c = 0; c < 6; ++c)
      EXPECT_NEAR((*generated.box)[c], readBox.box[c], generated.tolerance + floatError((*generated.box)[c]))
          << "box coordinate " << c;
  }
}

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJPEERS_H
