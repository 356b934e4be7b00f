//===- tests/codecs/obj/MaterialLibraryLookupTest.cpp - Finding MTL libraries ===//
//
// OBJ files of a package ("models/house.obj") whose library was moved,
// renamed or re-encoded; the key searches are counted by a resolve map that
// forwards to the real one.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/MaterialLibraryLookup.h"

#include "codecs/obj/ObjImportSupport.h"

#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using objtest::ImportResult;

/// Forwards everything to a real resolve map and counts the key searches.
class CountingResolveMap : public vrdx::ResolveMap {
public:
  explicit CountingResolveMap(const vrdx::ResolveMap& map) : mMap(map) {}

  mutable std::atomic<int> searches{0};

  std::shared_ptr<vrdx::URI> resolveKey(const std::wstring& key) const override { return mMap.resolveKey(key); }
  std::vector<std::wstring> getKeysForURI(const std::shared_ptr<vrdx::URI>& uri) const override {
    return mMap.getKeysForURI(uri);
  }
  std::wstring searchKey(const std::wstring& project, const std::wstring& query) const override {
    ++searches;
    return mMap.searchKey(project, query);
  }
  wchar_t* searchKey(const wchar_t* project, const wchar_t* query, wchar_t* result, size_t* resultSize,
                     vrd::Status* stat) const override {
    ++searches;
    return mMap.searchKey(project, query, result, resultSize, stat);
  }
  const wchar_t* findSRBKey(vrd::Status* stat) const override { return mMap.findSRBKey(stat); }
  const wchar_t** findSRBKeys(const wchar_t** result, size_t* resultSize, vrd::Status* stat) const override {
    return mMap.findSRBKeys(result, resultSize, stat);
  }
  const wchar_t* const* getKeys(size_t* count, vrd::Status* stat) const override { return mMap.getKeys(count, stat); }
  bool hasKey(const wchar_t* key, vrd::Status* stat) const override { return mMap.hasKey(key, stat); }
  PrimitiveType getType(const wchar_t* key, vrd::Status* stat) const override { return mMap.getType(key, stat); }
  bool getBool(const wchar_t* key, vrd::Status* stat) const override { return mMap.getBool(key, stat); }
  int32_t getInt(const wchar_t* key, vrd::Status* stat) const override { return mMap.getInt(key, stat); }
  double getFloat(const wchar_t* key, vrd::Status* stat) const override { return mMap.getFloat(key, stat); }
  const wchar_t* getString(const wchar_t* key, vrd::Status* stat) const override { return mMap.getString(key, stat); }
  const bool* getBoolArray(const wchar_t* key, size_t* count, vrd::Status* stat) const override {
    return mMap.getBoolArray(key, count, stat);
  }
  const int32_t* getIntArray(const wchar_t* key, size_t* count, vrd::Status* stat) const override {
    return mMap.getIntArray(key, count, stat);
  }
  const double* getFloatArray(const wchar_t* key, size_t* count, vrd::Status* stat) const override {
    return mMap.getFloatArray(key, count, stat);
  }
  const wchar_t* const* getStringArray(const wchar_t* key, size_t* count, vrd::Status* stat) const override {
    return mMap.getStringArray(key, count, stat);
  }
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat) const override {
    return mMap.toXML(result, resultSize, stat);
  }

private:
  const vrdx::ResolveMap& mMap;
};

const std::string LIBRARY = "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";
const std::string TRIANGLE = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\nusemtl blue\nf 1 3 2\n";

class MaterialLibraryLookupTest : public objtest::ObjImportTest {
protected:
  // The house's materials per face with the library line \p mtllib.
  std::vector<std::wstring> faceMaterials(const std::string& mtllib, std::wstring& warnings) {
    const ImportResult decoded = decodeOBJ(mtllib + "\n" + TRIANGLE);
    EXPECT_FALSE(decoded.failed) << decoded.error;
    warnings = decoded.warnings;
    std::vector<std::wstring> names;
    if (!decoded.geometry())
      return names;
    const vrdx::Mesh& mesh = *decoded.geometry()->getMeshes().at(0);
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f)
      names.push_back(mesh.getMaterials().at(mesh.getFaceMaterialIndex(f))->getString(L"name"));
    return names;
  }
};

