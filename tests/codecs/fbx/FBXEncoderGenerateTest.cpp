//===- tests/codecs/fbx/FBXEncoderGenerateTest.cpp - FBX files of generate calls ===//
//
// The FBX encoder in vrd::generate beside the OBJ encoder, with the built
// plug-ins; libassimp reads every FBX file written here, and the OBJ
// encoder's file of the same call is the reference for positions.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"

#include "support/NullCallbacks.h"

#include "util/StringConversion.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/Geometry.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace objtest;

const wchar_t* const FBX_ENCODER = L"com.ostrell.vrd.codecs.FBXEncoder";

using Point = std::array<double, 3>;

/// A courtyard: the outer square with a square hole.
Footprint courtyard() {
  Footprint f;
  f.vertices = {0, 0, 0, 0, 0, 20, 20, 0, 20, 20, 0, 0, 5, 0, 5, 15, 0, 5, 15, 0, 15, 5, 0, 15};
  f.indices = {0, 1, 2, 3, 4, 5, 6, 7};
  f.faceCounts = {4, 4};
  f.holes = {0, 1, 0xFFFFFFFFu}; // face 1 is the hole of face 0
  f.name = L"lot1";
  return f;
}

/// All face corners of an assimp scene read with pre-transformed vertices, sorted.
std::vector<Point> corners(const aiScene& scene) {
  std::vector<Point> points;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k) {
        const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
        points.push_back({v.x, v.y, v.z});
      }
  }
  std::sort(points.begin(), points.end());
  return points;
}

std::vector<Point> corners(const ReadModel& model) {
  std::vector<Point> points;
  for (const ReadMesh& mesh : model.meshes)
    for (const auto& face : mesh.faces)
      for (const aiVector3D& v : face)
        points.push_back({v.x, v.y, v.z});
  std::sort(points.begin(), points.end());
  return points;
}

const Block* findBlock(const std::vector<Block>& blocks, const std::wstring& name) {
  for (const Block& block : blocks)
    if (block.name == name)
      return &block;
  return nullptr;
}

std::vector<std::wstring> namesOf(const std::vector<Block>& blocks, const std::wstring& encoder) {
  std::vector<std::wstring> names;
  for (const Block& block : blocks)
    if (block.encoder == encoder)
      names.push_back(block.name);
  return names;
}

/// Node names of an assimp scene, depth first, with their depth.
void nodeNames(const aiNode* node, int depth, std::vector<std::string>& out) {
  out.push_back(std::string(static_cast<size_t>(depth), '.') + node->mName.C_Str());
  for (unsigned i = 0; i < node->mNumChildren; ++i)
    nodeNames(node->mChildren[i], depth + 1, out);
}

/// A Z-up centimetre asset as an ASCII file: one quad under a translated model.
constexpr const char* Z_UP_CENTIMETRE_ASSET = R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",2
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",1
		P: "FrontAxisSign", "int", "Integer", "",-1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",1
	}
}
Objects:  {
	Geometry: 10, "Geometry::quad", "Mesh" {
		Vertices: *12 {
			a: 0,0,0,100,0,0,100,200,0,0,200,0
		}
		PolygonVertexIndex: *4 {
			a: 0,1,2,-4
		}
	}
	Model: 1, "Model::a", "Mesh" {
		Version: 232
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",10,20,30
		}
	}
}
Connections:  {
	C: "OO",1,0
	C: "OO",10,1
}
)";

/// The OBJ encoder's file of a generate call whose one initial shape takes its geometry from \p fbxBytes as
/// the resolve map's "assets/model.fbx", derived by Example.srb (which hands it to one leaf unchanged).
ReadModel objOfFbxAsset(const std::string& fbxBytes) {
  const auto uri =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(fbxBytes.data()), fbxBytes.size(), L".fbx");
  // A plain entry: the asset is decoded, not opened as a container of files.
  const std::string rules = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb");
  const auto rulesURI =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rules.data()), rules.size(), L".srb");
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
  EXPECT_EQ(vrd::STATUS_OK, mapBuilder->addEntry(L"bin/Example.srb", rulesURI->wstring().c_str(), false));
  EXPECT_EQ(vrd::STATUS_OK, mapBuilder->addEntry(L"assets/model.fbx", uri->wstring().c_str(), true));
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> resolveMap(mapBuilder->createResolveMap());
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  EXPECT_EQ(vrd::STATUS_OK, builder->resolveGeometry(L"assets/model.fbx", resolveMap.get(), cache.get()));
  const Map attributes = makeMap([](vrd::AttributeMapBuilder&) {});
  EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"asset", attributes.get(),
                                                   resolveMap.get()));
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> shapes;
  shapes.emplace_back(builder->createInitialShape());
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  EXPECT_EQ(vrd::STATUS_OK, generateObj(
                                shapes, [](vrd::AttributeMapBuilder&) {}, *callbacks));
  const std::vector<Block> blocks = blocksOf(*callbacks);
  const std::vector<std::wstring> names = namesOf(blocks, OBJ_ENCODER);
  if (names.size() != 1) {
    ADD_FAILURE() << "OBJ files: " << names.size();
    return ReadModel();
  }
  return readObj(blocks, names[0]);
}

void expectSamePoints(const std::vector<Point>& want, const std::vector<Point>& got, double tolerance) {
  EXPECT_FALSE(want.empty());
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i)
    for (size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(want[i][c], got[i][c], tolerance) << i << " " << c;
}

/// The structural reader of binary FBX files accepts \p bytes: header, end offsets, null records, arrays and
/// footer.
void expectStructurallySound(const std::string& bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-dump-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  const std::filesystem::path file = folder / "out.fbx";
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string command =
      std::string(VRD_PYTHON3) + " " + VRD_FBX_RECORDS_SCRIPT + " dump " + file.string() + " > /dev/null 2>&1";
  EXPECT_EQ(0, std::system(command.c_str()));
  std::filesystem::remove_all(folder);
}

class FBXEncoderGenerateTest : public ObjGenerateTest {
protected:
  /// The FBX encoder with \p fbxOptions (includeMaterials false added, validated) and the OBJ encoder with its
  /// defaults, in one generate call into memory callbacks.
  std::vector<Block> generateBoth(const std::vector<Footprint>& footprints,
                                  const std::function<void(vrd::AttributeMapBuilder&)>& fbxOptions,
                                  vrd::Status* status = nullptr) {
    const auto shapes = makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map fbxHost = makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setBool(L"includeMaterials", false);
      b.setInt(L"memoryBudget", 0);
      if (fbxOptions)
        fbxOptions(b);
    });
    const Map fbx = validate(FBX_ENCODER, fbxHost.get());
    const Map obj = validate(OBJ_ENCODER, makeMap([](vrd::AttributeMapBuilder&) {}).get());
    EXPECT_TRUE(fbx && obj);
    const wchar_t* ids[] = {FBX_ENCODER, OBJ_ENCODER};
    const vrd::AttributeMap* maps[] = {fbx.get(), obj.get()};
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    const vrd::Status result = vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 2, maps, callbacks.get(),
                                             nullptr, static_cast<const vrd::OcclusionSet*>(nullptr));
    if (status != nullptr)
      *status = result;
    else
      EXPECT_EQ(vrd::STATUS_OK, result);
    return blocksOf(*callbacks);
  }

  static const aiScene* readFbx(Assimp::Importer& importer, const Block& block, unsigned flags = 0) {
    const aiScene* scene = importer.ReadFileFromMemory(block.bytes.data(), block.bytes.size(),
                                                       flags | aiProcess_ValidateDataStructure, "fbx");
    EXPECT_NE(nullptr, scene) << importer.GetErrorString();
    return scene;
  }

  /// The courtyard and two boxes into one file of \p fileType, with the OBJ encoder's file beside it.
  std::vector<Block> generateThreeLots(const wchar_t* fileType) {
    return generateBoth({courtyard(), box(L"lot2", 30), box(L"lot3", 40)},
                        [&](vrd::AttributeMapBuilder& b) { b.setString(L"fileType", fileType); });
  }

  static Footprint box(const std::wstring& name, double x) {
    Footprint f = rectangle(x, 0, x + 4, 3, name);
    f.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    f.uvIndices = {0, 1, 2, 3};
    return f;
  }
};

} // namespace

