//===- tests/codecs/obj/OBJThirdPartyFilesTest.cpp - Files made by others -===//
//
// Every OBJ file of Debian's assimp-testmodels, decoded through the data
// backend with a resolve map of its folder, against tinyobjloader (the face
// sequence: positions, uvs and normals per corner, the material per face)
// and libassimp (the face total); or it fails with the decoder's own text,
// for the reason the table gives.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjFaceSequence.h"
#include "codecs/obj/ObjTestSupport.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

// Decodes each OBJ file found directly in this folder and sorts it by two tables keyed on file
// name. A file in REFUSED must fail with the recorded text. Any other must decode, and its face
// total must equal libassimp's. After that it is compared corner by corner with tinyobjloader,
// less whatever TINYOBJ_DIFFERS exempts. Most mismatches are recorded without ending the loop, so
// one run can report on many files.
const std::filesystem::path MODELS = "/usr/share/assimp/models/OBJ";

// Files the decoder refuses, with the start of its failure and the reason.
const std::map<std::string, std::pair<std::string, std::string>> REFUSED = {
    {"number_formats.obj", {"OBJ Decoder: invalid number '+", "a number with a leading plus sign"}},
    {"multiple_spaces.obj", {"OBJ Decoder: invalid number ''", "two blanks between numbers (an empty field)"}},
    {"cube_mtllib_after_g.obj", {"OBJ Decoder: invalid number ''", "two blanks between numbers (an empty field)"}},
    {"cube_usemtl.obj", {"OBJ Decoder: invalid number ''", "two blanks between numbers (an empty field)"}},
    {"cube_with_vertexcolors.obj", {"OBJ Decoder: invalid number ''", "two blanks between numbers (an empty field)"}},
    {"cube_with_vertexcolors_uni.obj",
     {"OBJ Decoder: invalid number ''", "two blanks between numbers (an empty field)"}},
    {"box_UTF16BE.obj", {"VRDX mesh violation: mesh must contain one face at least", "UTF-16 text: no keyword"}},
    {"point_cloud.obj", {"VRDX mesh violation: mesh must contain one face at least", "points only, no face"}},
    {"testpoints.obj", {"VRDX mesh violation: mesh must contain one face at least", "points only, no face"}},
    {"testline.obj", {"VRDX mesh violation: mesh must contain one face at least", "lines only, no face"}},
};

// Files where tinyobjloader is no reference for the faces or for their
// materials, with the reason; libassimp's face total still is.
struct PeerDifference {
  // Skips tinyobjloader altogether for the file, which makes the other two flags irrelevant. With
  // all flags false, as for a file not in the table, everything is compared.
  bool faces = false;
  // Exempts only the material names; faces, positions, uvs and normals are still compared.
  bool materials = false;
  // Drops the comparison of normals but demands a clean-up warning from the decoder in exchange.
  bool normals = false;
  // Printed only when the clean-up warning is absent; for the other entries it serves the reader
  // of the table.
  std::string reason;
};
// Must stay above the table, which copies it during static initialization; within one source file
// that runs in order of definition.
const std::string FIRST_WORD = "material names with blanks: we take the first word, tinyobjloader the line";
const std::map<std::string, PeerDifference> TINYOBJ_DIFFERS = {
    {"box_longline.obj", {true, false, false, "tinyobjloader cuts the 936-corner face line short"}},
    {"box_mat_with_spaces.obj", {false, true, false, FIRST_WORD}},
    {"space_in_material_name.obj", {false, true, false, FIRST_WORD}},
    {"spider.obj",
     {false, false, true, "groups with a zero-length normal lose their normals to the mesh builder's clean-up"}},
};

size_t assimpFaceTotal(const std::filesystem::path& file) {
  // The importer owns the scene, so it has to live until the counting is done.
  Assimp::Importer importer;
  // Flags of 0 request no post-processing, so polygons are not triangulated and a quad counts as
  // one face, not two. A file libassimp cannot read yields a null scene and a total of 0.
  const aiScene* scene = importer.ReadFile(file.string(), 0);
  size_t total = 0;
  // Lines and points are faces of one or two corners to libassimp; they are
  // no statements of ours.
  for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m)
    for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f)
      total += scene->mMeshes[m]->mFaces[f].mNumIndices >= 3 ? 1 : 0;
  return total;
}

class OBJThirdPartyFilesTest : public objtest::ObjRuntimeTest {};