const std::vector<std::wstring> RED_BLUE = {L"red", L"blue"};

std::wstring defaultName() {
  return vrdx::MaterialBuilder().createSharedAndReset()->getString(L"name");
}

// Test the four candidates in turn: the name beside the OBJ file, the
// tolerant pattern, the only library of the named folder, the bare file
// name; the fall-back warning names the first candidate and the key used.
TEST_F(MaterialLibraryLookupTest, CandidatesAreTriedInOrder) {
  const struct {
    std::vector<std::wstring> keys;
    std::string mtllib;
    std::wstring warning;
  } cases[] = {
      {{L"models/lib.mtl"}, "mtllib lib.mtl", L""},
      {{L"models/other.mtl"},
       "mtllib lib.mtl",
       L"Could not resolve material 'models/lib.mtl' - using 'models/other.mtl' instead.\n"},
      {{L"models/maps/a.mtl", L"models/maps/b.mtl", L"models/lib.mtl"},
       "mtllib maps/lib.mtl",
       L"Could not resolve material 'models/maps/lib.mtl' - using 'models/lib.mtl' instead.\n"},
      {{L"models/maps/a.mtl", L"models/other/lib.mtl"}, "mtllib other\\lib.mtl", L""},
      {{L"models/caf\u00E9.mtl"},
       "mtllib caf\xE9.mtl",
       // The Latin-1 byte is no UTF-8: the conversion drops it with the dot.
       L"Could not resolve material 'models/cafmtl' - using 'models/caf\u00E9.mtl' instead.\n"},
      {{L"models/my lib.mtl"}, "mtllib my lib.mtl", L""},
      {{L"models/my lib.mtl", L"models/x.mtl"},
       "mtllib my  lib.mtl",
       L"Could not resolve material 'models/my  lib.mtl' - unavailable.\n"},
      {{L"models/lib.mtl"}, "mtllib first.mtl\nmtllib lib.mtl", L""},
  };
  for (const auto& c : cases) {
    mFiles.clear();
    for (const std::wstring& key : c.keys)
      addFile(key, LIBRARY);
    std::wstring warnings;
    const std::vector<std::wstring> materials = faceMaterials(c.mtllib, warnings);
    const bool found = c.warning.find(L"unavailable") == std::wstring::npos;
    EXPECT_EQ(found ? RED_BLUE : std::vector<std::wstring>(2, defaultName()), materials) << c.mtllib;
    EXPECT_EQ(c.warning, warnings) << c.mtllib;
  }
}

// Test that without a resolve map (the OBJ file named by a file URI) only
// the first and last candidates run, and that a lookup where all fail
// writes exactly one warning.
TEST_F(MaterialLibraryLookupTest, WithoutAResolveMapOnlyAnchoredNamesAreTried) {
  addFile(L"models/lib.mtl", LIBRARY);
  const std::wstring objUri =
      mFiles.at(L"models/lib.mtl").substr(0, mFiles.at(L"models/lib.mtl").size() - 7) + L"house.obj";
  for (const char* mtllib : {"mtllib lib.mtl", "mtllib elsewhere/lib.mtl"}) {
    const ImportResult decoded =
        objtest::runDecoder(obj::OBJDecoder(), std::string(mtllib) + "\n" + TRIANGLE, objUri, nullptr);
    ASSERT_TRUE(decoded.geometry()) << decoded.error;
    EXPECT_EQ(RED_BLUE, objtest::materialNames(*decoded.geometry()->getMeshes().at(0))) << mtllib;
  }
  const ImportResult missing = objtest::runDecoder(obj::OBJDecoder(), "mtllib other.mtl\n" + TRIANGLE, objUri, nullptr);
  ASSERT_TRUE(missing.geometry()) << missing.error;
  const std::wstring otherUri = objUri.substr(0, objUri.size() - 9) + L"other.mtl";
  EXPECT_EQ(L"Could not resolve material '" + otherUri + L"' - unavailable.\n", missing.warnings);
}