// Test the geometry of one file of three shapes, binary and ASCII: the world positions assimp reads equal the
// OBJ encoder's of the same call, and the file is named base_name.fbx with memoryBudget 0 (written at finish).
TEST_F(FBXEncoderGenerateTest, PositionsEqualTheObjEncodersInBothFileTypes) {
  for (const wchar_t* fileType : {L"BINARY", L"TEXT"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(fileType));
    const std::vector<Block> blocks = generateThreeLots(fileType);
    EXPECT_EQ(std::vector<std::wstring>({L"base_name.fbx"}), namesOf(blocks, FBX_ENCODER));
    const Block* fbx = findBlock(blocks, L"base_name.fbx");
    const std::vector<std::wstring> objNames = namesOf(blocks, OBJ_ENCODER);
    ASSERT_EQ(1u, objNames.size());
    const Block* obj = findBlock(blocks, objNames[0]);
    ASSERT_TRUE(fbx != nullptr && obj != nullptr);
    EXPECT_EQ(std::vector<size_t>({0, 1, 2}), fbx->initialShapes);
    EXPECT_EQ(std::wcscmp(fileType, L"TEXT") == 0, fbx->bytes.rfind("; FBX 7.4.0 project file", 0) == 0);
    if (std::wcscmp(fileType, L"BINARY") == 0)
      expectStructurallySound(fbx->bytes);
    Assimp::Importer importer;
    const aiScene* scene = readFbx(importer, *fbx, aiProcess_PreTransformVertices);
    ASSERT_NE(nullptr, scene);
    const ReadModel reference = readObj(blocks, obj->name);
    ASSERT_TRUE(reference.valid) << reference.error;
    const std::vector<Point> got = corners(*scene);
    const std::vector<Point> want = corners(reference);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
      for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(want[i][c], got[i][c], 1e-6) << i;
    // One unit is one metre.
    ASSERT_NE(nullptr, scene->mMetaData);
    double unitScale = 0;
    float unitScaleFloat = 0;
    if (!scene->mMetaData->Get("UnitScaleFactor", unitScale) &&
        scene->mMetaData->Get("UnitScaleFactor", unitScaleFloat))
      unitScale = unitScaleFloat;
    EXPECT_EQ(100.0, unitScale);
  }
}

// Test START_SHAPE: one file per initial shape named base_name_<shape>.fbx, written at each encode, each holding
// that shape's index; an initial shape without leaves would write none.
TEST_F(FBXEncoderGenerateTest, StartShapeWritesOneFilePerShape) {
  const std::vector<Block> blocks =
      generateBoth({courtyard(), box(L"lot2", 30), box(L"lot3", 40)},
                   [](vrd::AttributeMapBuilder& b) { b.setString(L"fileGranularity", L"START_SHAPE"); });
  EXPECT_EQ(std::vector<std::wstring>({L"base_name_lot1.fbx", L"base_name_lot2.fbx", L"base_name_lot3.fbx"}),
            namesOf(blocks, FBX_ENCODER));
  for (size_t i = 0; i < 3; ++i) {
    const Block* block = findBlock(blocks, namesOf(blocks, FBX_ENCODER)[i]);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(std::vector<size_t>({i}), block->initialShapes);
    Assimp::Importer importer;
    EXPECT_NE(nullptr, readFbx(importer, *block));
  }
}

// Test the node layouts assimp reads: INSTANCED per-shape nodes with "_m" mesh nodes, AS_GENERATED shape names,
// PER_MATERIAL material names, and createShapeGroups' chain root, initial shape, groups, meshes.
TEST_F(FBXEncoderGenerateTest, NodeLayouts) {
  struct Case {
    std::function<void(vrd::AttributeMapBuilder&)> options;
    std::vector<std::string> nodes;
  };
  const std::vector<Case> cases = {
      // Generated geometry is merged per material into one instance of no single shape: its shape node has
      // the empty name ("node"), its mesh node the material's name with "_m".
      {[](vrd::AttributeMapBuilder&) {}, {"RootNode", ".node", "..PlenwickMaterial_m"}},
      {[](vrd::AttributeMapBuilder& b) { b.setString(L"meshGranularity", L"AS_GENERATED"); },
       {"RootNode", ".Building", ".Building_1"}},
      // Merged per material like INSTANCED's generated geometry, but named by the material alone.
      {[](vrd::AttributeMapBuilder& b) { b.setString(L"meshGranularity", L"PER_MATERIAL"); },
       {"RootNode", ".PlenwickMaterial"}},
      {[](vrd::AttributeMapBuilder& b) { b.setBool(L"createShapeGroups", true); },
       {"RootNode", ".a", "..Building", "...PlenwickMaterial_m", ".b", "..Building_1", "...PlenwickMaterial_m_1"}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const std::vector<Block> blocks = generateBoth({box(L"a", 0), box(L"b", 10)}, cases[c].options);
    const Block* fbx = findBlock(blocks, L"base_name.fbx");
    ASSERT_NE(nullptr, fbx);
    Assimp::Importer importer;
    const aiScene* scene = readFbx(importer, *fbx);
    ASSERT_NE(nullptr, scene);
    std::vector<std::string> names;
    nodeNames(scene->mRootNode, 0, names);
    EXPECT_EQ(cases[c].nodes, names);
  }
}

// Test SKIP with file callbacks on a folder that already holds base_name.fbx: the warning, the file unchanged,
// the run goes on, and the next file of the run is base_name_1.fbx.
TEST_F(FBXEncoderGenerateTest, SkipKeepsAnExistingFile) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-skip-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  std::ofstream(folder / "base_name.fbx") << "kept";
  const auto shapes = makeShapes({box(L"lot1", 0)});
  const vrd::InitialShape* pointers[] = {shapes[0].get()};
  const Map options = validate(FBX_ENCODER, makeMap([](vrd::AttributeMapBuilder& b) {
                                              b.setBool(L"includeMaterials", false);
                                              b.setString(L"existingFiles", L"SKIP");
                                              b.setInt(L"memoryBudget", 0);
                                            }).get());
  const std::wstring base = util::toUTF16FromOSNarrow(folder.string());
  vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(base.c_str()));
  ASSERT_TRUE(callbacks);
  const wchar_t* ids[] = {FBX_ENCODER};
  const vrd::AttributeMap* maps[] = {options.get()};
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(vrd::STATUS_OK, vrd::generate(pointers, 1, nullptr, ids, 1, maps, callbacks.get(), nullptr,
                                            static_cast<const vrd::OcclusionSet*>(nullptr)));
  EXPECT_EQ(2u, logged(L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : must not override, skipping write operation "
                       L"of 'base_name.fbx'.")
                    .size());
  std::ifstream in(folder / "base_name.fbx");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ("kept", text);
  std::filesystem::remove_all(folder);
}