// Test every OBJ file of the package against tinyobjloader and libassimp,
// or its refusal as the table records it.
TEST_F(OBJThirdPartyFilesTest, DecodeLikeThePeersOrFailForTheRecordedReason) {
  // Without the models there is nothing to compare. That is a failure on CI, where a skip could go
  // unnoticed, and a skip elsewhere. Both macros return from the test.
  if (!std::filesystem::is_directory(MODELS)) {
    if (vrdtest::isCI())
      FAIL() << "assimp-testmodels is not installed";
    GTEST_SKIP() << "assimp-testmodels is not installed";
  }
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  std::vector<std::filesystem::path> files;
  // Every entry goes into the map, not just the OBJ files, so that material libraries and textures
  // can be resolved too. The keys are bare file names, matching the name each model is resolved by
  // below.
  for (const auto& entry : std::filesystem::directory_iterator(MODELS)) {
    const std::wstring key = util::toUTF16FromOSNarrow(entry.path().filename().string());
    // The path is percent-encoded first, as file names may contain blanks or other characters that
    // a URI does not allow.
    const std::wstring uri =
        vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(util::toUTF16FromOSNarrow(entry.path().string())))
            ->wstring();
    ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri.c_str(), true));
    if (entry.path().extension() == ".obj")
      files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the order of the reports stable
  // between runs.
  std::sort(files.begin(), files.end());
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  // A plain pointer into the object that map owns, so map has to outlive the loop.
  const auto* resolveMap = dynamic_cast<const vrdx::ResolveMap*>(map.get());
  // Taken from a freshly built material instead of a literal, so the test follows a change of the
  // default name.
  const std::wstring defaultName = vrdx::MaterialBuilder().createSharedAndReset()->getString(L"name");
  size_t decoded = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    // Adds the file name to each failure reported in this iteration, as the checks themselves
    // mostly name only a face or corner.
    SCOPED_TRACE(name);
    std::wstring warnings;
    std::shared_ptr<vrdx::Geometry> geometry;
    std::string error;
    // A refusal arrives as an exception. Catching it here keeps its text for the table check and
    // lets the remaining files run.
    try {
      geometry = vrdx::DataBackend::resolveGeometry(nullptr, util::toUTF16FromOSNarrow(name), resolveMap, &warnings);
    } catch (const std::exception& e) {
      error = e.what();
    }
    const auto refused = REFUSED.find(name);
    // A listed file that starts to decode fails here, so its entry has to be removed then. The
    // recorded text may stand anywhere in the message, and an empty message does not match.
    if (refused != REFUSED.end()) {
      EXPECT_FALSE(geometry);
      EXPECT_NE(std::string::npos, error.find(refused->second.first)) << error << " (" << refused->second.second << ")";
      continue;
    }
    if (!geometry) {
      ADD_FAILURE() << error;
      continue;
    }
    ++decoded;
    // Done before the table lookup, so that files exempt from the tinyobjloader comparison are
    // still checked against libassimp.
    EXPECT_EQ(assimpFaceTotal(file), objtest::facesOf(*geometry, defaultName).size());
    const auto difference = TINYOBJ_DIFFERS.find(name);
    const PeerDifference differs = difference != TINYOBJ_DIFFERS.end() ? difference->second : PeerDifference();
    if (differs.faces)
      continue;
    // Requiring the warning ties the exemption to its cause: once the clean-up no longer happens,
    // the entry fails and can be dropped.
    if (differs.normals) {
      EXPECT_NE(std::wstring::npos, warnings.find(L"VRDX mesh cleanup: ")) << differs.reason;
    }
    std::string tinyError;
    const std::vector<objtest::FaceRecord> expected = objtest::tinyObjFaces(file, tinyError);
    const std::vector<objtest::FaceRecord> faces = objtest::facesOf(*geometry, defaultName);
    // The loop below indexes both lists with f, so unequal sizes must not reach it. Continuing
    // moves on to the next file.
    if (expected.size() != faces.size()) {
      ADD_FAILURE() << "tinyobjloader reads " << expected.size() << " faces, we " << faces.size() << tinyError;
      continue;
    }
    for (size_t f = 0; f < faces.size(); ++f) {
      // Unlike the size check above, this one is fatal: it ends the whole test, and the files
      // after this one are not examined.
      ASSERT_EQ(expected[f].corners.size(), faces[f].corners.size()) << "face " << f;
      // For a material called "dark red" the decoder gives "dark" and tinyobjloader "dark red", so
      // such files cannot be compared by name.
      if (!differs.materials) {
        EXPECT_EQ(expected[f].material, faces[f].material) << "face " << f;
      }
      for (size_t c = 0; c < faces[f].corners.size(); ++c) {
        EXPECT_TRUE(objtest::near(expected[f].corners[c].position, faces[f].corners[c].position)) << "face " << f;
        EXPECT_TRUE(objtest::near(expected[f].corners[c].uv, faces[f].corners[c].uv))
            << "face " << f << " corner " << c;
        if (!differs.normals) {
          EXPECT_TRUE(objtest::near(expected[f].corners[c].normal, faces[f].corners[c].normal)) << "face " << f;
        }
      }
    }
  }
  // Guards against a run that proves nothing: with an empty folder, or one holding only refused
  // files, the loop alone would pass.
  EXPECT_GE(decoded, 10u);
}

} // namespace
