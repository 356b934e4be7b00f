//===- support/MeshChecks.h - Invariants, corner renderings, text forms ---===//
//
// Shared checks of util::Mesh for the mesh kernel's tests:
//  - checkMeshInvariants: the eight invariants every kernel operation keeps;
//  - renderCorners: what a mesh shows, independent of how it is numbered
//    (per face corner its position, normal, uv of each present set, edge and
//    vertex tags as tag sets, the face's tags and material, whether it is a
//    listed hole); renumbering and compaction leave it unchanged;
//  - a plain-text form of meshes and of polygon batches for Python oracles
//    (vrdtest::runPython), so one oracle run checks many cases, and a Python
//    reader that prints OBJ and OFF models in that form.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_MESHCHECKS_H
#define VRD_TESTS_SUPPORT_MESHCHECKS_H

#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

namespace detail {

inline void appendNumber(std::string& out, double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), x);
  out.append(buffer, result.ptr);
}

inline void appendVector(std::string& out, const util::Vector3<double>& v) {
  appendNumber(out, v.x);
  out += ' ';
  appendNumber(out, v.y);
  out += ' ';
  appendNumber(out, v.z);
}

inline std::string describeIndex(const char* what, size_t record, size_t corner) {
  return std::string(what) + " " + std::to_string(record) + " corner " + std::to_string(corner);
}

inline uint64_t edgeKey(uint32_t a, uint32_t b) {
  return a > b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

} // namespace detail

/// A material by the identity of its own values: interned, so equal own
/// values share one container.
inline std::string materialIdentity(const util::Material& material) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%p", static_cast<const void*>(&material.getValues()));
  return buffer;
}

/// A material whose own values hold \p value under one float key: equal
/// values give materials with equal (interned) own values.
inline util::Material tintedMaterial(double value) {
  util::Shader shader(L"MeshTestShader");
  const uint64_t key = shader.addKey(L"tint", util::KT_FLOAT, 1);
  util::Material material(shader);
  material.setFloat(key, value);
  return material;
}

/// The faces named as holes by the mesh's hole list (any group).
inline std::set<uint32_t> listedHoleFaces(const util::Mesh& mesh) {
  std::set<uint32_t> holes;
  bool atOuter = true;
  for (uint32_t entry : mesh.mHoles) {
    if (entry == util::kNoIndex)
      atOuter = true;
    else if (atOuter)
      atOuter = false;
    else
      holes.insert(entry);
  }
  return holes;
}