// Test that names holding search-syntax characters run no key search while
// the anchored candidates still run, and that plain names do search.
TEST_F(MaterialLibraryLookupTest, SearchSyntaxInNamesRunsNoSearch) {
  addFile(L"models/(a+)+b.mtl", LIBRARY);
  addFile(L"models/x=y.mtl", LIBRARY);
  addFile(L"models/$.*", LIBRARY);
  addFile(L"models/house.obj", TRIANGLE);
  const vrdx::ResolveMap* real = map();
  // "$.*" is found but is no ".mtl" key, so no decoder reads it.
  for (const std::string name : {"(a+)+b.mtl", "x=y.mtl", "sub/(a+)+b.mtl", "$.*", "missing(.mtl"}) {
    CountingResolveMap counting(*real);
    std::wstring warnings;
    const obj::Materials found = obj::resolveMaterialLibrary(nullptr, &counting, L"models/house.obj", name, warnings);
    EXPECT_EQ(0, counting.searches.load()) << name;
    const bool present = name.find(".mtl") != std::string::npos && name.rfind("missing", 0) != 0;
    EXPECT_EQ(present ? 2u : 0u, found.size()) << name;
  }
  CountingResolveMap counting(*real);
  std::wstring warnings;
  EXPECT_TRUE(obj::resolveMaterialLibrary(nullptr, &counting, L"models/house.obj", "plain.mtl", warnings).empty());
  EXPECT_EQ(2, counting.searches.load());
  EXPECT_EQ(L"Could not resolve material 'models/plain.mtl' - unavailable.\n", warnings);
}

// Test that faces take the library's materials by the first word of their
// usemtl name, unknown names the default material, and that the geometry
// carries the URI the resolve map gives the OBJ key.
TEST_F(MaterialLibraryLookupTest, FacesTakeLibraryMaterialsByName) {
  addFile(L"models/lib.mtl", LIBRARY);
  const ImportResult decoded = decodeOBJ("mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl blue red\nf 1 2 3\nusemtl "
                                         "nope\nf 1 3 2\nusemtl red\nf 2 3 1\n");
  ASSERT_TRUE(decoded.geometry()) << decoded.error;
  const vrdx::Mesh& mesh = *decoded.geometry()->getMeshes().at(0);
  EXPECT_EQ((std::vector<std::wstring>{L"blue", defaultName(), L"red"}), objtest::materialNames(mesh));
  EXPECT_EQ((std::vector<double>{0, 0, 1}), mesh.getMaterials().at(0)->getFloatArray(L"diffuseColor"));
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), mesh.getFaceMaterialIndices());
  EXPECT_EQ(L"", decoded.warnings);
  ASSERT_TRUE(decoded.geometry()->getURI());
  EXPECT_EQ(mFiles.at(L"models/house.obj"), decoded.geometry()->getURI()->wstring());
}

// Test the tolerant pattern: runs of bytes outside printable ASCII become
// one bounded class each; everything else is copied.
TEST(MaterialLibraryLookup, TolerantPatternBoundsEachRun) {
  EXPECT_EQ(L"caf[^\\x20-\\x7E]{1,1}.mtl", obj::makeTolerantPattern("caf\xE9.mtl"));
  EXPECT_EQ(L"caf[^\\x20-\\x7E]{1,2}.mtl", obj::makeTolerantPattern("caf\xC3\xA9.mtl"));
  EXPECT_EQ(L"[^\\x20-\\x7E]{1,1}a[^\\x20-\\x7E]{1,3}", obj::makeTolerantPattern("\x01"
                                                                                 "a\x80\x81\x82"));
  EXPECT_EQ(L"a b.mtl", obj::makeTolerantPattern("a b.mtl"));
}

} // namespace
