//===- tests/codecs/fbx/FbxSceneExportTest.cpp - Scenes we write -----------===//
//
// A scene built in code, exported as binary 7400, forced 7500 and ASCII,
// read by libassimp and `assimp info`, by the structural reader, and by
// our own reader for the writer's details and the export settings.
//
//===----------------------------------------------------------------------===//
#include "FbxQuadLayers.h"
#include "FbxTestFiles.h"

#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/Exporter.h"
#include "codecs/fbx/fbxio/FormatRegistry.h"
#include "codecs/fbx/fbxio/Importer.h"
#include "codecs/fbx/fbxio/Manager.h"
#include "codecs/fbx/fbxio/MemoryStream.h"
#include "codecs/fbx/fbxio/SceneReader.h"

#include "support/TestLocales.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using fbxio::IOSettings;
using fbxio::Vec3;

// The length is passed explicitly because the literal holds NUL bytes; the plain C-string
// constructor would stop after the eight signature bytes.
const std::string PNG_BYTES("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-embedded-bytes", 30);

/// Three models, two of them sharing one mesh (a unit quad), a Lambert and
/// a Phong material, a file texture and an embedded one.
void buildScene(fbxio::Scene& scene) {
  // The ids are shared with the tests: models from 1, meshes from 100, materials from 200,
  // textures from 300, videos from 400. SettingsLeaveOutWhatTheySwitchOff looks for these numbers
  // in the connections and ImporterReadsTheExport looks objects up by them, so change them
  // together.
  fbxio::Mesh& quad = scene.addMesh(100, "quad");
  quad.controlPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  quad.addPolygon({0, 1, 2, 3});
  fbxio::LayerElement<Vec3> normals;
  normals.mapping = fbxio::MappingMode::ByControlPoint;
  normals.direct = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  quad.normals.push_back(normals);
  fbxtest::addQuadUvAndMaterialLayers(quad);
  fbxio::Mesh& triangle = scene.addMesh(101, "triangle");
  triangle.controlPoints = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  triangle.addPolygon({0, 1, 2});
  // Copies the layer that addQuadUvAndMaterialLayers put on the quad, so that call has to come
  // first: front() on an empty vector is undefined. The reference quad must also still be valid
  // after the second addMesh.
  triangle.materials.push_back(quad.materials.front());

  fbxio::Model& a = scene.addModel(1, "first", "Mesh");
  // WriterDetails reads the first P record of the first Model and expects this translation, so
  // "first" stays the first model added and this its first property.
  a.properties.setVector("Lcl Translation", "Lcl Translation", {10, 0, 0});
  fbxio::Model& b = scene.addModel(2, "second", "Mesh");
  b.properties.setVector("Lcl Translation", "Lcl Translation", {0, 5, 0});
  // The rotation makes the order of transforms visible. Corner (1, 0, 0) of the quad turns to (0,
  // 1, 0), moves to (0, 6, 0) by this model's translation and to (10, 6, 0) by the parent's.
  b.properties.setVector("Lcl Rotation", "Lcl Rotation", {0, 0, 90});
  fbxio::Model& c = scene.addModel(3, "third \"quoted\"", "Mesh");
  c.properties.setVector("Lcl Scaling", "Lcl Scaling", {2, 2, 2});
  scene.setParent(a, scene.root());
  scene.setParent(b, a);
  scene.setParent(c, scene.root());
  scene.attach(a, fbxio::AttributeType::Mesh, 100);
  // Attaches the same mesh id as the line above, so two models share one geometry.
  // LibassimpReadsWhatWeWrite relies on this when it expects two meshes for three models.
  scene.attach(b, fbxio::AttributeType::Mesh, 100);
  scene.attach(c, fbxio::AttributeType::Mesh, 101);

  fbxio::Material& lambert = scene.addMaterial(200, "matte", "lambert");
  lambert.properties.setVector("DiffuseColor", "Color", {0.25, 0.5, 0.75});
  fbxio::Material& phong = scene.addMaterial(201, "shiny", "phong");
  phong.properties.setVector("DiffuseColor", "Color", {1, 0, 0});
  phong.properties.setNumber("Shininess", "Number", 20);
  // The meshes' material layer holds index 0 for all polygons, which picks the first entry of the
  // model's own list. The shared quad therefore needs a material on both models that use it.
  a.materials.push_back(&lambert);
  b.materials.push_back(&lambert);
  c.materials.push_back(&phong);

  fbxio::Texture& file = scene.addTexture(300, "brick");
  file.fileName = "textures/brick.png";
  file.relativeFileName = "textures/brick.png";
  fbxio::Video& fileVideo = scene.addVideo(400, "brick");
  fileVideo.fileName = "textures/brick.png";
  fileVideo.relativeFileName = "textures/brick.png";
  // Links the texture to its video by id. This video gets no content, so even with embedding
  // switched on it is written without a Content record.
  file.video = 400;
  fbxio::Texture& embedded = scene.addTexture(301, "logo");
  embedded.fileName = "logo.png";
  embedded.relativeFileName = "logo.png";
  fbxio::Video& logo = scene.addVideo(401, "logo");
  logo.fileName = "logo.png";
  logo.relativeFileName = "logo.png";
  logo.content = PNG_BYTES;
  // Set separately from the bytes; the scan and the exporter tests tell a video with content from
  // one that merely names a file.
  logo.hasContent = true;
  embedded.video = 401;
  lambert.textures.push_back({"DiffuseColor", 300});
  phong.textures.push_back({"DiffuseColor", 301});
}