/// Checks the eight invariants of a mesh; answers the first violation. Lazy
/// data that is present must equal what the mesh's state gives now.
inline ::testing::AssertionResult checkMeshInvariants(const util::Mesh& mesh) {
  const size_t vertexCount = mesh.mVertexCoords.size();
  const size_t normalCount = mesh.mVertexNormals.size();
  const size_t tagSetCount = mesh.mTagSets.size();
  if (mesh.mUVSets.size() != util::Mesh::kUVSetCount)
    return ::testing::AssertionFailure() << "invariant 4: " << mesh.mUVSets.size() << " uv sets";
  const std::vector<util::MeshFace>* lists[] = {&mesh.mFaces, &mesh.mLines, &mesh.mPoints};
  const char* names[] = {"face", "line", "point"};
  for (size_t l = 0; l < 3; ++l) {
    for (size_t r = 0; r < lists[l]->size(); ++r) {
      const util::MeshFace& face = (*lists[l])[r];
      const size_t corners = face.mVertexIndices.size();
      for (size_t c = 0; c < corners; ++c)
        if (face.mVertexIndices[c] >= vertexCount)
          return ::testing::AssertionFailure() << "invariant 1: " << detail::describeIndex(names[l], r, c);
      if (!face.mNormalIndices.empty() && face.mNormalIndices.size() != corners)
        return ::testing::AssertionFailure()
               << "invariant 2: " << names[l] << " " << r << " has " << face.mNormalIndices.size() << " normal indices";
      for (size_t c = 0; c < face.mNormalIndices.size(); ++c)
        if (face.mNormalIndices[c] >= normalCount)
          return ::testing::AssertionFailure() << "invariant 2: " << detail::describeIndex(names[l], r, c);
      const util::FaceIndexLayers& layers = face.mIndexLayers;
      if ((layers.mMask & ~0xFFFu) != 0 ||
          layers.mValues.size() != size_t(__builtin_popcount(layers.mMask)) * layers.mCount)
        return ::testing::AssertionFailure() << "layer block layout: " << names[l] << " " << r;
      if (layers.mMask != 0 && layers.mCount != corners)
        return ::testing::AssertionFailure() << "invariant 3: " << names[l] << " " << r << " has layer count "
                                             << layers.mCount << " for " << corners << " corners";
      for (uint32_t k = 0; k < util::FaceIndexLayers::kLayerCount; ++k) {
        if (!layers.hasLayer(k))
          continue;
        for (uint32_t c = 0; c < layers.mCount; ++c) {
          const uint32_t value = layers.at(k, c);
          const bool ok = k < util::FaceIndexLayers::kUVLayerCount ? value < mesh.mUVSets[k].size()
                                                                   : (value == util::kNoIndex || value < tagSetCount);
          if (!ok)
            return ::testing::AssertionFailure() << "invariant 3: layer " << k << " value " << value << " at "
                                                 << detail::describeIndex(names[l], r, c);
        }
      }
      if (face.mTagSet != util::kNoIndex && face.mTagSet >= tagSetCount)
        return ::testing::AssertionFailure() << "invariant 3: " << names[l] << " " << r << " tag set " << face.mTagSet;
    }
  }
  if (mesh.mMaterialStarts.size() != mesh.mMaterials.size())
    return ::testing::AssertionFailure() << "invariant 5: " << mesh.mMaterialStarts.size() << " starts for "
                                         << mesh.mMaterials.size() << " materials";
  for (uint32_t entry : mesh.mHoles)
    if (entry != util::kNoIndex && entry >= mesh.mFaces.size())
      return ::testing::AssertionFailure() << "invariant 6: hole entry " << entry;
  if (!mesh.mHoles.empty() && mesh.mHoles.back() != util::kNoIndex)
    return ::testing::AssertionFailure() << "invariant 6: the hole list does not end with the terminator";
  for (size_t j = 0; j < mesh.mVertexLayers.size(); ++j)
    if (!mesh.mVertexLayers[j].empty() && mesh.mVertexLayers[j].size() != vertexCount)
      return ::testing::AssertionFailure()
             << "invariant 7: vertex layer " << j << " has " << mesh.mVertexLayers[j].size() << " values for "
             << vertexCount << " vertices";
  util::MeshLazyData& lazy = const_cast<util::MeshLazyData&>(mesh.mLazy);
  std::lock_guard<std::mutex> lock(lazy.mMutex);
  if (lazy.mBoundingBox) {
    util::BoundingBox box;
    if (util::computeBoundingBox(box, mesh.mVertexCoords) != *lazy.mBoundingBox)
      return ::testing::AssertionFailure() << "invariant 8: the cached bounding box is stale";
  }
  if (lazy.mEdgeMap) {
    util::EdgeUseMap uses;
    for (const util::MeshFace& face : mesh.mFaces) {
      const size_t n = face.mVertexIndices.size();
      for (size_t c = 0; c < n; ++c)
        ++uses[detail::edgeKey(face.mVertexIndices[c], face.mVertexIndices[(c + 1) % n])];
    }
    if (uses != *lazy.mEdgeMap)
      return ::testing::AssertionFailure() << "invariant 8: the cached edge-use map is stale";
  }
  return ::testing::AssertionSuccess();
}