// Test init: callbacks of another kind and binary output on callbacks that cannot seek give 27; text output
// works on those callbacks.
TEST_F(FBXEncoderGenerateTest, InitRefusesCallbacks) {
  struct NoSeek : LoggingOutputCallbacks {
    bool canSeek() override { return false; }
  };
  struct Plain : vrdtest::NullCallbacksOf<vrd::Callbacks> {};
  const auto shapes = makeShapes({box(L"lot1", 0)});
  const vrd::InitialShape* pointer = shapes[0].get();
  vrdx::GenerateContext context(&pointer, 1, nullptr, nullptr, nullptr);
  const auto statusOfInit = [&](vrd::Callbacks* callbacks, const wchar_t* fileType) {
    const Map options =
        validate(FBX_ENCODER, makeMap([&](vrd::AttributeMapBuilder& b) { b.setString(L"fileType", fileType); }).get());
    const std::shared_ptr<vrdx::Encoder> encoder =
        vrdx::ExtensionManager::instance().createEncoder(FBX_ENCODER, options.get(), callbacks);
    try {
      encoder->init(context);
    } catch (const vrdx::StatusException& e) {
      return e.getStatus();
    }
    return vrd::STATUS_OK;
  };
  NoSeek noSeek;
  Plain plain;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, statusOfInit(&plain, L"BINARY"));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, statusOfInit(&noSeek, L"BINARY"));
  EXPECT_EQ(vrd::STATUS_OK, statusOfInit(&noSeek, L"TEXT"));
}

// Test the round trip: the binary and ASCII files of a generate call, decoded as the geometry of an initial shape
// and generated again with the OBJ encoder, give the OBJ encoder's positions of the first call.
TEST_F(FBXEncoderGenerateTest, WrittenFilesDecodeBackToTheSameGeometry) {
  for (const wchar_t* fileType : {L"BINARY", L"TEXT"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(fileType));
    const std::vector<Block> blocks = generateThreeLots(fileType);
    const Block* fbx = findBlock(blocks, L"base_name.fbx");
    const std::vector<std::wstring> objNames = namesOf(blocks, OBJ_ENCODER);
    ASSERT_TRUE(fbx != nullptr && objNames.size() == 1);
    const ReadModel reference = readObj(blocks, objNames[0]);
    ASSERT_TRUE(reference.valid) << reference.error;
    const ReadModel decoded = objOfFbxAsset(fbx->bytes);
    ASSERT_TRUE(decoded.valid) << decoded.error;
    expectSamePoints(corners(reference), corners(decoded), 1e-6);
  }
}

// Test the end to end path of an FBX asset: a Z-up centimetre file from the resolve map is the geometry of an
// initial shape; the OBJ encoder's file holds libassimp's positions of it, turned into metres and Y up by the
// file's GlobalSettings, within 1e-5.
TEST_F(FBXEncoderGenerateTest, ZUpCentimetreAssetAsInitialShape) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(Z_UP_CENTIMETRE_ASSET, std::strlen(Z_UP_CENTIMETRE_ASSET),
                                                     aiProcess_PreTransformVertices, "fbx");
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  std::vector<Point> want;
  for (const Point& p : corners(*scene))
    want.push_back({p[0] * 0.01, p[2] * 0.01, -p[1] * 0.01}); // right x, up z, front -y
  std::sort(want.begin(), want.end());
  const ReadModel decoded = objOfFbxAsset(Z_UP_CENTIMETRE_ASSET);
  ASSERT_TRUE(decoded.valid) << decoded.error;
  expectSamePoints(want, corners(decoded), 1e-5);
}

namespace {

/// A convex ground polygon of \p corners vertices on a circle of radius 10 around x.
Footprint disc(size_t corners, double x, const std::wstring& name) {
  Footprint f;
  f.name = name;
  for (size_t i = 0; i < corners; ++i) {
    const double a = -2.0 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(corners);
    f.vertices.insert(f.vertices.end(), {x + 10 * std::cos(a), 0.0, 10 * std::sin(a)});
    f.indices.push_back(static_cast<uint32_t>(i));
  }
  f.faceCounts = {static_cast<uint32_t>(corners)};
  return f;
}

std::vector<std::vector<size_t>> shapesPerFile(const std::vector<Block>& blocks, const std::wstring& encoder) {
  std::vector<std::vector<size_t>> out;
  for (const Block& block : blocks)
    if (block.encoder == encoder)
      out.push_back(block.initialShapes);
  return out;
}

} // namespace

// Test the memory budget: two shapes above 1 MiB and a small third with memoryBudget 1 give base_name_0 and _1 at
// their encode and _2 at finish, the scenes titled scene_base_name_0, _1, _2; memoryBudget 4096 gives one file
// (the budget in bytes does not fit 32 bits).
TEST_F(FBXEncoderGenerateTest, MemoryBudgetSplitsFiles) {
  const std::vector<Footprint> shapes = {disc(60000, 0, L"big1"), disc(60000, 30, L"big2"), box(L"small", 60)};
  const std::vector<Block> split = generateBoth(shapes, [](vrd::AttributeMapBuilder& b) {
    b.setInt(L"memoryBudget", 1);
    b.setString(L"fileType", L"TEXT");
    b.setBool(L"triangulateMeshes", true); // libassimp takes polygons of at most 32767 corners
  });
  EXPECT_EQ(std::vector<std::wstring>({L"base_name_0.fbx", L"base_name_1.fbx", L"base_name_2.fbx"}),
            namesOf(split, FBX_ENCODER));
  EXPECT_EQ((std::vector<std::vector<size_t>>{{0}, {1}, {2}}), shapesPerFile(split, FBX_ENCODER));
  for (size_t i = 0; i < 3 && i < namesOf(split, FBX_ENCODER).size(); ++i) {
    const Block* block = findBlock(split, namesOf(split, FBX_ENCODER)[i]);
    EXPECT_NE(std::string::npos,
              block->text.find("\"Title\",\"KString\",\"\",\"\",\"scene_base_name_" + std::to_string(i) + "\""));
    Assimp::Importer importer;
    EXPECT_NE(nullptr, readFbx(importer, *block));
  }
  const std::vector<Block> one =
      generateBoth(shapes, [](vrd::AttributeMapBuilder& b) { b.setInt(L"memoryBudget", 4096); });
  EXPECT_EQ(std::vector<std::wstring>({L"base_name_0.fbx"}), namesOf(one, FBX_ENCODER));
}

// Test the budget with shape groups: each shape is fetched into the scene at once, and the file is due when the
// shapes fetched so far reach the budget together (here after the third of 0.4 MiB), not when one shape alone
// does (never).
TEST_F(FBXEncoderGenerateTest, MemoryBudgetCountsTheWholeFileWithShapeGroups) {
  std::vector<Footprint> shapes;
  for (int i = 0; i < 4; ++i)
    shapes.push_back(disc(16000, 30.0 * i, L"s" + std::to_wstring(i)));
  const std::vector<Block> blocks = generateBoth(shapes, [](vrd::AttributeMapBuilder& b) {
    b.setInt(L"memoryBudget", 1);
    b.setBool(L"createShapeGroups", true);
  });
  EXPECT_EQ((std::vector<std::vector<size_t>>{{0, 1, 2}, {3}}), shapesPerFile(blocks, FBX_ENCODER));
}

