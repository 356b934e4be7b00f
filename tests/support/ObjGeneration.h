//===- support/ObjGeneration.h - Rules through vrd::generate into OBJ ----===//
//
// Generation with the OBJ encoder: rule files as memory URIs in a resolve
// map, footprints as initial shapes, a fixed clock, vrd::generate into
// vrd::MemoryOutputCallbacks, and a reader that loads the OBJ block and its
// material library back with libassimp from memory. Link assimp::assimp.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_OBJGENERATION_H
#define VRD_TESTS_SUPPORT_OBJGENERATION_H

#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace objtest {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Builder = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using Info = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;

constexpr const wchar_t* OBJ_ENCODER = L"com.ostrell.vrd.codecs.OBJEncoder";
constexpr const wchar_t* MTL_ENCODER = L"com.ostrell.vrd.codecs.MTLEncoder";

inline Map makeMap(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  Builder builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  return Map(builder->createAttributeMap());
}

/// The validated options of \p encoder for the host's \p options, and its
/// option states (null when \p states is null).
inline Map validate(const wchar_t* encoder, const vrd::AttributeMap* options, Map* states = nullptr) {
  const Info info(vrd::createEncoderInfo(encoder));
  if (!info)
    return Map();
  const vrd::AttributeMap* validated = nullptr;
  const vrd::AttributeMap* stateMap = nullptr;
  if (info->createValidatedOptionsAndStates(options, &validated, states != nullptr ? &stateMap : nullptr) !=
      vrd::STATUS_OK)
    return Map();
  if (states != nullptr)
    *states = Map(stateMap);
  return Map(validated);
}

/// A footprint for an initial shape: y-up vertex triples, faces, optional
/// holes and uv set 0, with the rule that derives it.
struct Footprint {
  std::vector<double> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts;
  std::wstring name = L"lot";
  std::wstring startRule = L"Default$Lot";
  std::wstring ruleKey = L"bin/Example.srb";
  std::vector<uint32_t> holes;
  std::vector<double> uvs;
  std::vector<uint32_t> uvIndices;
  std::vector<const wchar_t*> textures;
  /// The initial shape's attributes (local edits among them); none when
  /// empty.
  std::function<void(vrd::AttributeMapBuilder&)> attributes;
};

/// The axis-aligned rectangle [x0, x1] x [z0, z1] on the ground, facing up.
inline Footprint rectangle(double x0, double z0, double x1, double z1, const std::wstring& name = L"lot") {
  Footprint f;
  f.vertices = {x0, 0, z0, x0, 0, z1, x1, 0, z1, x1, 0, z0};
  f.indices = {0, 1, 2, 3};
  f.faceCounts = {4};
  f.name = name;
  return f;
}

/// The blocks of memory output callbacks: name and text with each CR LF read
/// back as LF.
struct Block {
  std::wstring encoder;
  std::wstring name;
  std::string text;
  std::string bytes; ///< as stored: binary blocks such as textures are read from here
  std::vector<size_t> initialShapes;
};

/// The blocks of memory output callbacks, in write order.
inline std::vector<Block> blocksOf(const vrd::MemoryOutputCallbacks& callbacks) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < callbacks.getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* bytes = callbacks.getBlock(i, &size);
    Block block;
    block.encoder = callbacks.getBlockEncoderId(i);
    block.name = callbacks.getBlockName(i);
    const std::string raw(reinterpret_cast<const char*>(bytes), size);
    block.bytes = raw;
    for (size_t c = 0; c < raw.size(); ++c)
      if (!(raw[c] == '\r' && c + 1 < raw.size() && raw[c + 1] == '\n'))
        block.text += raw[c];
    const size_t* indices = callbacks.getBlockInitialShapeIndices(i);
    block.initialShapes.assign(indices, indices + callbacks.getBlockInitialShapeIndexCount(i));
    blocks.push_back(block);
  }
  return blocks;
}

/// SOURCE_DATE_EPOCH and TZ fixed for the scope (the encoders' creation
/// dates), restored afterwards.
class FixedClock {
public:
  FixedClock() : mEpoch(saved("SOURCE_DATE_EPOCH")), mTZ(saved("TZ")) {
    setenv("SOURCE_DATE_EPOCH", "1796454249", 1); // Sat Dec  5 07:04:09 2026 UTC
    setenv("TZ", "UTC", 1);
    tzset();
  }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  ~FixedClock() {
    restore("SOURCE_DATE_EPOCH", mEpoch);
    restore("TZ", mTZ);
    tzset();
  }

private:
  static std::string saved(const char* name) { return std::getenv(name) != nullptr ? std::getenv(name) : ""; }
  static void restore(const char* name, const std::string& value) {
    if (value.empty())
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  }
  std::string mEpoch;
  std::string mTZ;
};