/// One line per record corner, one block per record, in record order:
/// position, normal ("-" without), the uv of every present set, edge and
/// vertex tag sets; then the record's tag set, its material and whether it
/// is a listed hole. Numbers are written shortest round-trip, tags as their
/// elements, materials by the identity of their own values.
inline std::string renderCorners(const util::Mesh& mesh) {
  const std::set<uint32_t> holes = listedHoleFaces(mesh);
  auto appendTags = [&](std::string& out, uint32_t tagSet) {
    out += '{';
    if (tagSet != util::kNoIndex && tagSet < mesh.mTagSets.size())
      for (const util::Tag& tag : mesh.mTagSets[tagSet]) {
        out += '[';
        for (uint32_t element : tag)
          out += std::to_string(element) + ' ';
        out += ']';
      }
    out += '}';
  };
  std::string out;
  const std::vector<util::MeshFace>* lists[] = {&mesh.mFaces, &mesh.mLines, &mesh.mPoints};
  const char* names[] = {"face", "line", "point"};
  for (size_t l = 0; l < 3; ++l) {
    for (size_t r = 0; r < lists[l]->size(); ++r) {
      const util::MeshFace& face = (*lists[l])[r];
      out += names[l];
      out += " tags ";
      appendTags(out, face.mTagSet);
      out += " material ";
      out += materialIdentity(
          l == 0 ? (mesh.mMaterials.empty() ? mesh.mMaterial : mesh.mMaterials[mesh.faceMaterialIndex(uint32_t(r))])
                 : mesh.mMaterial);
      if (l == 0 && holes.count(uint32_t(r)))
        out += " hole";
      if (l != 0) {
        out += " normal ";
        detail::appendVector(out, face.mNormal);
      }
      out += '\n';
      const util::FaceIndexLayers& layers = face.mIndexLayers;
      for (uint32_t c = 0; c < face.mVertexIndices.size(); ++c) {
        out += "  ";
        detail::appendVector(out, mesh.mVertexCoords[face.mVertexIndices[c]]);
        out += " n ";
        if (face.mNormalIndices.empty())
          out += '-';
        else
          detail::appendVector(out, mesh.mVertexNormals[face.mNormalIndices[c]]);
        for (uint32_t k = 0; k < util::FaceIndexLayers::kUVLayerCount; ++k) {
          if (!layers.hasLayer(k))
            continue;
          const util::Vector2<double>& uv = mesh.mUVSets[k][layers.at(k, c)];
          out += " uv" + std::to_string(k) + ' ';
          detail::appendNumber(out, uv.x);
          out += ' ';
          detail::appendNumber(out, uv.y);
        }
        out += " e";
        appendTags(out, face.hasIndexLayer10() ? layers.at(util::FaceIndexLayers::kEdgeTagLayer, c) : util::kNoIndex);
        out += " v";
        appendTags(out, face.hasIndexLayer11() ? layers.at(util::FaceIndexLayers::kVertexTagLayer, c) : util::kNoIndex);
        out += '\n';
      }
    }
  }
  return out;
}

/// The plain-text form of meshes for Python oracles, one block per mesh:
///   mesh <vertex count> <face count>
///   v <x> <y> <z>            (per vertex)
///   f <i> <j> <k> ...        (per face, 0-based vertex indices)
///   h <entry> ...            (the hole list; -1 as terminator; omitted when empty)
///   end
/// Numbers are written shortest round-trip in the classic form.
inline std::string meshToText(const util::Mesh& mesh) {
  std::string out =
      "mesh " + std::to_string(mesh.mVertexCoords.size()) + ' ' + std::to_string(mesh.mFaces.size()) + '\n';
  for (const util::Vector3<double>& p : mesh.mVertexCoords) {
    out += "v ";
    detail::appendVector(out, p);
    out += '\n';
  }
  for (const util::MeshFace& face : mesh.mFaces) {
    out += 'f';
    for (uint32_t v : face.mVertexIndices)
      out += ' ' + std::to_string(v);
    out += '\n';
  }
  if (!mesh.mHoles.empty()) {
    out += 'h';
    for (uint32_t entry : mesh.mHoles)
      out += entry == util::kNoIndex ? std::string(" -1") : ' ' + std::to_string(entry);
    out += '\n';
  }
  out += "end\n";
  return out;
}