// Test the scene information in an ASCII file: Title, Subject and Author, the Original application children only
// when given, an author with quotes escaped; node names lose "%" and quotes in text mode.
TEST_F(FBXEncoderGenerateTest, SceneInformationInText) {
  const std::vector<Block> blocks = generateBoth({box(L"lot\"1%", 0)}, [](vrd::AttributeMapBuilder& b) {
    b.setString(L"fileType", L"TEXT");
    b.setString(L"fileGranularity", L"START_SHAPE");
    b.setBool(L"createShapeGroups", true);
    b.setString(L"author", L"Jo \"JJ\" Doe");
    b.setString(L"applicationName", L"CityTool");
    b.setString(L"applicationString", L"CityTool 2");
  });
  const std::vector<std::wstring> names = namesOf(blocks, FBX_ENCODER);
  ASSERT_EQ(1u, names.size());
  const std::string& text = findBlock(blocks, names[0])->text;
  EXPECT_NE(std::string::npos, text.find("\"Author\",\"KString\",\"\",\"\",\"Jo &quot;JJ&quot; Doe\""));
  EXPECT_NE(std::string::npos, text.find("\"Subject\",\"KString\",\"\",\"\",\"CityTool 2\""));
  EXPECT_NE(std::string::npos, text.find("\"Original|ApplicationName\",\"KString\",\"\",\"\",\"CityTool\""));
  EXPECT_EQ(std::string::npos, text.find("Original|ApplicationVendor"));
  EXPECT_EQ(std::string::npos, text.find("Original|ApplicationVersion"));
  EXPECT_NE(std::string::npos, text.find("\"AnimStack::animStack0\""));
  EXPECT_NE(std::string::npos, text.find("\"AnimLayer::animLayer0\""));
  Assimp::Importer importer;
  const aiScene* scene = readFbx(importer, *findBlock(blocks, names[0]));
  ASSERT_NE(nullptr, scene);
  std::vector<std::string> nodes;
  nodeNames(scene->mRootNode, 0, nodes);
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(".lot_1_", nodes[1]);
}

// Test PER_MATERIAL merging of a textured and an untextured footprint of one material: every corner of the merged
// mesh has its own uv index (the textured face keeps 0 to 3 in order; the merge gives the other face indices of
// its own, and a face the merge left without any is unmapped, see FBXMeshConversion), and libassimp reads both
// faces.
TEST_F(FBXEncoderGenerateTest, MergedTexturedAndUntexturedFaces) {
  Footprint plain = rectangle(10, 0, 14, 3, L"plain");
  const std::vector<Block> blocks = generateBoth({box(L"textured", 0), plain}, [](vrd::AttributeMapBuilder& b) {
    b.setString(L"meshGranularity", L"PER_MATERIAL");
    b.setString(L"fileType", L"TEXT");
  });
  const Block* fbx = findBlock(blocks, L"base_name.fbx");
  ASSERT_NE(nullptr, fbx);
  const size_t uvIndex = fbx->text.find("UVIndex: *8 {");
  ASSERT_NE(std::string::npos, uvIndex) << fbx->text;
  const std::string values = fbx->text.substr(uvIndex, fbx->text.find('}', uvIndex) - uvIndex);
  EXPECT_NE(std::string::npos, values.find("0,1,2,3")) << values;
  Assimp::Importer importer;
  const aiScene* scene = readFbx(importer, *fbx);
  ASSERT_NE(nullptr, scene);
  unsigned faces = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    faces += scene->mMeshes[m]->mNumFaces;
  EXPECT_EQ(2u, faces);
}

// Test the statistics with writeLog: two logStats calls on each file's output before its close, the meshes table
// (content type 1, the file's shapes) then the materials table (content type 2, no shapes), in their key orders;
// AS_GENERATED has no "Instance Occurrences" and one material name per mesh; without writeLog no call.
TEST_F(FBXEncoderGenerateTest, StatisticsBeforeClose) {
  struct Case {
    const wchar_t* meshGranularity;
    bool writeLog;
    std::vector<std::wstring> stats;
    bool textured = false;
  };
  const std::vector<Case> cases = {
      {L"INSTANCED",
       true,
       {L"base_name.fbx type 1 shapes 0 1 | Total Polygons=2 | Total Meshes=1 | Name=[mesh_PlenwickMaterial] | "
        L"Polygons=[2] | Instance Occurrences=[1] | Material=[PlenwickMaterial_mat(1),]",
        L"base_name.fbx type 2 shapes | Total Materials=1 | Name=[PlenwickMaterial_mat]"}},
      {L"AS_GENERATED",
       true,
       {L"base_name.fbx type 1 shapes 0 1 | Total Polygons=2 | Total Meshes=2 | Name=[a,b] | "
        L"Polygons=[1,1] | Material=[PlenwickMaterial_mat,PlenwickMaterial_mat]",
        L"base_name.fbx type 2 shapes | Total Materials=1 | Name=[PlenwickMaterial_mat]"}},
      {L"INSTANCED", false, {}},
      // Materials included, the first lot textured: a texture column padded to the two materials.
      {L"AS_GENERATED",
       true,
       {L"base_name.fbx type 1 shapes 0 1 | Total Polygons=2 | Total Meshes=2 | Name=[a,b] | "
        L"Polygons=[1,1] | Material=[PlenwickMaterial_mat,PlenwickMaterial_1_mat]",
        L"base_name.fbx type 2 shapes | Total Materials=2 | Name=[PlenwickMaterial_mat,PlenwickMaterial_1_mat] | "
        L"Texture_0=[example.png,]"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.meshGranularity));
    Footprint first = box(L"a", 0);
    if (c.textured)
      first.textures = {L"assets/example.png"};
    const auto shapes = makeShapes({first, box(L"b", 10)});
    std::vector<const vrd::InitialShape*> pointers{shapes[0].get(), shapes[1].get()};
    const Map options = validate(FBX_ENCODER, makeMap([&](vrd::AttributeMapBuilder& b) {
                                                b.setBool(L"includeMaterials", c.textured);
                                                b.setBool(L"writeLog", c.writeLog);
                                                b.setInt(L"memoryBudget", 0);
                                                b.setString(L"meshGranularity", c.meshGranularity);
                                              }).get());
    LoggingOutputCallbacks callbacks;
    const wchar_t* ids[] = {FBX_ENCODER};
    const vrd::AttributeMap* maps[] = {options.get()};
    ASSERT_EQ(vrd::STATUS_OK, vrd::generate(pointers.data(), 2, nullptr, ids, 1, maps, &callbacks, nullptr,
                                            static_cast<const vrd::OcclusionSet*>(nullptr)));
    // The map answers its keys in an order of its own: the entries are compared as sets.
    const auto entries = [](const std::vector<std::wstring>& stats) {
      std::vector<std::vector<std::wstring>> out;
      for (const std::wstring& line : stats) {
        std::vector<std::wstring> parts;
        for (size_t at = 0, next; at != std::wstring::npos; at = next == std::wstring::npos ? next : next + 3) {
          next = line.find(L" | ", at);
          parts.push_back(line.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at));
        }
        std::sort(parts.begin() + 1, parts.end());
        out.push_back(parts);
      }
      return out;
    };
    EXPECT_EQ(entries(c.stats), entries(callbacks.stats));
    EXPECT_EQ(L"closed base_name.fbx 0 1", callbacks.calls.back());
  }
}