// Replaces the exporter's clock with a constant, so that two exports of the same scene can be
// compared byte for byte, as SameBytesUnderForeignLocales does.
int64_t fixedClock() {
  return 1796454249;
}

// One output form: a label for traces, the writer's number in the format registry, and whether the
// binary layout is the wide 7500 one.
struct Export {
  const char* what;
  int writer;
  bool wide;
};

// Builds a new scene in its own manager for each call and returns the file's bytes. The checks are
// EXPECT because ASSERT macros need a function returning void; after a failure the caller still
// gets whatever the stream holds. The writer in form is not final: with EXPORT_ASCII set in
// settings, a binary form comes out as ASCII.
std::string exportScene(const Export& form, IOSettings& settings) {
  fbxio::Manager manager;
  fbxio::Scene& scene = manager.createScene("");
  buildScene(scene);
  fbxio::MemoryStream stream;
  fbxio::Exporter& exporter = manager.createExporter("");
  exporter.setClock(fixedClock);
  exporter.setBinaryOptions({form.wide});
  EXPECT_TRUE(exporter.initialize(stream, "scene.fbx", form.writer, settings)) << exporter.status();
  EXPECT_TRUE(exporter.exportScene(scene)) << exporter.status();
  return stream.bytes();
}

// Embedding has to be asked for: the "defaults" case below expects no Content record at all.
IOSettings embeddingSettings() {
  IOSettings settings;
  settings.setBool(IOSettings::EXPORT_EMBEDDED, true);
  return settings;
}

// Other tests pick entries by position, FORMS[0] as binary 7400 and FORMS[2] as ASCII, so keep the
// order when adding a form.
const Export FORMS[] = {{"binary 7400", fbxio::FormatRegistry::WRITER_BINARY, false},
                        {"binary 7500", fbxio::FormatRegistry::WRITER_BINARY, true},
                        {"ASCII", fbxio::FormatRegistry::WRITER_ASCII, false}};

// Multiplies each ancestor's matrix on the left while walking up, so the node's own transform acts
// on the point first and the root's last.
aiVector3D worldOf(const aiNode* node, const aiVector3D& p) {
  aiMatrix4x4 m = node->mTransformation;
  for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent)
    m = up->mTransformation * m;
  return m * p;
}