/// Initial shapes of \p footprints over \p resolveMap; textures shared
/// through \p cache. The shapes refer to their attribute maps, which are
/// appended to \p attributeMaps: keep them while the shapes live.
inline std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>>
makeShapes(const std::vector<Footprint>& footprints, const vrd::ResolveMap* resolveMap, vrd::CacheObject* cache,
           std::vector<Map>& attributeMaps) {
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> shapes;
  for (const Footprint& f : footprints) {
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(f.vertices.data(), f.vertices.size(), f.indices.data(),
                                                   f.indices.size(), f.faceCounts.data(), f.faceCounts.size(),
                                                   f.holes.empty() ? nullptr : f.holes.data(), f.holes.size()));
    if (!f.uvs.empty()) {
      EXPECT_EQ(vrd::STATUS_OK, builder->setUVs(f.uvs.data(), f.uvs.size(), f.uvIndices.data(), f.uvIndices.size(),
                                                f.faceCounts.data(), f.faceCounts.size(), 0));
    }
    if (!f.textures.empty()) {
      const std::vector<uint32_t> faceTextures(f.faceCounts.size(), 0);
      EXPECT_EQ(vrd::STATUS_OK, builder->resolveTextures(f.textures.data(), f.textures.size(), faceTextures.data(),
                                                         faceTextures.size(), resolveMap, cache));
    }
    attributeMaps.push_back(makeMap([&](vrd::AttributeMapBuilder& a) {
      if (f.attributes)
        f.attributes(a);
    }));
    EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(f.ruleKey.c_str(), f.startRule.c_str(), 0, f.name.c_str(),
                                                     attributeMaps.back().get(), resolveMap));
    shapes.emplace_back(builder->createInitialShape());
  }
  return shapes;
}

/// Runs the OBJ encoder with \p options (validated) over \p shapes into
/// \p callbacks, and after it each of \p moreEncoders with its default
/// options.
inline vrd::Status generateObj(const std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>>& shapes,
                               const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks,
                               const std::vector<const wchar_t*>& moreEncoders = {}) {
  std::vector<const vrd::InitialShape*> pointers;
  for (const auto& shape : shapes)
    pointers.push_back(shape.get());
  std::vector<const wchar_t*> ids{OBJ_ENCODER};
  ids.insert(ids.end(), moreEncoders.begin(), moreEncoders.end());
  std::vector<Map> validated;
  std::vector<const vrd::AttributeMap*> optionMaps;
  for (const wchar_t* id : ids) {
    const Map host = id == OBJ_ENCODER ? makeMap(options) : makeMap([](vrd::AttributeMapBuilder&) {});
    validated.push_back(validate(id, host.get()));
    EXPECT_TRUE(validated.back()) << "options of encoder " << std::string(id, id + std::wcslen(id));
    optionMaps.push_back(validated.back().get());
  }
  return vrd::generate(pointers.data(), pointers.size(), nullptr, ids.data(), ids.size(), optionMaps.data(), &callbacks,
                       nullptr, static_cast<const vrd::OcclusionSet*>(nullptr));
}

/// Compiled rule files, each under its resolve-map key as a memory URI,
/// and the generation of footprints over them (hold a FixedClock around
/// it).
class ObjGeneration {
public:
  /// \p rules: (key, file path) pairs; \p entries: further (key, URI)
  /// pairs.
  explicit ObjGeneration(const std::vector<std::pair<std::wstring, std::string>>& rules,
                         const std::vector<std::pair<std::wstring, std::wstring>>& entries = {})
      : mCache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)) {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& [key, path] : rules) {
      mRuleBytes.push_back(vrdtest::readFile(path));
      EXPECT_FALSE(mRuleBytes.back().empty()) << path;
      const auto uri = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mRuleBytes.back().data()),
                                                       mRuleBytes.back().size(), L".srb");
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri->wstring().c_str(), false));
    }
    for (const auto& [key, uri] : entries)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), false));
    mResolveMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
  }

  /// Initial shapes of \p footprints over the rule files.
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> makeShapes(const std::vector<Footprint>& footprints) {
    return objtest::makeShapes(footprints, mResolveMap.get(), mCache.get(), mAttributeMaps);
  }

  /// generate into memory callbacks; the blocks in write order.
  std::vector<Block> generateBlocks(const std::vector<Footprint>& footprints,
                                    const std::function<void(vrd::AttributeMapBuilder&)>& options,
                                    vrd::Status* status = nullptr,
                                    const std::vector<const wchar_t*>& moreEncoders = {}) {
    const auto shapes = makeShapes(footprints);
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    const vrd::Status result = generateObj(shapes, options, *callbacks, moreEncoders);
    if (status != nullptr)
      *status = result;
    else
      EXPECT_EQ(vrd::STATUS_OK, result);
    return blocksOf(*callbacks);
  }

  std::vector<std::string> mRuleBytes;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mResolveMap;
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> mCache;
  /// The attribute maps of every shape made.
  std::vector<Map> mAttributeMaps;
};