// Test the materials and textures of a generate call as libassimp and the structural reader see them: a
// textured lot with its host texture gets the rules' material with the texture on "DiffuseColor"; collected,
// the PNG encoder's file is the one block beside the model, and the texture names it; embedded (binary,
// collectTextures false), nothing is written beside the model, the Video's Content is that same file, and
// libassimp's embedded texture holds its bytes.
TEST_F(FBXEncoderGenerateTest, MaterialsAndTexturesAsAssimpReadsThem) {
  Footprint lot = box(L"lot", 0);
  lot.textures = {L"assets/example.png"};
  const auto run = [&](bool embed) {
    return generateBoth({lot}, [&](vrd::AttributeMapBuilder& b) {
      b.setBool(L"includeMaterials", true);
      b.setBool(L"collectTextures", !embed);
      b.setBool(L"embedTextures", embed);
    });
  };
  // The OBJ encoder of the same call writes its own copy of the texture.
  const auto images = [](const std::vector<Block>& blocks) {
    std::vector<const Block*> found;
    for (const Block& block : blocks)
      if (block.name.size() > 4 && block.name.compare(block.name.size() - 4, 4, L".png") == 0)
        found.push_back(&block);
    return found;
  };
  const std::vector<Block> collected = run(false);
  EXPECT_EQ((std::vector<std::wstring>{L"base_name.fbx"}), namesOf(collected, FBX_ENCODER));
  const Block* model = nullptr;
  for (const Block& block : collected)
    if (block.name == L"base_name.fbx")
      model = &block;
  ASSERT_NE(nullptr, model);
  const std::vector<const Block*> collectedImages = images(collected);
  ASSERT_EQ(2u, collectedImages.size());
  const Block* image = collectedImages.front();
  const std::wstring imageName = image->name;
  EXPECT_EQ(image->bytes, collectedImages.back()->bytes);
  EXPECT_EQ(0, image->bytes.compare(1, 3, "PNG"));
  {
    Assimp::Importer importer;
    const aiScene* scene = readFbx(importer, *model);
    ASSERT_NE(nullptr, scene);
    bool textured = false;
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
      aiString path;
      if (scene->mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
        textured = true;
        EXPECT_EQ(util::toUTF8FromUTF16(imageName), std::filesystem::path(path.C_Str()).filename().string());
      }
    }
    EXPECT_TRUE(textured);
  }

  const std::vector<Block> embedded = run(true);
  EXPECT_EQ(1u, images(embedded).size());
  const Block* withContent = nullptr;
  for (const Block& block : embedded)
    if (block.name == L"base_name.fbx")
      withContent = &block;
  ASSERT_NE(nullptr, withContent);
  expectStructurallySound(withContent->bytes);
  Assimp::Importer importer;
  const aiScene* scene = readFbx(importer, *withContent);
  ASSERT_NE(nullptr, scene);
  ASSERT_EQ(1u, scene->mNumTextures);
  const aiTexture& texture = *scene->mTextures[0];
  EXPECT_EQ(0u, texture.mHeight);
  ASSERT_EQ(image->bytes.size(), texture.mWidth);
  EXPECT_EQ(0, std::memcmp(image->bytes.data(), texture.pcData, image->bytes.size()));
}

// Test that embedding writes no file anywhere: tempPath, outputPath, TMPDIR and the working directory are each
// a fresh empty folder during the run and are still empty after it, and the one written model carries the
// texture; the TEXT file type writes no Content (init turns embedding off).
TEST_F(FBXEncoderGenerateTest, EmbeddingLeavesNoFileBehind) {
  const auto freshFolder = []() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-embed-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  };
  const std::filesystem::path temp = freshFolder(), output = freshFolder(), tmpdir = freshFolder(),
                              work = freshFolder();
  const std::filesystem::path previous = std::filesystem::current_path();
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
  setenv("TMPDIR", tmpdir.c_str(), 1);
  std::filesystem::current_path(work);
  Footprint lot = box(L"lot", 0);
  lot.textures = {L"assets/example.png"};
  std::map<std::wstring, std::vector<Block>> byType;
  for (const wchar_t* fileType : {L"BINARY", L"TEXT"})
    byType[fileType] = generateBoth({lot}, [&](vrd::AttributeMapBuilder& b) {
      b.setBool(L"includeMaterials", true);
      b.setBool(L"collectTextures", false);
      b.setBool(L"embedTextures", true);
      b.setString(L"fileType", fileType);
      b.setString(L"tempPath", temp.wstring().c_str());
      b.setString(L"outputPath", output.wstring().c_str());
    });
  std::filesystem::current_path(previous);
  if (oldTmp != nullptr)
    setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  for (const auto& folder : {temp, output, tmpdir, work}) {
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
    std::filesystem::remove_all(folder);
  }
  for (const auto& [fileType, blocks] : byType) {
    SCOPED_TRACE(util::toUTF8FromUTF16(fileType));
    EXPECT_EQ((std::vector<std::wstring>{L"base_name.fbx"}), namesOf(blocks, FBX_ENCODER));
    for (const Block& block : blocks)
      if (block.name == L"base_name.fbx") {
        Assimp::Importer importer;
        const aiScene* scene = readFbx(importer, block);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(fileType == std::wstring(L"BINARY") ? 1u : 0u, scene->mNumTextures);
      }
  }
}

namespace {

/// The second lot's asset: a 4 x 3 x 4 block, four walls in one material and the roof in another.
const std::string LOT2_OBJ = "mtllib lot2.mtl\n"
                             "v 30 0 0\nv 34 0 0\nv 34 0 4\nv 30 0 4\nv 30 3 0\nv 34 3 0\nv 34 3 4\nv 30 3 4\n"
                             "usemtl wall\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n"
                             "usemtl roof\nf 5 6 7 8\n";
const std::string LOT2_MTL = "newmtl wall\nKd 0.8 0.3 0.2\nnewmtl roof\nKd 0.2 0.3 0.8\n";

/// The asset Insert.srb's Lot inserts: a 1 x 2 x 3 box with texture coordinates.
const std::string BOX_OBJ = "v 0 0 0\nv 1 0 0\nv 1 2 0\nv 0 2 0\nv 0 0 3\nv 1 0 3\nv 1 2 3\nv 0 2 3\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "f 1/1 4/2 3/3 2/4\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\nf 4/1 8/2 7/3 3/4\n"
                            "f 1/1 5/2 8/3 4/4\nf 2/1 3/2 7/3 6/4\n";

/// Corners per material name: for FBX files libassimp's material names without the encoder's "_mat".
using CornersByMaterial = std::map<std::string, std::vector<Point>>;

CornersByMaterial cornersByMaterial(const aiScene& scene) {
  CornersByMaterial out;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    aiString name;
    scene.mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
    std::string material = name.C_Str();
    if (material.size() > 4 && material.compare(material.size() - 4, 4, "_mat") == 0)
      material.resize(material.size() - 4);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k) {
        const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
        out[material].push_back({v.x, v.y, v.z});
      }
  }
  for (auto& [material, points] : out)
    std::sort(points.begin(), points.end());
  return out;
}

/// The OBJ encoder's file \p objName of \p blocks read by tinyobjloader, with its material library.
CornersByMaterial tinyObjCorners(const std::vector<Block>& blocks, const std::wstring& objName) {
  std::string obj, mtl;
  for (const Block& block : blocks) {
    if (block.name == objName)
      obj = block.text;
    else if (block.name.size() > 4 && block.name.compare(block.name.size() - 4, 4, L".mtl") == 0)
      mtl = block.text;
  }
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  tinyobj::ObjReader reader;
  EXPECT_TRUE(reader.ParseFromString(obj, mtl, config)) << reader.Error();
  CornersByMaterial out;
  const tinyobj::attrib_t& attrib = reader.GetAttrib();
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    size_t at = 0;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
      const int id = shape.mesh.material_ids[f];
      const std::string material = id >= 0 ? reader.GetMaterials()[static_cast<size_t>(id)].name : std::string();
      for (unsigned k = 0; k < shape.mesh.num_face_vertices[f]; ++k, ++at) {
        const size_t v = static_cast<size_t>(shape.mesh.indices[at].vertex_index);
        out[material].push_back({attrib.vertices[3 * v], attrib.vertices[3 * v + 1], attrib.vertices[3 * v + 2]});
      }
    }
  }
  for (auto& [material, points] : out)
    std::sort(points.begin(), points.end());
  return out;
}

