//===- tests/codecs/obj/OBJHostileInputTest.cpp - References out of the package ===//
//
// OBJ and MTL files that name libraries and textures outside their package
// (other schemes, absolute paths, climbing above the root). A stream-adaptor
// factory that never handles anything records every URI the data backend
// asks the adaptors about: none may lie outside the package folder.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjImportSupport.h"

#include "support/SpyAdaptorFactory.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using objtest::ImportResult;

vrdtest::AskedURIs gAsked;

class OBJHostileInputTest : public objtest::ObjImportTest {
protected:
  void SetUp() override {
    ObjImportTest::SetUp();
    vrdx::ExtensionManager::instance().addFactory(new vrdtest::SpyAdaptorFactory(L"test.SpyAdaptor", gAsked));
    // Outside the package, beside it.
    std::ofstream(mFolder.path() / "secret.mtl") << "newmtl secret\nKd 1 0 0\n";
    std::ofstream(mFolder.path() / "secret.png") << objtest::makeBMP(1, 1, 9, 9, 9);
    addFile(L"models/inside.png", objtest::makeBMP(1, 1, 1, 2, 3));
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    gAsked.uris.clear();
  }

  // Every URI the adaptors were asked about lies in the package folder, or
  // is a key the map does not hold (a text without a scheme, which no
  // adaptor opens).
  void expectOnlyPackageAsked(const std::string& what) {
    const std::wstring package =
        vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / "package").string()))->wstring() +
        L"/";
    std::lock_guard<std::mutex> lock(gAsked.mutex);
    for (const std::wstring& uri : gAsked.uris)
      EXPECT_TRUE(uri.rfind(package, 0) == 0 || uri.find(L':') == std::wstring::npos)
          << what << " asked about " << util::toUTF8FromUTF16(uri);
    gAsked.uris.clear();
  }

  std::string secretUri(const char* name) const {
    return util::toUTF8FromUTF16(
        vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / name).string()))->wstring());
  }
};

const std::string SECRET_TRIANGLE = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl secret\nf 1 2 3\n";

// Test libraries named by another scheme, an absolute path or a path above
// the package: one "unavailable" warning naming the library as written, the
// default material, and no adaptor asked about anything outside.
TEST_F(OBJHostileInputTest, LibrariesOutsideThePackageAreUnavailable) {
  const std::string secret = secretUri("secret.mtl");
  for (const std::string& library :
       {secret, std::string("../../../secret.mtl"), std::string("memory://1/2.mtl"), std::string("/etc/x.mtl"),
        std::string("..\\..\\secret.mtl"), mFolder.path().string() + "/secret.mtl"}) {
    const ImportResult decoded = decodeOBJ("mtllib " + library + "\n" + SECRET_TRIANGLE);
    ASSERT_TRUE(decoded.geometry()) << decoded.error;
    const vrdx::Mesh& mesh = *decoded.geometry()->getMeshes().at(0);
    EXPECT_NE(L"secret", mesh.getMaterials().at(0)->getString(L"name")) << library;
    EXPECT_EQ(L"Could not resolve material '" + util::toUTF16FromOSNarrow(library) + L"' - unavailable.\n",
              decoded.warnings)
        << library;
    expectOnlyPackageAsked(library);
  }
}

// Test textures named outside the package: one warning each, no texture,
// and no adaptor asked; a texture inside still resolves.
TEST_F(OBJHostileInputTest, TexturesOutsideThePackageAreNotRead) {
  for (const std::string& reference : {std::string("/etc/hostname"), secretUri("secret.png"),
                                       std::string("../../secret.png"), std::string("memory://1/2.png")}) {
    const ImportResult decoded = decodeMTL("newmtl m\nmap_Kd " + reference + "\nmap_Ks inside.png\n");
    ASSERT_FALSE(decoded.failed) << decoded.error;
    EXPECT_TRUE(decoded.material(0)->getTextureArray(L"diffuseMap").empty() ||
                !decoded.material(0)->getTextureArray(L"diffuseMap")[0] ||
                !decoded.material(0)->getTextureArray(L"diffuseMap")[0]->isValid())
        << reference;
    EXPECT_TRUE(decoded.material(0)->getTextureArray(L"specularMap").at(0)->isValid()) << reference;
    EXPECT_EQ(L"Could not resolve texture '" + util::toUTF16FromOSNarrow(reference) +
                  L"' - error 'the reference leaves the package'.\n",
              decoded.warnings)
        << reference;
    expectOnlyPackageAsked(reference);
  }
}

// Test hostile text on the decoders: every input gives a geometry or
// materials, or a standard exception; nothing else escapes.
TEST_F(OBJHostileInputTest, MalformedTextFailsCleanly) {
  const std::string inputs[] = {
      "f 1/2/3/4\n",
      "v 0 0 0\nf 1/-2147483648/2147483647\n",
      "v 0 0 0\nf -1 -1 -1 -1 -1\n",
      std::string("v 1 2 3\n\0\0f 1\n", 15),
      "v 1 2 3\\",
      "g \xFF\xFE\nv 0 0 0\nf 1 1 1\n",
      "usemtl",
      "mtllib",
      "v 0 0 0\nf 1//\n",
      "v 0 0 0\nvt 0 0\nf 1/1 1 1\n",
  };
  for (const std::string& input : inputs) {
    for (bool library : {false, true}) {
      std::vector<std::shared_ptr<vrdx::Content>> results;
      std::wstring warnings;
      std::istringstream stream(input);
      try {
        if (library)
          obj::MTLDecoder().decode(results, stream, nullptr, L"models/lib.mtl", map(), warnings);
        else
          obj::OBJDecoder().decode(results, stream, nullptr, L"models/house.obj", map(), warnings);
      } catch (const std::exception&) {
      }
    }
  }
}

} // namespace