// Test that libassimp and `assimp info` read each form we write: nodes and
// parents, meshes, world positions, materials, texture path, embedded bytes.
TEST(FbxSceneExport, LibassimpReadsWhatWeWrite) {
  for (const Export& form : FORMS) {
    SCOPED_TRACE(form.what);
    IOSettings settings = embeddingSettings();
    const std::string bytes = exportScene(form, settings);
    fbxtest::ScratchFile file(bytes);
    // The path is quoted for the shell, and stderr is merged into the output so that a failure
    // message shows what the tool complained about.
    auto [info, status] = fbxtest::runCommand("assimp info '" + file.path().string() + "' 2>&1");
    EXPECT_EQ(status, 0) << info;

    Assimp::Importer importer;
    // With pivots preserved, libassimp may split a model's transform over extra helper nodes,
    // which would break the exact comparison of parents below.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // The returned scene belongs to importer, so the node, mesh and texture pointers below are
    // valid only while importer lives.
    const aiScene* scene = importer.ReadFile(file.path().string(), aiProcess_ValidateDataStructure);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    std::map<std::string, std::string> parents;
    std::vector<const aiNode*> work{scene->mRootNode};
    std::map<std::string, const aiNode*> nodes;
    while (!work.empty()) {
      const aiNode* node = work.back();
      work.pop_back();
      nodes[node->mName.C_Str()] = node;
      // The root itself gets no entry here, and its children are recorded under "ROOT", so the
      // check does not depend on the name libassimp gives the root.
      if (node->mParent != nullptr)
        parents[node->mName.C_Str()] = node->mParent == scene->mRootNode ? "ROOT" : node->mParent->mName.C_Str();
      for (unsigned i = 0; i < node->mNumChildren; ++i)
        work.push_back(node->mChildren[i]);
    }
    // libassimp keeps ASCII's "&quot;" as it stands.
    const std::string third =
        form.writer == fbxio::FormatRegistry::WRITER_ASCII ? "third &quot;quoted&quot;" : "third \"quoted\"";
    EXPECT_EQ(parents, (std::map<std::string, std::string>{{"first", "ROOT"}, {"second", "first"}, {third, "ROOT"}}));
    // The shared mesh stays one mesh.
    ASSERT_EQ(scene->mNumMeshes, 2u);
    // World positions of every mesh vertex per node.
    const std::map<std::string, std::vector<Vec3>> expected = {
        {"first", {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}}},
        {"second", {{10, 5, 0}, {10, 6, 0}, {9, 6, 0}, {9, 5, 0}}},
        {third, {{0, 0, 0}, {4, 0, 0}, {0, 6, 0}}}};
    // The third model is scaled by 2, so the triangle's corners (2, 0, 0) and (0, 3, 0) are
    // expected at (4, 0, 0) and (0, 6, 0).
    for (const auto& [nodeName, corners] : expected) {
      SCOPED_TRACE(nodeName);
      const aiNode* node = nodes.at(nodeName);
      ASSERT_EQ(node->mNumMeshes, 1u);
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[0]];
      EXPECT_EQ(mesh->mNumFaces, 1u);
      ASSERT_EQ(mesh->mNumVertices, corners.size());
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D w = worldOf(node, mesh->mVertices[v]);
        // A vertex may match any expected corner, so vertex order does not matter. The tolerance
        // leaves room for rounding: near 10, neighbouring single-precision values are already
        // about 9.5e-7 apart.
        bool found = false;
        for (const Vec3& c : corners)
          found = found || (std::abs(w.x - c[0]) < 1e-6 && std::abs(w.y - c[1]) < 1e-6 && std::abs(w.z - c[2]) < 1e-6);
        EXPECT_TRUE(found) << w.x << " " << w.y << " " << w.z;
      }
    }
    std::map<std::string, aiColor3D> colours;
    std::map<std::string, std::string> diffuseTextures;
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
      aiString name, path;
      aiColor3D colour;
      scene->mMaterials[m]->Get(AI_MATKEY_NAME, name);
      scene->mMaterials[m]->Get(AI_MATKEY_COLOR_DIFFUSE, colour);
      // Keyed by name, so the checks depend neither on the order of the materials nor on how many
      // libassimp reports.
      colours[name.C_Str()] = colour;
      if (scene->mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &path) == aiReturn_SUCCESS)
        diffuseTextures[name.C_Str()] = path.C_Str();
    }
    // Checked first because operator[] on the map would quietly insert a default colour for a
    // missing name.
    ASSERT_EQ(colours.count("matte"), 1u);
    ASSERT_EQ(colours.count("shiny"), 1u);
    EXPECT_FLOAT_EQ(colours["matte"].g, 0.5f);
    EXPECT_FLOAT_EQ(colours["matte"].b, 0.75f);
    EXPECT_FLOAT_EQ(colours["shiny"].r, 1.0f);
    EXPECT_EQ(diffuseTextures["matte"], "textures/brick.png");
    ASSERT_EQ(scene->mNumTextures, 1u);
    const aiTexture* texture = scene->mTextures[0];
    // In libassimp a height of 0 marks a texture kept in its compressed file format; mWidth is
    // then its size in bytes, which the next check uses as the string length.
    EXPECT_EQ(texture->mHeight, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(texture->pcData), texture->mWidth), PNG_BYTES);
  }
}

const fbxio::Record* objectsOf(const fbxio::Document& document) {
  return document.record("Objects");
}