/// What fbx_layout.py reads from a binary file.
struct Layout {
  struct Model {
    std::string name, kind;
    std::map<std::string, Point> lcl; ///< only the values the file holds
  };
  std::map<int64_t, Model> models;
  std::map<int64_t, std::pair<std::string, int>> geometries; ///< name, polygons
  std::vector<std::pair<int64_t, int64_t>> connections;      ///< child, parent
  int64_t parentOf(int64_t child) const {
    for (const auto& [c, p] : connections)
      if (c == child && models.count(p) + (p == 0 ? 1 : 0) > 0)
        return p;
    return -1;
  }
  /// The geometry connected to a mesh model; -1 when none.
  int64_t geometryOf(int64_t model) const {
    for (const auto& [c, p] : connections)
      if (p == model && geometries.count(c) > 0)
        return c;
    return -1;
  }
  std::vector<int64_t> childrenOf(int64_t parent) const {
    std::vector<int64_t> out;
    for (const auto& [c, p] : connections)
      if (p == parent && models.count(c) > 0)
        out.push_back(c);
    return out;
  }
};

Layout layoutOf(const std::string& bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-layout-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  const std::filesystem::path file = folder / "out.fbx", listing = folder / "layout.txt";
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string command = std::string(VRD_PYTHON3) + " " + VRD_FBX_LAYOUT_SCRIPT + " " + file.string() + " > " +
                              listing.string();
  EXPECT_EQ(0, std::system(command.c_str()));
  Layout layout;
  std::ifstream in(listing);
  std::string kind;
  while (in >> kind) {
    if (kind == "model") {
      int64_t id = 0;
      Layout::Model model;
      in >> id >> model.name >> model.kind;
      layout.models[id] = model;
    } else if (kind == "geometry") {
      int64_t id = 0;
      std::string name, word;
      int polygons = 0;
      in >> id >> name >> word >> polygons;
      layout.geometries[id] = {name, polygons};
    } else if (kind == "connect") {
      int64_t child = 0, parent = 0;
      in >> child >> parent;
      layout.connections.emplace_back(child, parent);
    } else if (kind == "lcl") {
      int64_t id = 0;
      std::string what;
      Point p{};
      in >> id >> what >> p[0] >> p[1] >> p[2];
      layout.models[id].lcl[what] = p;
    }
  }
  std::filesystem::remove_all(folder);
  return layout;
}

bool isIdentity(const Layout::Model& model) {
  const auto at = [&](const char* what, double fallback) {
    const auto found = model.lcl.find(what);
    return found != model.lcl.end() ? found->second : Point{fallback, fallback, fallback};
  };
  const Point t = at("translation", 0), r = at("rotation", 0), s = at("scaling", 1);
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(t[c]) > 1e-12 || std::abs(r[c]) > 1e-12 || std::abs(s[c] - 1) > 1e-12)
      return false;
  return true;
}

/// The scene FbxCity built by the host: "lot1" a courtyard footprint; "lot2" the two-material OBJ asset resolved
/// with the cache as its geometry, derived by Reports.srb's Lot into three leaves sharing it; "lot3" a box
/// footprint with uv sets 0 and 2 and set 1 empty. Example.srb hands lot1's and lot3's footprints to one leaf.
class FbxCityTest : public FBXEncoderGenerateTest {
protected:
  void SetUp() override {
    FBXEncoderGenerateTest::SetUp();
    const auto memory = [](const std::string& bytes, const wchar_t* extension) {
      return vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), extension)
          ->wstring();
    };
    mCity = std::make_unique<ObjGeneration>(
        std::vector<std::pair<std::wstring, std::string>>{
            {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
            {L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"},
            {L"bin/Insert.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Insert.srb"}},
        std::vector<std::pair<std::wstring, std::wstring>>{
            {L"assets/lot2.obj", memory(LOT2_OBJ, L".obj")},
            {L"assets/lot2.mtl", memory(LOT2_MTL, L".mtl")},
            {L"assets/box.obj", memory(BOX_OBJ, L".obj")},
            {L"assets/rgba.png",
             vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(exampleTexturePath()))->wstring()}});
    std::vector<Footprint> lot1 = {courtyard()};
    mShapes = mCity->makeShapes(lot1);
    const Map attributes = makeMap([](vrd::AttributeMapBuilder&) {});
    mCity->mAttributeMaps.push_back(attributes);
    {
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      EXPECT_EQ(vrd::STATUS_OK,
                builder->resolveGeometry(L"assets/lot2.obj", mCity->mResolveMap.get(), mCity->mCache.get()));
      EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"bin/Reports.srb", L"Default$Lot", 0, L"lot2",
                                                       attributes.get(), mCity->mResolveMap.get()));
      mShapes.emplace_back(builder->createInitialShape());
    }
    {
      const Footprint f = rectangle(40, 0, 44, 3, L"lot3");
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(f.vertices.data(), f.vertices.size(), f.indices.data(),
                                                     f.indices.size(), f.faceCounts.data(), f.faceCounts.size()));
      const double uvs0[] = {0, 0, 0, 1, 1, 1, 1, 0};
      const double uvs2[] = {0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0};
      const uint32_t uvIndices[] = {0, 1, 2, 3};
      EXPECT_EQ(vrd::STATUS_OK, builder->setUVs(uvs0, 8, uvIndices, 4, f.faceCounts.data(), 1, 0));
      EXPECT_EQ(vrd::STATUS_OK, builder->setUVs(uvs2, 8, uvIndices, 4, f.faceCounts.data(), 1, 2));
      EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"lot3",
                                                       attributes.get(), mCity->mResolveMap.get()));
      mShapes.emplace_back(builder->createInitialShape());
    }
  }
  void TearDown() override {
    mShapes.clear();
    mCity.reset();
    FBXEncoderGenerateTest::TearDown();
  }

  /// The FBX encoder with \p fbxOptions (validated) and the OBJ encoder with its defaults over the city.
  std::vector<Block> generateCity(const std::function<void(vrd::AttributeMapBuilder&)>& fbxOptions) {
    return generateShapes(mShapes, fbxOptions);
  }
  std::vector<Block> generateShapes(const std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>>& shapes,
                                    const std::function<void(vrd::AttributeMapBuilder&)>& fbxOptions) {
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map fbx = validate(FBX_ENCODER, makeMap([&](vrd::AttributeMapBuilder& b) {
                                            b.setInt(L"memoryBudget", 0);
                                            fbxOptions(b);
                                          }).get());
    const Map obj = validate(OBJ_ENCODER, makeMap([](vrd::AttributeMapBuilder&) {}).get());
    EXPECT_TRUE(fbx && obj);
    const wchar_t* ids[] = {FBX_ENCODER, OBJ_ENCODER};
    const vrd::AttributeMap* maps[] = {fbx.get(), obj.get()};
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    // The cache the assets were resolved with: the geometry is cached, so its shapes are instances.
    EXPECT_EQ(vrd::STATUS_OK,
              vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 2, maps, callbacks.get(),
                            mCity->mCache.get(), static_cast<const vrd::OcclusionSet*>(nullptr)));
    return blocksOf(*callbacks);
  }

  std::unique_ptr<ObjGeneration> mCity;
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> mShapes;
};

} // namespace