/// The polygon batch form: one block per polygon, its rings (outer first,
/// then holes), each ring one line of corner coordinates:
///   polygon <ring count>
///   r <x0> <y0> <z0> <x1> <y1> <z1> ...
///   end
using Ring = std::vector<util::Vector3<double>>;
using Polygon = std::vector<Ring>;

inline std::string polygonsToText(const std::vector<Polygon>& polygons) {
  std::string out;
  for (const Polygon& polygon : polygons) {
    out += "polygon " + std::to_string(polygon.size()) + '\n';
    for (const Ring& ring : polygon) {
      out += 'r';
      for (const util::Vector3<double>& p : ring) {
        out += ' ';
        detail::appendVector(out, p);
      }
      out += '\n';
    }
    out += "end\n";
  }
  return out;
}

/// A mesh read back from the text form: coordinates, faces and holes only.
struct MeshText {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  util::IndexList holes;
};

/// Parses every mesh block of \p text (as meshToText or kMeshTextPython's
/// write_mesh print them). Throws std::runtime_error on malformed text.
inline std::vector<MeshText> parseMeshText(const std::string& text) {
  std::vector<MeshText> meshes;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string line;
  auto number = [](const std::string& token) {
    double x = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), x);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
      throw std::runtime_error("bad number in mesh text: " + token);
    return x;
  };
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    std::string tag;
    fields >> tag;
    if (tag == "mesh") {
      meshes.emplace_back();
    } else if (tag == "v" || tag == "f" || tag == "h") {
      if (meshes.empty())
        throw std::runtime_error("mesh text: '" + tag + "' before 'mesh'");
      std::vector<std::string> tokens;
      for (std::string token; fields >> token;)
        tokens.push_back(token);
      MeshText& mesh = meshes.back();
      if (tag == "v") {
        if (tokens.size() != 3)
          throw std::runtime_error("mesh text: a vertex needs three numbers");
        mesh.coords.emplace_back(number(tokens[0]), number(tokens[1]), number(tokens[2]));
      } else {
        util::IndexList indices;
        for (const std::string& token : tokens) {
          const double value = number(token);
          indices.push_back(value < 0 ? util::kNoIndex : static_cast<uint32_t>(value));
        }
        if (tag == "f")
          mesh.faces.emplace_back(indices);
        else
          mesh.holes = indices;
      }
    } else if (!tag.empty() && tag != "end") {
      throw std::runtime_error("mesh text: unknown line '" + line + "'");
    }
  }
  return meshes;
}

/// Python helpers for oracles (prepend to the oracle's own code):
/// read_meshes(stream) and read_polygons(stream) parse the text forms above
/// into lists of dicts / lists of rings; write_mesh(vertices, faces, holes)
/// prints one mesh block.
inline const char* const kMeshTextPython = R"PY(
import sys

def read_meshes(stream):
    meshes, mesh = [], None
    for line in stream:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == 'mesh':
            mesh = {'vertices': [], 'faces': [], 'holes': []}
            meshes.append(mesh)
        elif parts[0] == 'v':
            mesh['vertices'].append(tuple(float(x) for x in parts[1:4]))
        elif parts[0] == 'f':
            mesh['faces'].append([int(x) for x in parts[1:]])
        elif parts[0] == 'h':
            mesh['holes'] = [int(x) for x in parts[1:]]
    return meshes

def read_polygons(stream):
    polygons, polygon = [], None
    for line in stream:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == 'polygon':
            polygon = []
            polygons.append(polygon)
        elif parts[0] == 'r':
            v = [float(x) for x in parts[1:]]
            polygon.append([tuple(v[i:i + 3]) for i in range(0, len(v), 3)])
    return polygons