/// The meshes libassimp reads: per mesh its faces as lists of corner
/// positions, in file order.
struct ReadMesh {
  std::string name;
  std::vector<std::vector<aiVector3D>> faces;
};

struct ReadModel {
  bool valid = false;
  std::string error;
  std::vector<ReadMesh> meshes;
  std::vector<std::string> materials;
};

namespace detail {

/// One block as an assimp stream.
class BlockStream : public Assimp::IOStream {
public:
  explicit BlockStream(const std::string& bytes) : mBytes(bytes) {}
  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0)
      return 0;
    const size_t n = std::min(count, (mBytes.size() - mPosition) / size);
    std::memcpy(buffer, mBytes.data() + mPosition, n * size);
    mPosition += n * size;
    return n;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    const size_t base = origin == aiOrigin_SET ? 0 : origin == aiOrigin_CUR ? mPosition : mBytes.size();
    if (base + offset > mBytes.size())
      return aiReturn_FAILURE;
    mPosition = base + offset;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return mPosition; }
  size_t FileSize() const override { return mBytes.size(); }
  void Flush() override {}

private:
  const std::string& mBytes;
  size_t mPosition = 0;
};

/// The blocks as assimp's files, by block name.
class BlockFiles : public Assimp::IOSystem {
public:
  explicit BlockFiles(const std::vector<Block>& blocks) : mBlocks(blocks) {}
  bool Exists(const char* file) const override { return find(file) != nullptr; }
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    if (mode == nullptr || std::strchr(mode, 'w') != nullptr)
      return nullptr;
    const Block* block = find(file);
    return block != nullptr ? new BlockStream(block->bytes) : nullptr;
  }
  void Close(Assimp::IOStream* stream) override { delete stream; }

private:
  const Block* find(const char* file) const {
    std::string name(file);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
      name = name.substr(slash + 1);
    for (const Block& block : mBlocks)
      if (std::string(block.name.begin(), block.name.end()) == name)
        return &block;
    return nullptr;
  }
  const std::vector<Block>& mBlocks;
};

} // namespace detail

/// The OBJ block named \p objName of \p blocks, with the material library
/// it names among them, through libassimp from memory with the structure
/// check only.
inline ReadModel readObj(const std::vector<Block>& blocks, const std::wstring& objName) {
  ReadModel model;
  Assimp::Importer importer;
  importer.SetIOHandler(new detail::BlockFiles(blocks));
  const aiScene* scene =
      importer.ReadFile(std::string(objName.begin(), objName.end()), aiProcess_ValidateDataStructure);
  if (scene == nullptr) {
    model.error = importer.GetErrorString();
    return model;
  }
  model.valid = true;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    ReadMesh read;
    read.name = mesh->mName.C_Str();
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      std::vector<aiVector3D> corners;
      for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k)
        corners.push_back(mesh->mVertices[mesh->mFaces[f].mIndices[k]]);
      read.faces.push_back(std::move(corners));
    }
    model.meshes.push_back(std::move(read));
  }
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiString name;
    scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
    model.materials.emplace_back(name.C_Str());
  }
  return model;
}

/// One generation as the rule tests read it: the OBJ model, the print
/// output and the error texts.
struct PrintedModel {
  ReadModel model;
  std::string printed;
  std::string errors;
};

/// \p footprint through \p generation with the OBJ encoder as generated
/// (no vertex merging, precision 1e-5) beside the print and error
/// encoders, under a fixed clock; the OBJ block read back by libassimp.
inline PrintedModel generatePrintedObj(ObjGeneration& generation, const Footprint& footprint) {
  const FixedClock clock;
  const std::vector<Block> blocks = generation.generateBlocks(
      {footprint},
      [](vrd::AttributeMapBuilder& o) {
        (void)o.setString(L"meshGranularity", L"AS_GENERATED");
        (void)o.setBool(L"mergeVertices", false);
        (void)o.setFloat(L"vertexPrecision", 0.00001);
      },
      nullptr, {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"});
  PrintedModel out;
  std::wstring objName;
  for (const Block& block : blocks) {
    if (block.name.size() > 4 && block.name.compare(block.name.size() - 4, 4, L".obj") == 0)
      objName = block.name;
    if (block.name == L"SRLPrint.txt")
      out.printed = block.text;
    if (block.name == L"SRLError.txt")
      out.errors = block.text;
  }
  if (!objName.empty())
    out.model = readObj(blocks, objName);
  else
    out.model.error = "no OBJ block";
  return out;
}

} // namespace objtest

#endif // VRD_TESTS_SUPPORT_OBJGENERATION_H