// Test FbxCity's geometry, in one file and one file per lot: the world positions libassimp reads equal per
// material those tinyobjloader reads from the OBJ encoder's file of the same call, and libassimp's face count
// equals the polygons of the structural reader.
TEST_F(FbxCityTest, PositionsPerMaterialEqualTheObjEncoders) {
  for (const wchar_t* granularity : {L"MEMORY_BUDGET", L"START_SHAPE"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(granularity));
    const std::vector<Block> blocks = generateCity([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"fileGranularity", granularity);
      b.setBool(L"includeMaterials", true);
    });
    const std::vector<std::wstring> objNames = namesOf(blocks, OBJ_ENCODER);
    ASSERT_EQ(1u, objNames.size());
    const CornersByMaterial want = tinyObjCorners(blocks, objNames[0]);
    CornersByMaterial got;
    for (const std::wstring& name : namesOf(blocks, FBX_ENCODER)) {
      const Block* fbx = findBlock(blocks, name);
      Assimp::Importer importer;
      const aiScene* scene = readFbx(importer, *fbx, aiProcess_PreTransformVertices);
      ASSERT_NE(nullptr, scene);
      for (auto& [material, points] : cornersByMaterial(*scene))
        got[material].insert(got[material].end(), points.begin(), points.end());
      unsigned faces = 0;
      for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
      // Pre-transformed, libassimp holds one copy of a shared mesh per node, as the polygons of every mesh
      // model's geometry count.
      const Layout layout = layoutOf(fbx->bytes);
      int polygons = 0;
      for (const auto& [id, model] : layout.models)
        if (model.kind == "Mesh")
          polygons += layout.geometries.at(layout.geometryOf(id)).second;
      EXPECT_EQ(static_cast<unsigned>(polygons), faces);
    }
    for (auto& [material, points] : got)
      std::sort(points.begin(), points.end());
    ASSERT_EQ(want.size(), got.size());
    for (const auto& [material, points] : want) {
      SCOPED_TRACE(material);
      ASSERT_EQ(1u, got.count(material));
      expectSamePoints(points, got.at(material), 1e-6);
    }
  }
}

// Test the instances of a cached two-material asset in the INSTANCED layout: Insert.srb's Lot inserts lot2's asset
// (under the key it inserts) into three footprints. Each instance is a group named by its shape with "_m",
// carrying the instance's placement over two mesh models of identity transformation, and the mesh models of one
// material are connected to one Geometry; libassimp's nodes of them reference the same two meshes. A host-built
// initial shape on that asset is no instance (the core centres its geometry into a copy), so the lots of the city
// with one mesh each carry their transformations on the mesh node.
TEST_F(FbxCityTest, CachedAssetInstancesShareTheirGeometry) {
  ObjGeneration inserting(
      {{L"bin/Insert.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Insert.srb"}},
      {{L"assets/box.obj", vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(LOT2_OBJ.data()),
                                                          LOT2_OBJ.size(), L".obj")
                               ->wstring()},
       {L"assets/lot2.mtl", vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(LOT2_MTL.data()),
                                                           LOT2_MTL.size(), L".mtl")
                                ->wstring()}});
  std::vector<Footprint> lots;
  for (int i = 0; i < 3; ++i) {
    lots.push_back(rectangle(10.0 * i, 0, 10.0 * i + 4 + i, 6, L"lot" + std::to_wstring(i)));
    lots.back().ruleKey = L"bin/Insert.srb";
  }
  std::vector<const vrd::InitialShape*> pointers;
  const auto shapes = inserting.makeShapes(lots);
  for (const auto& shape : shapes)
    pointers.push_back(shape.get());
  const Map fbxOptions = validate(FBX_ENCODER, makeMap([](vrd::AttributeMapBuilder& b) {
                                                 b.setInt(L"memoryBudget", 0);
                                                 b.setBool(L"includeMaterials", true);
                                               }).get());
  const wchar_t* ids[] = {FBX_ENCODER};
  const vrd::AttributeMap* maps[] = {fbxOptions.get()};
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, callbacks.get(),
                                          inserting.mCache.get(), static_cast<const vrd::OcclusionSet*>(nullptr)));
  const std::vector<Block> inserted = blocksOf(*callbacks);
  const Block* fbx = findBlock(inserted, L"base_name.fbx");
  ASSERT_NE(nullptr, fbx);
  const Layout layout = layoutOf(fbx->bytes);
  std::vector<std::string> groups;
  std::set<int64_t> geometries;
  std::set<std::map<std::string, Point>> placements;
  size_t meshModels = 0;
  for (const auto& [id, model] : layout.models) {
    if (model.kind != "Mesh")
      continue;
    ++meshModels;
    const int64_t group = layout.parentOf(id);
    ASSERT_EQ(1u, layout.models.count(group));
    const Layout::Model& groupModel = layout.models.at(group);
    EXPECT_TRUE(isIdentity(model)) << model.name;
    EXPECT_FALSE(isIdentity(groupModel)) << groupModel.name;
    placements.insert(groupModel.lcl);
    EXPECT_EQ(0u, model.name.rfind("Lot_m", 0)) << model.name;
    geometries.insert(layout.geometryOf(id));
    EXPECT_EQ(2u, layout.childrenOf(group).size());
    if (std::find(groups.begin(), groups.end(), groupModel.name) == groups.end())
      groups.push_back(groupModel.name);
  }
  EXPECT_EQ(6u, meshModels);
  EXPECT_EQ(3u, placements.size());
  EXPECT_EQ(2u, geometries.size());
  EXPECT_EQ(2u, layout.geometries.size());
  std::sort(groups.begin(), groups.end());
  // One namespace per file: each group's two mesh nodes take the next two counters of its name.
  EXPECT_EQ((std::vector<std::string>{"Lot_m", "Lot_m_3", "Lot_m_6"}), groups);

  Assimp::Importer importer;
  const aiScene* scene = readFbx(importer, *fbx);
  ASSERT_NE(nullptr, scene);
  std::vector<std::vector<unsigned>> meshesPerNode;
  std::function<void(const aiNode*)> walk = [&](const aiNode* node) {
    if (node->mNumMeshes > 0)
      meshesPerNode.emplace_back(node->mMeshes, node->mMeshes + node->mNumMeshes);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
      walk(node->mChildren[i]);
  };
  walk(scene->mRootNode);
  ASSERT_EQ(6u, meshesPerNode.size());
  std::set<unsigned> distinct;
  for (const auto& meshes : meshesPerNode)
    distinct.insert(meshes.begin(), meshes.end());
  EXPECT_EQ(2u, distinct.size());

  const std::vector<Block> blocks = generateCity([](vrd::AttributeMapBuilder& b) {
    b.setString(L"fileGranularity", L"START_SHAPE");
    b.setBool(L"includeMaterials", true);
  });
  for (const wchar_t* name : {L"base_name_lot1.fbx", L"base_name_lot3.fbx"}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(name));
    const Block* single = findBlock(blocks, name);
    ASSERT_NE(nullptr, single);
    const Layout one = layoutOf(single->bytes);
    std::vector<std::string> meshNodes;
    for (const auto& [id, model] : one.models)
      if (model.kind == "Mesh") {
        meshNodes.push_back(model.name);
        EXPECT_EQ(1u, one.models.count(one.parentOf(id))) << "under its shape node";
      }
    EXPECT_EQ(1u, meshNodes.size());
  }
}

// Test lot3's uv layers in text: ALL writes "uvSet0" on layer 0 and "uvSet2" on layer 2 with layer 1 present
// without a UV element; FIRST writes uvSet0 only.
TEST_F(FbxCityTest, UvSetsZeroAndTwo) {
  const auto lot3Text = [&](const wchar_t* coordinates) {
    const std::vector<Block> blocks = generateCity([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"fileGranularity", L"START_SHAPE");
      b.setString(L"fileType", L"TEXT");
      b.setBool(L"includeMaterials", false);
      b.setString(L"textureCoordinates", coordinates);
    });
    const Block* block = findBlock(blocks, L"base_name_lot3.fbx");
    return block != nullptr ? block->text : std::string();
  };
  const std::string all = lot3Text(L"ALL");
  EXPECT_NE(std::string::npos, all.find("LayerElementUV: 0 {")) << all;
  EXPECT_NE(std::string::npos, all.find("LayerElementUV: 2 {"));
  EXPECT_EQ(std::string::npos, all.find("LayerElementUV: 1 {"));
  EXPECT_NE(std::string::npos, all.find("Name: \"uvSet0\""));
  EXPECT_NE(std::string::npos, all.find("Name: \"uvSet2\""));
  EXPECT_NE(std::string::npos, all.find("Layer: 1 {"));
  EXPECT_NE(std::string::npos, all.find("Layer: 2 {"));
  const std::string first = lot3Text(L"FIRST");
  EXPECT_NE(std::string::npos, first.find("Name: \"uvSet0\""));
  EXPECT_EQ(std::string::npos, first.find("uvSet2"));
}