// Test the writer's details on our reader's tree, which the structural
// reader confirms for the binary forms.
TEST(FbxSceneExport, WriterDetails) {
  for (const Export& form : FORMS) {
    SCOPED_TRACE(form.what);
    IOSettings settings = embeddingSettings();
    const std::string bytes = exportScene(form, settings);
    const fbxio::Document document = fbxio::readDocument(bytes);
    const bool ascii = form.writer == fbxio::FormatRegistry::WRITER_ASCII;
    // The structural reader handles the binary layout, so the ASCII form is checked through our
    // reader alone.
    if (!ascii) {
      fbxtest::ScratchFile file(bytes);
      auto [dump, status] = fbxtest::structuralDump(file.path(), fbxio::FOOTER_ID);
      ASSERT_EQ(status, 0) << dump;
      EXPECT_EQ(dump, fbxtest::dumpJson(document));
    }
    const fbxio::Record* objects = objectsOf(document);
    ASSERT_NE(objects, nullptr);
    // Polygons end with -(i + 1).
    for (const fbxio::Record* geometry : objects->childrenNamed("Geometry")) {
      const std::vector<int64_t> indices = geometry->child("PolygonVertexIndex")->properties[0].asInt64s();
      EXPECT_LT(indices.back(), 0);
      if (indices.size() == 4) {
        // The quad's last corner is index 3, stored as -(3 + 1) = -4, which closes the polygon.
        // The triangle has three indices and gets just the sign check above.
        EXPECT_EQ(indices, (std::vector<int64_t>{0, 1, 2, -4}));
      }
    }
    // P records: name, type, label, flags, values.
    const fbxio::Record* model = objects->child("Model");
    const fbxio::Record* p = model->child("Properties70")->child("P");
    // Four descriptive strings followed by the three numbers of the vector.
    ASSERT_EQ(p->properties.size(), 7u);
    EXPECT_EQ(p->properties[0].asString(), "Lcl Translation");
    EXPECT_EQ(p->properties[1].asString(), "Lcl Translation");
    EXPECT_EQ(p->properties[2].asString(), "");
    EXPECT_EQ(p->properties[3].asString(), "A");
    EXPECT_EQ(p->properties[4].asDouble(), 10.0);
    // Definitions counts equal the objects written.
    std::map<std::string, int64_t> written;
    for (const fbxio::Record& object : objects->children)
      ++written[object.name];
    // Set by hand, since this type is not counted among the children of Objects but has its own
    // entry in the definitions.
    written["GlobalSettings"] = 1;
    int64_t total = 0;
    for (const fbxio::Record* type : document.record("Definitions")->childrenNamed("ObjectType")) {
      const std::string name(type->properties[0].asString());
      // A defined type with no object in the file gets 0 from operator[], so its Count would have
      // to be 0 too.
      EXPECT_EQ(type->child("Count")->properties[0].asInt64(), written[name]) << name;
      total += written[name];
    }
    EXPECT_EQ(document.record("Definitions")->child("Count")->properties[0].asInt64(), total);
    // Names.
    const std::string_view written1 = model->properties[1].asString();
    // Binary puts the name first, then the bytes 0 and 1, then the class: 5 + 2 + 5 = 12 bytes.
    // The length is explicit because of the NUL. ASCII turns the order round and joins the two
    // with "::".
    EXPECT_EQ(written1, ascii ? std::string_view("Model::first") : std::string_view("first\x00\x01Model", 12));
    // Axes and units always written.
    fbxio::Scene reread;
    fbxio::readScene(document, reread);
    // buildScene sets none of these, so finding them after rereading shows that the writer adds
    // them itself.
    for (const char* name :
         {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign", "UnitScaleFactor"})
      EXPECT_TRUE(reread.globalSettings().hasOwn(name)) << name;
    if (ascii) {
      EXPECT_NE(bytes.find("Model::third &quot;quoted&quot;"), std::string::npos);
      // These characters are the base64 of the eight-byte PNG signature, and the quote before them
      // pins the start of the content string.
      EXPECT_NE(bytes.find("\"iVBORw0KGgo"), std::string::npos) << "Content as base64";
    }
  }
}

// Test that the bytes do not follow the global locale.
TEST(FbxSceneExport, SameBytesUnderForeignLocales) {
  IOSettings settings = embeddingSettings();
  // The reference bytes are made before the global locale changes; each later export runs while
  // the scoped locale is in force.
  const std::string binary = exportScene(FORMS[0], settings);
  const std::string ascii = exportScene(FORMS[2], settings);
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const std::locale& locale : {*german, vrdtest::makeGroupingLocale()}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    EXPECT_EQ(exportScene(FORMS[0], settings), binary);
    EXPECT_EQ(exportScene(FORMS[2], settings), ascii);
  }
}

// Test that the export settings leave out what they switch off.
TEST(FbxSceneExport, SettingsLeaveOutWhatTheySwitchOff) {
  struct Case {
    const char* what;
    std::string_view path;
    bool value;
  };
  // The last row is the baseline: buildScene makes no shapes, so switching their export on leaves
  // the output as the defaults have it.
  const Case cases[] = {{"Material false", IOSettings::EXPORT_MATERIAL, false},
                        {"Texture false", IOSettings::EXPORT_TEXTURE, false},
                        {"EMBEDDED true", IOSettings::EXPORT_EMBEDDED, true},
                        {"AsciiFbx true", IOSettings::EXPORT_ASCII, true},
                        {"defaults", IOSettings::EXPORT_SHAPE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IOSettings settings;
    settings.setBool(c.path, c.value);
    // The binary writer is requested in all cases, so the ASCII result in the "AsciiFbx true" case
    // comes from the setting alone.
    const std::string bytes = exportScene(FORMS[0], settings);
    EXPECT_EQ(fbxio::detectForm(bytes),
              c.path == IOSettings::EXPORT_ASCII ? fbxio::FileForm::Ascii : fbxio::FileForm::Binary);
    const fbxio::Document document = fbxio::readDocument(bytes);
    const fbxio::Record* objects = objectsOf(document);
    const bool materials = !(c.path == IOSettings::EXPORT_MATERIAL);
    const bool textures = !(c.path == IOSettings::EXPORT_TEXTURE);
    EXPECT_EQ(objects->childrenNamed("Material").size(), materials ? 2u : 0u);
    EXPECT_EQ(objects->childrenNamed("Texture").size(), textures ? 2u : 0u);
    // Videos go with the textures: switching textures off must remove both kinds of object.
    EXPECT_EQ(objects->childrenNamed("Video").size(), textures ? 2u : 0u);
    size_t withContent = 0;
    // Adds 1 for a video that has a Content record. Of the two videos just "logo" carries bytes,
    // hence 1 and not 2 when embedding is on.
    for (const fbxio::Record* video : objects->childrenNamed("Video"))
      withContent += video->child("Content") != nullptr;
    EXPECT_EQ(withContent, c.path == IOSettings::EXPORT_EMBEDDED ? 1u : 0u);
    // No connection names a material (or texture) that was left out.
    for (const fbxio::Record& connection : document.record("Connections")->children) {
      // Property 0 is the connection's kind and property 1 the id of the child end, which is where
      // a material or texture left out would show up.
      const int64_t child = connection.properties[1].asInt64();
      if (!materials) {
        EXPECT_FALSE(child == 200 || child == 201);
      }
      if (!textures) {
        // The range spans the textures 300 and 301 as well as the videos 400 and 401.
        EXPECT_FALSE(child >= 300 && child <= 401);
      }
    }
  }
}

// Test that the importer reads back what the exporter wrote, in every form.
TEST(FbxSceneExport, ImporterReadsTheExport) {
  for (const Export& form : FORMS) {
    SCOPED_TRACE(form.what);
    IOSettings settings = embeddingSettings();
    fbxio::MemoryStream stream(exportScene(form, settings));
    fbxio::Manager manager;
    fbxio::Importer& importer = manager.createImporter("");
    ASSERT_TRUE(importer.initialize(stream)) << importer.status();
    std::vector<fbxio::VideoEntry> embedded;
    // Has to be set before importScene, which delivers the entries. The lambda holds a reference
    // to embedded, so the vector must outlive the import.
    importer.setEmbeddedFileCallback([&embedded](const fbxio::VideoEntry& entry) { embedded.push_back(entry); });
    fbxio::Scene& scene = manager.createScene("");
    ASSERT_TRUE(importer.importScene(scene)) << importer.status();
    // The root node counts as a model, so the three built by buildScene make four.
    EXPECT_EQ(scene.models().size(), 4u);
    EXPECT_EQ(scene.model(2)->parent, scene.model(1));
    EXPECT_EQ(scene.mesh(100)->uvSets.at(0).name, "map1");
    // Holds for ASCII as well, where the file has "&quot;" and our reader turns it back into
    // quotes.
    EXPECT_EQ(scene.model(3)->name, "third \"quoted\"");
    ASSERT_EQ(embedded.size(), 1u);
    EXPECT_EQ(embedded[0].content, PNG_BYTES);
    // The rotation takes (1, 0, 0) to (0, 1, 0), the translation adds 5 to y, and the parent moves
    // x alone, which leaves y at 6.
    EXPECT_EQ(scene.geometryToWorld(*scene.model(2)).transformPoint({1, 0, 0})[1], 6.0);
  }
}

} // namespace