def write_mesh(vertices, faces, holes=()):
    out = ['mesh %d %d' % (len(vertices), len(faces))]
    out += ['v %r %r %r' % tuple(float(c) for c in p) for p in vertices]
    out += ['f ' + ' '.join(str(i) for i in f) for f in faces]
    if holes:
        out.append('h ' + ' '.join(str(i) for i in holes))
    out.append('end')
    print('\n'.join(out))
)PY";

/// A Python program (after kMeshTextPython) that reads the OBJ and OFF files
/// named on its standard input, one path per line, and prints each as a mesh
/// block: positions, and faces with 0-based vertex indices (OBJ's negative
/// indices resolved, texture and normal references dropped, lines and points
/// skipped). Used with the models of the Debian package assimp-testmodels.
inline const char* const kModelReaderPython = R"PY(
def read_obj(path):
    vertices, faces = [], []
    with open(path, 'rb') as f:
        for raw in f:
            parts = raw.decode('utf-8', 'replace').split()
            if not parts:
                continue
            if parts[0] == 'v':
                vertices.append(tuple(float(x) for x in parts[1:4]))
            elif parts[0] == 'f':
                face = []
                for item in parts[1:]:
                    i = int(item.split('/')[0])
                    face.append(i - 1 if i > 0 else len(vertices) + i)
                faces.append(face)
    return vertices, faces

def read_off(path):
    # One record per line: the header, the counts, a vertex, or a face
    # (its corner count, the indices, then optional colour values).
    with open(path, 'rb') as f:
        lines = [l.decode('utf-8', 'replace').split('#')[0].split() for l in f]
    lines = [l for l in lines if l]
    if lines[0][0].upper().endswith('OFF'):
        lines[0] = lines[0][1:]
        if not lines[0]:
            lines = lines[1:]
    nv, nf = int(lines[0][0]), int(lines[0][1])
    vertices = [tuple(float(x) for x in l[:3]) for l in lines[1:1 + nv]]
    faces = [[int(x) for x in l[1:1 + int(l[0])]] for l in lines[1 + nv:1 + nv + nf]]
    return vertices, faces

for line in sys.stdin:
    path = line.strip()
    if not path:
        continue
    reader = read_off if path.lower().endswith('.off') else read_obj
    vertices, faces = reader(path)
    write_mesh(vertices, faces)
)PY";

/// Where the Debian package assimp-testmodels installs its models.
inline const char* const kAssimpModelDir = "/usr/share/assimp/models";

/// The first of \p files (paths below kAssimpModelDir) that cannot be read,
/// or an empty text.
inline std::string findMissingAssimpModel(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (access((kAssimpModelDir + file).c_str(), R_OK) != 0)
      return kAssimpModelDir + file;
  return std::string();
}

/// Skips (locally) or fails (CI) the current test when one of the models is
/// missing.
#define VRD_REQUIRE_ASSIMP_MODELS(files)                                                                               \
  do {                                                                                                                 \
    VRD_REQUIRE_PYTHON();                                                                                              \
    const std::string missingModel = ::vrdtest::findMissingAssimpModel(files);                                         \
    if (!missingModel.empty()) {                                                                                       \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << missingModel << " is missing (Debian package assimp-testmodels)";                                    \
      GTEST_SKIP() << missingModel << " is missing (Debian package assimp-testmodels)";                                \
    }                                                                                                                  \
  } while (false)

/// The OBJ and OFF models \p files (paths below kAssimpModelDir) as read by
/// the Python model reader, in order.
inline std::vector<MeshText> readAssimpModels(const std::vector<std::string>& files) {
  std::string paths;
  for (const std::string& file : files)
    paths += kAssimpModelDir + file + '\n';
  return parseMeshText(runPython(std::string(kMeshTextPython) + kModelReaderPython, paths));
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_MESHCHECKS_H