// Test the rule-driven insertion end to end: Insert.srb's Lot inserts the cached box asset into two footprints and
// textures it. The two instances are mesh models of one Geometry, each carrying its own placement; the positions
// equal the OBJ encoder's per material; libassimp finds the texture on the material, collected beside the model.
TEST_F(FbxCityTest, InsertedAssetTwiceIsInstanced) {
  Footprint a = rectangle(0, 0, 4, 6, L"a"), b = rectangle(10, 0, 14, 6, L"b");
  for (Footprint* f : {&a, &b})
    f->ruleKey = L"bin/Insert.srb";
  const auto shapes = mCity->makeShapes({a, b});
  const std::vector<Block> blocks = generateShapes(shapes, [](vrd::AttributeMapBuilder& o) {
    o.setBool(L"includeMaterials", true);
  });
  const Block* fbx = findBlock(blocks, L"base_name.fbx");
  ASSERT_NE(nullptr, fbx);
  const Layout layout = layoutOf(fbx->bytes);
  std::set<int64_t> geometries;
  std::vector<const Layout::Model*> meshModels;
  for (const auto& [id, model] : layout.models)
    if (model.kind == "Mesh") {
      meshModels.push_back(&model);
      geometries.insert(layout.geometryOf(id));
    }
  ASSERT_EQ(2u, meshModels.size());
  EXPECT_EQ(1u, geometries.size());
  EXPECT_EQ(1u, layout.geometries.size());
  EXPECT_NE(meshModels[0]->lcl, meshModels[1]->lcl);

  const std::vector<std::wstring> objNames = namesOf(blocks, OBJ_ENCODER);
  ASSERT_EQ(1u, objNames.size());
  const CornersByMaterial want = tinyObjCorners(blocks, objNames[0]);
  Assimp::Importer importer;
  const aiScene* scene = readFbx(importer, *fbx, aiProcess_PreTransformVertices);
  ASSERT_NE(nullptr, scene);
  const CornersByMaterial got = cornersByMaterial(*scene);
  ASSERT_EQ(want.size(), got.size());
  for (const auto& [material, points] : want) {
    SCOPED_TRACE(material);
    ASSERT_EQ(1u, got.count(material));
    expectSamePoints(points, got.at(material), 1e-6);
  }
  bool textured = false;
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    aiString path;
    if (scene->mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
      textured = true;
      const std::wstring file = util::toUTF16FromUTF8(std::filesystem::path(path.C_Str()).filename().string());
      const Block* image = findBlock(blocks, file);
      ASSERT_NE(nullptr, image) << path.C_Str();
      EXPECT_EQ(vrdtest::readFile(exampleTexturePath()).substr(0, 8), image->bytes.substr(0, 8));
    }
  }
  EXPECT_TRUE(textured);
}

namespace {

/// The blocks written into a fresh folder, each under "out/<name>" in a resolve map (the FBX file expanded, so
/// its embedded files are keys under it); the folder is removed with the object.
struct WrittenFiles {
  std::filesystem::path folder;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map;

  explicit WrittenFiles(const std::vector<Block>& blocks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-fbx-roundtrip-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const Block& block : blocks) {
      const std::filesystem::path path = folder / block.name;
      std::ofstream(path, std::ios::binary).write(block.bytes.data(), static_cast<std::streamsize>(block.bytes.size()));
      const auto uri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()));
      const bool fbx = path.extension() == ".fbx";
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry((L"out/" + block.name).c_str(), uri->wstring().c_str(), !fbx));
    }
    map = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
  }
  ~WrittenFiles() { std::filesystem::remove_all(folder); }
  const vrdx::ResolveMap* resolveMap() const { return dynamic_cast<const vrdx::ResolveMap*>(map.get()); }
};

std::string pixels(const std::shared_ptr<vrdx::Texture>& texture) {
  return texture != nullptr ? std::string(reinterpret_cast<const char*>(texture->getBuffer()), texture->getBufferSize())
                            : std::string();
}

} // namespace

// Test the round trip of a textured model, textures collected beside the file and embedded in it: decoded
// through the data backend, the material's diffuse colour equals the written one (libassimp's linear value
// raised to 1/2.2) and the OBJ encoder's "Kd", and its texture resolves (beside the file, or through an "fbx:"
// URI) to the pixels of the original image.
TEST_F(FBXEncoderGenerateTest, TexturedModelDecodesBack) {
  Footprint lot = box(L"lot", 0);
  lot.textures = {L"assets/example.png"};
  std::wstring warnings;
  const auto original = vrdx::DataBackend::resolveTexture(
      nullptr, vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(exampleTexturePath()))->wstring(), nullptr,
      &warnings);
  ASSERT_NE(nullptr, original);
  for (const bool embed : {false, true}) {
    SCOPED_TRACE(embed ? "embedded" : "collected");
    const std::vector<Block> blocks = generateBoth({lot}, [&](vrd::AttributeMapBuilder& b) {
      b.setBool(L"includeMaterials", true);
      b.setBool(L"collectTextures", !embed);
      b.setBool(L"embedTextures", embed);
    });
    const Block* fbx = findBlock(blocks, L"base_name.fbx");
    ASSERT_NE(nullptr, fbx);
    Assimp::Importer importer;
    const aiScene* scene = readFbx(importer, *fbx);
    ASSERT_NE(nullptr, scene);
    aiColor3D written;
    ASSERT_EQ(AI_SUCCESS, scene->mMaterials[scene->mMeshes[0]->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, written));

    const WrittenFiles files(blocks);
    warnings.clear();
    const auto geometry =
        vrdx::DataBackend::resolveGeometry(nullptr, L"out/base_name.fbx", files.resolveMap(), &warnings);
    ASSERT_NE(nullptr, geometry);
    ASSERT_FALSE(geometry->getMeshes().empty());
    const std::shared_ptr<vrdx::Material> material = geometry->getMeshes()[0]->getMaterials().at(0);
    const std::vector<double> decoded = material->diffuseColor();
    const double linear[] = {written.r, written.g, written.b};
    std::string mtl;
    for (const Block& block : blocks)
      if (block.name.size() > 4 && block.name.compare(block.name.size() - 4, 4, L".mtl") == 0)
        mtl = block.text;
    const size_t kd = mtl.find("\nKd ");
    ASSERT_NE(std::string::npos, kd) << mtl;
    std::istringstream kdValues(mtl.substr(kd + 4));
    double kdColour[3] = {0, 0, 0};
    kdValues >> kdColour[0] >> kdColour[1] >> kdColour[2];
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(std::pow(linear[c], 1 / 2.2), decoded[c], 1e-6) << c;
      EXPECT_NEAR(kdColour[c], decoded[c], 1e-6) << c;
    }
    ASSERT_FALSE(material->diffuseMap().empty());
    const std::shared_ptr<vrdx::Texture> texture = material->diffuseMap()[0];
    ASSERT_NE(nullptr, texture) << util::toUTF8FromUTF16(warnings);
    const std::wstring uri = texture->getURI()->wstring();
    EXPECT_EQ(embed, uri.rfind(L"fbx:", 0) == 0) << util::toUTF8FromUTF16(uri);
    EXPECT_EQ(pixels(original), pixels(texture));
  }
}
