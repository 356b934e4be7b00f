//===- codecs/obj/OBJDecoder.cpp - Wavefront OBJ files as geometry --------===//
#include "codecs/obj/OBJDecoder.h"

#include "codecs/obj/MaterialLibraryLookup.h"
#include "codecs/obj/OBJProtoMesh.h"
#include "codecs/obj/OBJTextReader.h"

#include "util/StringConversion.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <stdexcept>

namespace obj {

namespace {

// Turns OBJ text into one geometry in two phases. OBJParse::read goes through the statements once,
// collecting coordinates in three file-wide lists and turning each face's references into indices
// local to its mesh. finish then loads the material library and hands the complete lists and the
// materials to each mesh it keeps. A face sees only the coordinates read before it, so statement
// order matters there, while the library is looked up after the last statement, so an "mtllib" may
// follow the faces that need it.
constexpr const char* OBJ_DECODER_NAME = "OBJ Decoder";

enum class Statement { NONE, POSITION, UV, NORMAL, FACE, LIBRARY, MATERIAL, GROUP };

// The length is tested first, so a token is compared only with keywords of its own size. Case
// counts: "V" is an unknown keyword.
Statement statementOf(std::string_view keyword) {
  switch (keyword.size()) {
  case 1:
    if (keyword == "v")
      return Statement::POSITION;
    if (keyword == "f")
      return Statement::FACE;
    if (keyword == "g")
      return Statement::GROUP;
    break;
  case 2:
    if (keyword == "vt")
      return Statement::UV;
    if (keyword == "vn")
      return Statement::NORMAL;
    if (keyword == "fo")
      return Statement::FACE;
    break;
  case 6:
    if (keyword == "mtllib")
      return Statement::LIBRARY;
    if (keyword == "usemtl")
      return Statement::MATERIAL;
    break;
  default: break;
  }
  // "s", "o" and every unknown keyword: only the keyword itself is skipped.
  return Statement::NONE;
}

bool isIndexCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

// A group name: the physical line without surrounding blanks, every
// character but ASCII letters, digits and "_" made "_".
std::string groupName(std::string_view line) {
  // Example: " north wall\r\n" becomes "north_wall". A line of nothing but blanks becomes empty,
  // which startGroup takes as a missing name.
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  std::string name(line);
  // Works per byte, so a character of two UTF-8 bytes becomes "__". The result is plain ASCII,
  // whatever the file's encoding.
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      c = '_';
  return name;
}

/// The state of one decode.
class OBJParse {
public:
  OBJParse(vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings)
      : mCache(cache), mKey(key), mResolveMap(resolveMap), mWarnings(warnings) {
    // The first mesh exists before any statement is read: faces ahead of the first "g" need a
    // home, and mMeshes.back() must be valid throughout.
    mMeshes.emplace_back(0, mTables);
  }

  void read(OBJTextReader& reader) {
    double values[3];
    while (reader.good()) {
      const std::string_view token = reader.readToken();
      if (token.empty() || token.front() == '#' || token.front() == '$') {
        reader.skipLine();
        continue;
      }
      switch (statementOf(token)) {
      case Statement::NONE: break;
      case Statement::POSITION:
        parseNumbers(reader.readLogicalLine(), values, 3, OBJ_DECODER_NAME);
        mPositions.append(values);
        break;
      case Statement::UV:
        parseNumbers(reader.readLogicalLine(), values, 2, OBJ_DECODER_NAME);
        mUVs.append(values);
        break;
      case Statement::NORMAL:
        parseNumbers(reader.readLogicalLine(), values, 3, OBJ_DECODER_NAME);
        mNormals.append(values);
        break;
      case Statement::FACE: readFace(reader.readLogicalLine()); break;
      case Statement::LIBRARY:
        mLibraryName = reader.readLogicalLine();
        // Both members are overwritten by each "mtllib". finish uses the key only to see whether
        // there is a library; the lookup starts again from the name.
        mLibraryKey = vrdx::ResolveMap::anchorRelativeKey(mResolveMap, mKey, util::toUTF16FromOSNarrow(mLibraryName));
        break;
      // The material belongs to the parse, not to a mesh, so it stays in force across "g"
      // statements until the next "usemtl".
      case Statement::MATERIAL: mMaterial = reader.readToken(); break;
      case Statement::GROUP: startGroup(groupName(reader.readPhysicalLine())); break;
      }
    }
  }

  std::shared_ptr<vrdx::Geometry> finish() {
    MaterialsByName materials;
    // A library that cannot be found gives an empty list and a warning, not a failure. Of several
    // materials with one name, try_emplace keeps the first.
    if (!mLibraryKey.empty())
      for (const auto& material : resolveMaterialLibrary(mCache, mResolveMap, mKey, mLibraryName, mWarnings))
        materials.try_emplace(material->getString(L"name"), material);
    if (mDroppedUV)
      mWarnings += L"OBJ Decoder: dropped at least one invalid UV index.\n";
    if (mDroppedNormal)
      mWarnings += L"OBJ Decoder: dropped at least one invalid vertex normal index.\n";
    // A group statement after the last face leaves a mesh without faces,
    // which the mesh builder refuses; it must not cost the file's other
    // meshes. A file without any face keeps its one mesh and the refusal.
    const bool anyFaces =
        std::any_of(mMeshes.begin(), mMeshes.end(), [](const OBJProtoMesh& mesh) { return mesh.faceCount() > 0; });
    vrdx::GeometryBuilder geometry;
    for (OBJProtoMesh& mesh : mMeshes)
      if (mesh.faceCount() > 0 || !anyFaces)
        geometry.addMesh(mesh.finalize(mPositions, mUVs, mNormals, materials, mWarnings));
    geometry.setURI(vrdx::ResolveMap::resolveKeyWithURIFallback(mResolveMap, mKey));
    return geometry.createSharedAndReset(&mWarnings);
  }

private:
  void startGroup(const std::string& name) {
    if (name.empty()) {
      mWarnings += L"OBJ Reader: missing or empty argument to obj group tag, tag is ignored.\n";
      return;
    }
    // A mesh still without faces is renamed instead of followed by a new one, so "g a" directly
    // before "g b" leaves one mesh, "b". A name that returns after other groups with faces starts
    // another mesh; it does not reopen the earlier one.
    if (mMeshes.back().faceCount() > 0)
      mMeshes.emplace_back(static_cast<uint32_t>(mMeshes.size()), mTables);
    mMeshes.back().setName(util::toUTF16FromOSNarrow(name));
  }

  // Entries are counted in 64 bits: a relative index near the 32-bit limit
  // must not wrap into a valid one.
  static int64_t globalIndex(int32_t value, size_t count) {
    // With 8 entries, 1 gives 0 and 8 gives 7; counted from the end, -1 gives 7 and -8 gives 0.
    // The invalid 0 gives 8 and -9 gives -1, both outside the range the callers check.
    return value >= 1 ? int64_t(value) - 1 : int64_t(value) + int64_t(count);
  }

  void readFace(std::string_view line) {
    OBJProtoMesh& mesh = mMeshes.back();
    mCornerPositions.clear();
    mCornerUVs.clear();
    mCornerNormals.clear();
    const size_t positionCount = mPositions.count();
    const size_t uvCount = mUVs.count();
    const size_t normalCount = mNormals.count();
    // Grown before any corner is read, because getLocalIndex below may be asked for any global
    // index under these counts.
    mTables[OBJProtoMesh::POSITION].reserve(positionCount);
    mTables[OBJProtoMesh::UV].reserve(uvCount);
    mTables[OBJProtoMesh::NORMAL].reserve(normalCount);
    // The slot is the number of slashes since the last blank: 0 position, 1 uv, 2 normal. In
    // "1/2/3 4//5" the first corner fills slots 0, 1 and 2, the blank resets the slot, and 5 lands
    // in slot 2 with no uv before it.
    int slot = 0;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == '/') {
        ++slot;
        ++i;
      }
      const size_t blanks = i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
      if (i > blanks)
        slot = 0;
      const size_t start = i;
      while (i < line.size() && isIndexCharacter(line[i]))
        ++i;
      if (i == start)
        break; // anything else ends the corner list
      const std::string_view token = line.substr(start, i - start);
      int32_t value = 0;
      const auto converted = std::from_chars(token.data(), token.data() + token.size(), value);
      // Reached for a lone "-" and for numbers beyond 32 bits, such as 2147483648.
      if (converted.ec != std::errc())
        throw std::runtime_error("OBJ Decoder:: detected invalid index " + std::string(token));
      switch (slot) {
      case 0: {
        const int64_t global = globalIndex(value, positionCount);
        // A face cannot do without a position, so this one throws where uvs and normals are
        // dropped. The message counts from 1 again.
        if (global < 0 || global >= int64_t(positionCount))
          throw std::runtime_error("OBJ Decoder: detected invalid vertex index " + std::to_string(global + 1) +
                                   " in face statement: " + std::string(line));
        mCornerPositions.push_back(mesh.getLocalIndex(OBJProtoMesh::POSITION, uint32_t(global)));
        break;
      }
      case 1: {
        const int64_t global = globalIndex(value, uvCount);
        if (global >= 0 && global < int64_t(uvCount))
          mCornerUVs.push_back(mesh.getLocalIndex(OBJProtoMesh::UV, uint32_t(global)));
        else
          mDroppedUV = true;
        break;
      }
      case 2: {
        const int64_t global = globalIndex(value, normalCount);
        if (global >= 0 && global < int64_t(normalCount))
          mCornerNormals.push_back(mesh.getLocalIndex(OBJProtoMesh::NORMAL, uint32_t(global)));
        else
          mDroppedNormal = true;
        break;
      }
      default: throw std::runtime_error("OBJ Decoder: syntax error in face list");
      }
    }
    mesh.addFace(mCornerPositions, mCornerUVs, mCornerNormals, mMaterial);
  }

  vrd::Cache* mCache;
  // The key and the warnings are the caller's objects, held by reference, so an OBJParse must not
  // outlive the decode call.
  const std::wstring& mKey;
  const vrdx::ResolveMap* mResolveMap;
  std::wstring& mWarnings;

  CoordinateList mPositions{3};
  CoordinateList mUVs{2};
  CoordinateList mNormals{3};
  // One table per kind, indexed by OBJProtoMesh's POSITION, UV and NORMAL and handed to every
  // mesh.
  LocalIndexTable mTables[3];
  // A deque: meshes stay where they are while groups are added.
  std::deque<OBJProtoMesh> mMeshes;
  std::string mMaterial{DEFAULT_MATERIAL_NAME};
  std::string mLibraryName;
  std::wstring mLibraryKey;
  bool mDroppedUV = false;
  bool mDroppedNormal = false;
  // Scratch lists for one face, kept as members so that their memory is reused from face to face.
  std::vector<uint32_t> mCornerPositions;
  std::vector<uint32_t> mCornerUVs;
  std::vector<uint32_t> mCornerNormals;
};

} // namespace

OBJDecoder::~OBJDecoder() = default;

void OBJDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
                        const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) {
  OBJParse parse(cache, key, resolveMap, warnings);
  OBJTextReader reader(stream);
  parse.read(reader);
  // The result is added only once finish has succeeded; a throw leaves the list as it was.
  results.push_back(parse.finish());
}

} // namespace obj
