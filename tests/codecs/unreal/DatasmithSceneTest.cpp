//===- tests/codecs/unreal/DatasmithSceneTest.cpp - Scenes, exporter, logger ===//
//
// Whole scenes of the Datasmith layer (actors, landscapes, metadata, level
// variant sets) answered back from memory and read back with lxml
// (check_scene.py, written from docs/datasmith-scene.md); the scene
// exporter's files and errors; the logger.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/DatasmithUtils.h"
#include "codecs/unreal/ds/Logger.h"
#include "codecs/unreal/ds/SceneExporter.h"
#include "codecs/unreal/ds/SceneFactory.h"
#include "codecs/unreal/ds/SceneXml.h"

#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace unreal::ds;

// Used both inside Python source and on a shell command line, without escaping. A path with a
// single quote or a backslash would be read differently there.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// Runs the checker on the given paths; with a written and a wanted document it prints "same" when
// they match. Each path is followed by a comma, so the list ends in ", ]", which Python accepts.
std::string checkScene(const std::vector<std::filesystem::path>& arguments) {
  std::string argv = "['', ";
  for (const auto& a : arguments)
    argv += quoted(a) + ", ";
  return vrdtest::runPython("import sys\nsys.argv = " + argv + "]\nexec(open('" + VRD_UNREAL_CHECK_SCENE +
                            "').read())\n");
}

// With --check the script compares nothing but applies its rules to one document, and prints
// either a line per finding or "consistent".
std::string checkOnly(const std::filesystem::path& written) {
  return vrdtest::runPython("import sys\nsys.argv = ['', '--check', " + quoted(written) + "]\nexec(open('" +
                            VRD_UNREAL_CHECK_SCENE + "').read())\n");
}

// Leaves the type at its default, Float. That is why the expected document shows type 2 even for
// the value "office".
TSharedRef<IDatasmithKeyValueProperty> textProperty(const wchar_t* name, const wchar_t* value) {
  auto p = FDatasmithSceneFactory::CreateKeyValueProperty(name);
  p->SetValue(value);
  return p;
}

// Binds one actor to a recorded visibility of one byte: 1 is written as data "01", 0 as "00". The
// capture must copy the byte, since the address passed is that of a parameter that is gone when
// the function returns.
TSharedRef<IDatasmithActorBindingElement> visibility(const TSharedPtr<IDatasmithActorElement>& actor, uint8_t shown) {
  auto capture = FDatasmithSceneFactory::CreatePropertyCapture();
  capture->SetCategory(EDatasmithPropertyCategory::Visibility);
  capture->SetRecordedData(&shown, 1);
  auto binding = FDatasmithSceneFactory::CreateActorBinding();
  binding->SetActor(actor);
  binding->AddPropertyCapture(capture);
  return binding;
}

// The scene of the call sequence the encoder makes for one lot with a
// terrain and one scenario.
struct CityScene {
  // The scene is created under one name and renamed by the constructor, so the document also shows
  // that SetName replaces the name given at creation.
  TSharedRef<IDatasmithScene> scene = FDatasmithSceneFactory::CreateScene(L"PlenwickScene");
  TSharedRef<IDatasmithMeshElement> mesh = MakeShared<IDatasmithMeshElement>(L"AMesh");
  TSharedRef<IDatasmithActorElement> root = FDatasmithSceneFactory::CreateActor(L"root");
  TSharedRef<IDatasmithMeshActorElement> meshActor = FDatasmithSceneFactory::CreateMeshActor(L"root_mesh");
  // Members are initialised in the order they are declared, and all exist before the constructor
  // body links them. The links use these same objects, so tests can compare pointers with the
  // members.
  TSharedRef<IDatasmithHierarchicalInstancedStaticMeshActorElement> instanced =
      FDatasmithSceneFactory::CreateHierarchicalInstanceStaticMeshActor(L"root_instances");
  TSharedRef<IDatasmithLandscapeElement> landscape = FDatasmithSceneFactory::CreateLandscape(L"terrain");
  TSharedRef<IDatasmithMetaDataElement> metaData = FDatasmithSceneFactory::CreateMetaData(L"root_meta");
  TSharedRef<IDatasmithLevelVariantSetsElement> levelSets = FDatasmithSceneFactory::CreateLevelVariantSets(L"LVS_x");
  TSharedRef<IDatasmithVariantSetElement> variantSet = FDatasmithSceneFactory::CreateVariantSet(L"x");
  TSharedRef<IDatasmithVariantElement> shown = FDatasmithSceneFactory::CreateVariant(L"x_shown");
  TSharedRef<IDatasmithVariantElement> hidden = FDatasmithSceneFactory::CreateVariant(L"x_hidden");

  CityScene() {
    scene->SetHost(L"host app");
    scene->SetProductName(L"host app");
    scene->SetProductVersion(L"2.1");
    scene->SetVendor(L"Ostrell");
    scene->SetName(L"city");
    mesh->SetFile(L"/out/city_Assets/AMesh.udsmesh");
    // The slot is 1 although the mesh has a single material; the id must be written as given, not
    // as a position in a list.
    mesh->SetMaterial(L"MI_a", 1);
    scene->AddMesh(mesh);

    root->SetLabel(L"Lot 1");
    root->AddTag(L"lot");
    // Three different numbers, with y larger than z, reveal a swapped axis. The last argument is
    // written as keepChildrenRelative; the mesh actor below omits it and the document shows true
    // there as well.
    root->SetTranslation(100, 300, 200, true);
    root->SetScale(1, 1, 1, true);
    root->SetRotation(0, 0, 0, 1, true);
    meshActor->SetStaticMeshPathName(L"AMesh");
    meshActor->AddMaterialOverride(L"MI_a", 1);
    // Slots may have gaps: 1 and 3 are set, and nothing is written for 2.
    meshActor->AddMaterialOverride(L"MI_b", 3);
    meshActor->SetTranslation(100, 300, 200);
    instanced->SetStaticMeshPathName(L"AMesh");
    // Each instance differs from the others: instance 1 has rotation z 0.5, translation x 100 and
    // scale z 2. The numbers are exact in binary, so the tests can compare without tolerance. The
    // rotations are not of unit length and must be kept as they are, not normalised.
    for (int i = 0; i < 3; ++i) {
      FTransform t;
      t.Rotation = {0.0, 0.0, 0.5 * i, 1.0};
      t.Translation = {100.0 * i, -2.5, 0.125};
      t.Scale = {1.0, 1.0, 1.0 + i};
      instanced->AddInstance(t);
    }
    // Children are attached to the root and not added to the scene, so the scene counts two
    // actors: the root and the landscape. The rule is written on the child as attachmentRule 1.
    root->AddChild(meshActor, EDatasmithActorAttachmentRule::KeepWorldTransform);
    root->AddChild(instanced, EDatasmithActorAttachmentRule::KeepWorldTransform);
    scene->AddActor(root);

    landscape->SetHeightmap(L"/h/t.png");
    landscape->SetMaterial(L"M_Ground");
    // Only the scale is set. Translation and rotation are left alone so that the document shows
    // their defaults, zero and the unit rotation.
    landscape->SetScale(100, 100, 50);
    // A landscape is added as an actor and therefore shares the index range of GetActor: the root
    // is 0, the landscape 1.
    scene->AddActor(landscape);

    // Metadata refers to the actor itself. In the document the link becomes the kind "actor" and
    // the name "root", so it depends on the name being unique.
    metaData->SetAssociatedElement(root);
    metaData->AddProperty(textProperty(L"height", L"12.5"));
    metaData->AddProperty(textProperty(L"use", L"office"));
    scene->AddMetaData(metaData);

    // Both variants bind the same actor and differ only in the recorded byte. The tree is then
    // closed from the inside out: variants into the set, the set into the level sets, these into
    // the scene.
    shown->AddActorBinding(visibility(root, 1));
    hidden->AddActorBinding(visibility(root, 0));
    variantSet->AddVariant(shown);
    variantSet->AddVariant(hidden);
    levelSets->AddVariantSet(variantSet);
    scene->AddLevelVariantSets(levelSets);
  }
};

// Written by hand, not taken from the writer's output. A change to CityScene has to be repeated
// here, including defaults that the constructor never sets, such as the empty labels and the
// identity placement of the instanced actor.
const char* const CITY_DOCUMENT = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<DatasmithScene name="city" label="" format="vrd-datasmith-scene" version="1"
    enterpriseVersion="vrd-datasmith-scene 1" host="host app" productName="host app" productVersion="2.1"
    vendor="Ostrell">
  <StaticMesh name="AMesh" label="" file="/out/city_Assets/AMesh.udsmesh">
    <Material id="1" name="MI_a"/>
  </StaticMesh>
  <Actor name="root" label="Lot 1">
    <Translation x="100" y="300" z="200" keepChildrenRelative="true"/>
    <Scale x="1" y="1" z="1" keepChildrenRelative="true"/>
    <Rotation x="0" y="0" z="0" w="1" keepChildrenRelative="true"/>
    <Tag value="lot"/>
    <MeshActor name="root_mesh" label="" attachmentRule="1" staticMesh="AMesh">
      <Translation x="100" y="300" z="200" keepChildrenRelative="true"/>
      <Scale x="1" y="1" z="1" keepChildrenRelative="true"/>
      <Rotation x="0" y="0" z="0" w="1" keepChildrenRelative="true"/>
      <MaterialOverride name="MI_a" slot="1"/>
      <MaterialOverride name="MI_b" slot="3"/>
    </MeshActor>
    <HierarchicalInstancedStaticMeshActor name="root_instances" label="" attachmentRule="1" staticMesh="AMesh">
      <Translation x="0" y="0" z="0" keepChildrenRelative="true"/>
      <Scale x="1" y="1" z="1" keepChildrenRelative="true"/>
      <Rotation x="0" y="0" z="0" w="1" keepChildrenRelative="true"/>
      <Instance index="0">
        <Rotation x="0" y="0" z="0" w="1"/>
        <Translation x="0" y="-2.5" z="0.125"/>
        <Scale x="1" y="1" z="1"/>
      </Instance>
      <Instance index="1">
        <Rotation x="0" y="0" z="0.5" w="1"/>
        <Translation x="100" y="-2.5" z="0.125"/>
        <Scale x="1" y="1" z="2"/>
      </Instance>
      <Instance index="2">
        <Rotation x="0" y="0" z="1" w="1"/>
        <Translation x="200" y="-2.5" z="0.125"/>
        <Scale x="1" y="1" z="3"/>
      </Instance>
    </HierarchicalInstancedStaticMeshActor>
  </Actor>
  <Landscape name="terrain" label="" heightmap="/h/t.png" material="M_Ground">
    <Translation x="0" y="0" z="0" keepChildrenRelative="true"/>
    <Scale x="100" y="100" z="50" keepChildrenRelative="true"/>
    <Rotation x="0" y="0" z="0" w="1" keepChildrenRelative="true"/>
  </Landscape>
  <MetaData name="root_meta" label="" elementKind="actor" element="root">
    <KeyValueProperty name="height" label="" type="2" value="12.5"/>
    <KeyValueProperty name="use" label="" type="2" value="office"/>
  </MetaData>
  <LevelVariantSets name="LVS_x" label="">
    <VariantSet name="x" label="">
      <Variant name="x_shown" label="">
        <ActorBinding actor="root">
          <PropertyCapture category="16" data="01"/>
        </ActorBinding>
      </Variant>
      <Variant name="x_hidden" label="">
        <ActorBinding actor="root">
          <PropertyCapture category="16" data="00"/>
        </ActorBinding>
      </Variant>
    </VariantSet>
  </LevelVariantSets>
</DatasmithScene>
)xml";

} // namespace

// Test that one call sequence builds the whole scene, that the graph answers
// every value back, and that the written document equals the hand-written
// one, passes xmllint and keeps every rule of the description.
TEST(DatasmithScene, WholeSceneReadsBack) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  // Declared const, as is the reference to the scene, so the reading below has to work through
  // const access alone.
  const CityScene city;
  const IDatasmithScene& scene = *city.scene;
  EXPECT_STREQ(L"city", scene.GetName());
  EXPECT_STREQ(L"host app", scene.GetHost());
  EXPECT_STREQ(L"host app", scene.GetProductName());
  EXPECT_STREQ(L"2.1", scene.GetProductVersion());
  EXPECT_STREQ(L"Ostrell", scene.GetVendor());
  // Asserted because the indexing that follows relies on these counts.
  ASSERT_EQ(2, scene.GetActorsCount());
  ASSERT_EQ(1, scene.GetMetaDataCount());
  ASSERT_EQ(1, scene.GetLevelVariantSetsCount());

  const IDatasmithActorElement& root = *scene.GetActor(0);
  EXPECT_STREQ(L"Lot 1", root.GetLabel());
  ASSERT_EQ(1, root.GetTagsCount());
  EXPECT_STREQ(L"lot", root.GetTag(0));
  EXPECT_EQ(100.0, root.GetTranslation().X);
  EXPECT_EQ(300.0, root.GetTranslation().Y);
  EXPECT_EQ(200.0, root.GetTranslation().Z);
  EXPECT_EQ(1.0, root.GetScale().Z);
  EXPECT_EQ(1.0, root.GetRotation().W);
  EXPECT_TRUE(root.GetTranslationKeepsChildrenRelative());
  EXPECT_TRUE(root.GetRotationKeepsChildrenRelative());
  ASSERT_EQ(2, root.GetChildrenCount());
  EXPECT_EQ(EDatasmithActorAttachmentRule::KeepWorldTransform, root.GetChildAttachmentRule(1));
  // The mesh actor is a leaf; the instanced actor has to be its sibling under the root, not its
  // child.
  EXPECT_EQ(0, root.GetChild(0)->GetChildrenCount());
  // The cast is unchecked and rests on the order of the AddChild calls in CityScene: mesh actor
  // first, instanced actor second. Swapping them there makes this cast and the one further down
  // invalid.
  const auto& meshActor = static_cast<const IDatasmithMeshActorElement&>(*root.GetChild(0));
  EXPECT_EQ(IDatasmithActorElement::Kind::MeshActor, meshActor.GetActorKind());
  EXPECT_STREQ(L"AMesh", meshActor.GetStaticMeshPathName());
  ASSERT_EQ(2, meshActor.GetMaterialOverridesCount());
  EXPECT_EQ(std::make_pair(std::wstring(L"MI_b"), 3), meshActor.GetMaterialOverride(1));
  const auto& instanced =
      static_cast<const IDatasmithHierarchicalInstancedStaticMeshActorElement&>(*root.GetChild(1));
  ASSERT_EQ(3, instanced.GetInstancesCount());
  EXPECT_EQ(0.5, instanced.GetInstance(1).Rotation.Z);
  EXPECT_EQ(200.0, instanced.GetInstance(2).Translation.X);
  EXPECT_EQ(3.0, instanced.GetInstance(2).Scale.Z);
  // Again an unchecked cast that depends on the order of adding: the landscape is the second actor
  // of the scene.
  const auto& landscape = static_cast<const IDatasmithLandscapeElement&>(*scene.GetActor(1));
  EXPECT_STREQ(L"/h/t.png", landscape.GetHeightmap());
  EXPECT_STREQ(L"M_Ground", landscape.GetMaterial());
  const IDatasmithMetaDataElement& meta = *scene.GetMetaData(0);
  // Compares pointers: the metadata has to answer the very actor that was given, not a copy with
  // equal values.
  EXPECT_EQ(city.root, meta.GetAssociatedElement());
  ASSERT_EQ(2, meta.GetPropertiesCount());
  EXPECT_STREQ(L"office", meta.GetProperty(1)->GetValue());
  const IDatasmithLevelVariantSetsElement& sets = *scene.GetLevelVariantSets(0);
  ASSERT_EQ(1, sets.GetVariantSetsCount());
  ASSERT_EQ(2, sets.GetVariantSet(0)->GetVariantsCount());
  // Variant 1 is the hidden one, which is why the recorded byte expected below is 0.
  const IDatasmithActorBindingElement& binding = *sets.GetVariantSet(0)->GetVariant(1)->GetActorBinding(0);
  EXPECT_EQ(city.root, binding.GetActor());
  ASSERT_EQ(1, binding.GetPropertyCapturesCount());
  EXPECT_EQ(EDatasmithPropertyCategory::Visibility, binding.GetPropertyCapture(0)->GetCategory());
  EXPECT_EQ(std::vector<uint8_t>{0}, binding.GetPropertyCapture(0)->GetRecordedData());

  const vrdtest::TempFolder folder;
  const auto written = folder.path() / "city.udatasmith";
  const auto wanted = folder.path() / "expected.xml";
  // Any reason for a failed write appears in the message, as success is the empty text.
  ASSERT_EQ("", writeSceneFile(written, scene));
  // The temporary stream closes at the end of the statement, so the expected text is complete on
  // disk before the checker reads it.
  std::ofstream(wanted) << CITY_DOCUMENT;
  EXPECT_EQ("same\n", checkScene({written, wanted}));
  EXPECT_EQ(0, std::system(("xmllint --noout " + quoted(written)).c_str()));
  EXPECT_EQ(L"vrd-datasmith-scene 1", FDatasmithUtils::GetEnterpriseVersionAsString(false).wide());
  // The version in the file must be the same text the utility answers. Python's print ends its
  // output with a newline, hence the one added here.
  EXPECT_EQ(FDatasmithUtils::GetEnterpriseVersionAsString(false).toUTF8() + "\n",
            vrdtest::runPython("from lxml import etree\nprint(etree.parse(" + quoted(written) +
                               ").getroot().get('enterpriseVersion'))\n"));
}

// Test that the reader's rules catch what a faulty scene breaks: a mesh actor
// without its mesh, a binding and a metadata element naming elements the
// scene lacks, two actors of one name, a non-finite placement.
TEST(DatasmithScene, CheckerFindsBrokenReferences) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  auto scene = FDatasmithSceneFactory::CreateScene(L"broken");
  auto lonely = FDatasmithSceneFactory::CreateMeshActor(L"a");
  lonely->SetStaticMeshPathName(L"nowhere");
  // Building and writing accept a value that is not a number; it comes to light only when the
  // checker reads the file.
  lonely->SetTranslation(std::numeric_limits<double>::quiet_NaN(), 0, 0);
  scene->AddActor(lonely);
  // The second "a" is a plain actor and the first a mesh actor, so names must be unique across the
  // kinds of actor.
  scene->AddActor(FDatasmithSceneFactory::CreateActor(L"a"));
  auto meta = FDatasmithSceneFactory::CreateMetaData(L"m");
  // This actor is never added to the scene. The metadata still writes its name, which leads
  // nowhere in the document.
  meta->SetAssociatedElement(FDatasmithSceneFactory::CreateActor(L"unadded"));
  scene->AddMetaData(meta);
  auto variant = FDatasmithSceneFactory::CreateVariant(L"v");
  // The same for a binding: the ghost exists as an object but not as an actor of the scene.
  variant->AddActorBinding(visibility(FDatasmithSceneFactory::CreateActor(L"ghost"), 1));
  auto set = FDatasmithSceneFactory::CreateVariantSet(L"s");
  set->AddVariant(variant);
  auto sets = FDatasmithSceneFactory::CreateLevelVariantSets(L"l");
  sets->AddVariantSet(set);
  scene->AddLevelVariantSets(sets);
  const vrdtest::TempFolder folder;
  const auto written = folder.path() / "broken.udatasmith";
  // The writer does not check references, so the broken scene is written without a reason. Finding
  // such faults is the checker's part.
  ASSERT_EQ("", writeSceneFile(written, *scene));
  // The lines come in the checker's own order, not in the order of building: the nan was set first
  // and is reported last. Each fault gives exactly one line.
  EXPECT_EQ("MeshActor 'a' shows no StaticMesh of the scene: 'nowhere'\n"
            "ActorBinding names no actor of the scene: 'ghost'\n"
            "MetaData 'm' describes no element of the scene: actor 'unadded'\n"
            "actor name 'a' is not unique\n"
            "Translation x is nan\n",
            checkOnly(written));
  // The counterpart: a sound scene must be reported as consistent, otherwise a checker that always
  // complains would pass the check above.
  EXPECT_EQ("consistent\n", [&]() {
    const CityScene city;
    const auto good = folder.path() / "city.udatasmith";
    // EXPECT and not ASSERT, because the lambda returns a text and an ASSERT would need a plain
    // return.
    EXPECT_EQ("", writeSceneFile(good, *city.scene));
    return checkOnly(good);
  }());
}

// Test that names, labels and values of actors, tags, landscapes, metadata
// and variants holding markup characters, a tab and U+0001 read back as
// given (U+0001 as U+FFFD, as every text of the document).
TEST(DatasmithScene, EscapesEveryNewText) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  // The tab has to be written as a character reference to survive reading, and U+0001 has no legal
  // form in XML 1.0, so it can only be replaced.
  const std::wstring hostile = std::wstring(L"a&b<c>d\"e'f\tg") + L'\x01' + L"h";
  // Points into hostile, which therefore must not change or go away while the pointer is used.
  const wchar_t* text = hostile.c_str();
  auto scene = FDatasmithSceneFactory::CreateScene(text);
  scene->SetHost(text);
  scene->SetVendor(text);
  auto actor = FDatasmithSceneFactory::CreateMeshActor(text);
  actor->SetLabel(text);
  actor->AddTag(text);
  actor->SetStaticMeshPathName(text);
  actor->AddMaterialOverride(text, 0);
  scene->AddActor(actor);
  auto landscape = FDatasmithSceneFactory::CreateLandscape(L"l");
  landscape->SetHeightmap(text);
  landscape->SetMaterial(text);
  scene->AddActor(landscape);
  auto meta = FDatasmithSceneFactory::CreateMetaData(text);
  // The hostile actor name is now written in three places: on the actor, in this metadata's
  // reference and in the binding below. All have to be escaped alike or the references no longer
  // match.
  meta->SetAssociatedElement(actor);
  meta->AddProperty(textProperty(text, text));
  scene->AddMetaData(meta);
  auto variant = FDatasmithSceneFactory::CreateVariant(text);
  variant->AddActorBinding(visibility(actor, 1));
  auto set = FDatasmithSceneFactory::CreateVariantSet(text);
  set->AddVariant(variant);
  auto sets = FDatasmithSceneFactory::CreateLevelVariantSets(text);
  sets->AddVariantSet(set);
  scene->AddLevelVariantSets(sets);
  const vrdtest::TempFolder folder;
  const auto written = folder.path() / "hostile.udatasmith";
  ASSERT_EQ("", writeSceneFile(written, *scene));
  EXPECT_EQ(0, std::system(("xmllint --noout " + quoted(written)).c_str()));
  // Collects 18 texts: three of the root, five of the mesh actor, two of the landscape, four of
  // the metadata, three names of the variant levels and one actor reference. Printing how many
  // distinct texts there are makes one sample enough.
  const std::string out = vrdtest::runPython(
      "from lxml import etree\n"
      "r = etree.parse(" +
      quoted(written) +
      ").getroot()\n"
      "texts = [r.get(a) for a in ('name', 'host', 'vendor')]\n"
      "m = r.find('MeshActor')\n"
      "texts += [m.get(a) for a in ('name', 'label', 'staticMesh')]\n"
      "texts += [m.find('Tag').get('value'), m.find('MaterialOverride').get('name')]\n"
      "texts += [r.find('Landscape').get(a) for a in ('heightmap', 'material')]\n"
      "md = r.find('MetaData')\n"
      "texts += [md.get('name'), md.get('element'), md.find('KeyValueProperty').get('name'),"
      " md.find('KeyValueProperty').get('value')]\n"
      "texts += [r.find('.//' + t).get('name') for t in ('LevelVariantSets', 'VariantSet', 'Variant')]\n"
      "texts += [r.find('.//ActorBinding').get('actor')]\n"
      "print(len(texts), len(set(texts)), texts[0].encode('unicode_escape').decode('ascii'))\n");
  // 18 texts, 1 distinct: all are equal, so the one printed stands for the rest.
  EXPECT_EQ("18 1 a&b<c>d\"e'f\\tg\\ufffdh\n", out);
}

// Test the logger's three categories: counts, texts by index, a reset per
// category, and the bounds of the index.
TEST(DatasmithLogger, CountsTextsAndResetsPerCategory) {
  FDatasmithLogger logger;
  logger.AddGeneralError(L"first");
  logger.AddTextureError(L"texture");
  // The texture error comes between the two general ones, so that a shared list or a shared
  // numbering would show in the indices below.
  logger.AddGeneralError(L"second");
  EXPECT_EQ(2, logger.GetGeneralErrorsCount());
  EXPECT_EQ(1, logger.GetTextureErrorsCount());
  EXPECT_EQ(0, logger.GetMissingAssetErrorsCount());
  EXPECT_STREQ(L"first", logger.GetGeneralError(0));
  EXPECT_STREQ(L"second", logger.GetGeneralError(1));
  EXPECT_STREQ(L"texture", logger.GetTextureError(0));
  // Two errors have the indices 0 and 1, so 2 is the first past the end. In an empty category
  // index 0 throws as well.
  EXPECT_THROW(logger.GetGeneralError(2), std::out_of_range);
  EXPECT_THROW(logger.GetMissingAssetError(0), std::out_of_range);
  // Clears one category. The texture error has to outlast it and goes only with its own reset.
  logger.ResetGeneralErrors();
  EXPECT_EQ(0, logger.GetGeneralErrorsCount());
  EXPECT_EQ(1, logger.GetTextureErrorsCount());
  logger.ResetTextureErrors();
  EXPECT_EQ(0, logger.GetTextureErrorsCount());
}

// Test PreExport's assets folder and a complete export, then the refusals:
// a missing folder and a climbing name answer false, write nothing outside
// the output folder and leave one general error naming the path; a missing
// texture file and a mesh actor without its mesh are logged, the file
// written all the same.
TEST(DatasmithSceneExporter, WritesSceneFileAndLogsFailures) {
  const vrdtest::TempFolder folder;
  // The output folder lies one level inside the temporary folder, so a file that climbed out by
  // "../" would land where the test can see it.
  const auto out = folder.path() / "out";
  std::filesystem::create_directory(out);
  const CityScene city;
  // The test keeps its own share of the logger and reads from it what the exporter has logged.
  auto logger = MakeShared<FDatasmithLogger>();
  FDatasmithSceneExporter exporter;
  exporter.SetName(L"city");
  exporter.SetOutputPath(out.wstring().c_str());
  exporter.SetLogger(logger);
  // Creates the assets folder for the name and path set so far, so it has to come after both
  // setters. The later exports in this test go without it.
  exporter.PreExport();
  EXPECT_TRUE(std::filesystem::is_directory(out / "city_Assets"));
  EXPECT_TRUE(exporter.Export(city.scene, false));
  // The file takes its name from the exporter's SetName, with the ending .udatasmith added.
  EXPECT_TRUE(std::filesystem::is_regular_file(out / "city.udatasmith"));
  EXPECT_EQ(0, logger->GetGeneralErrorsCount());
  EXPECT_EQ(0, logger->GetMissingAssetErrorsCount());

  const auto missing = out / "missing";
  // The folder does not exist, and the export must not create it: the check below expects it to be
  // still missing after the refusal.
  exporter.SetOutputPath(missing.wstring().c_str());
  EXPECT_FALSE(exporter.Export(city.scene, false));
  ASSERT_EQ(1, logger->GetGeneralErrorsCount());
  // Logged texts are wide; this one is converted to UTF-8 to be searched for the path's narrow
  // form.
  const std::string error = util::toUTF8FromUTF16(logger->GetGeneralError(0));
  EXPECT_NE(std::string::npos, error.find((missing / "city.udatasmith").string())) << error;
  EXPECT_FALSE(std::filesystem::exists(missing));

  // Without this reset the count of one below would include the error from the missing folder.
  logger->ResetGeneralErrors();
  exporter.SetOutputPath(out.wstring().c_str());
  // Here the climbing name is refused outright. GetAssetsOutputPath, by contrast, replaces the
  // slash and goes on.
  exporter.SetName(L"../x");
  EXPECT_FALSE(exporter.Export(city.scene, false));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.udatasmith"));
  ASSERT_EQ(1, logger->GetGeneralErrorsCount());
  EXPECT_NE(std::string::npos, util::toUTF8FromUTF16(logger->GetGeneralError(0)).find("../x")) << error;
  const std::vector<std::filesystem::path> expectedFiles = {out / "city.udatasmith", out / "city_Assets"};
  std::vector<std::filesystem::path> files;
  // Lists the outer folder: it may hold nothing but the output folder, whatever name an escaped
  // file might have had.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    files.push_back(entry.path());
  EXPECT_EQ(std::vector<std::filesystem::path>{out}, files);

  logger->ResetGeneralErrors();
  auto scene = FDatasmithSceneFactory::CreateScene(L"refs");
  auto texture = FDatasmithSceneFactory::CreateTexture(L"T_gone");
  // Names a file that is never created, so the exporter has to look on disk to notice it.
  texture->SetFile((out / "gone.png").wstring().c_str());
  scene->AddTexture(texture);
  // The mesh actor is hung below a plain actor, so it is found only if the search goes down into
  // children and not just over the scene's own list.
  auto orphan = FDatasmithSceneFactory::CreateMeshActor(L"orphan");
  orphan->SetStaticMeshPathName(L"nomesh");
  auto parent = FDatasmithSceneFactory::CreateActor(L"parent");
  parent->AddChild(orphan);
  scene->AddActor(parent);
  exporter.SetName(L"refs");
  // Missing files and meshes do not stop the export: it answers true, and each finding goes to its
  // own category while the general errors stay empty.
  EXPECT_TRUE(exporter.Export(scene, false));
  EXPECT_EQ(0, logger->GetGeneralErrorsCount());
  ASSERT_EQ(1, logger->GetTextureErrorsCount());
  EXPECT_NE(std::wstring::npos, std::wstring(logger->GetTextureError(0)).find(L"gone.png"));
  ASSERT_EQ(1, logger->GetMissingAssetErrorsCount());
  EXPECT_STREQ(L"mesh actor orphan names no mesh element: nomesh", logger->GetMissingAssetError(0));
}

// Test that building refuses what the writer could not write: empty
// elements, an actor as its own child, and a longer cycle at writing time.
TEST(DatasmithScene, RefusesEmptyElementsAndCycles) {
  auto scene = FDatasmithSceneFactory::CreateScene(L"s");
  EXPECT_THROW(scene->AddActor(nullptr), std::invalid_argument);
  EXPECT_THROW(scene->AddMetaData(nullptr), std::invalid_argument);
  EXPECT_THROW(scene->AddLevelVariantSets(nullptr), std::invalid_argument);
  auto a = FDatasmithSceneFactory::CreateActor(L"a");
  auto b = FDatasmithSceneFactory::CreateActor(L"b");
  // An actor as its own child is recognised at once from the two pointers. A cycle over several
  // actors is not, as the next steps show.
  EXPECT_THROW(a->AddChild(a), std::invalid_argument);
  EXPECT_THROW(a->AddChild(nullptr), std::invalid_argument);
  EXPECT_THROW(FDatasmithSceneFactory::CreateVariant(L"v")->AddActorBinding(nullptr), std::invalid_argument);
  // The first half of the cycle a, b, a. The call that closes it is accepted as well, since
  // neither actor is its own direct child.
  a->AddChild(b);
  // Not owning: an owning cycle would keep both alive after the test.
  b->AddChild(TSharedPtr<IDatasmithActorElement>(TSharedPtr<IDatasmithActorElement>(), a.get()));
  scene->AddActor(a);
  const vrdtest::TempFolder folder;
  // The writer has to notice the cycle while descending, otherwise it would never end. It reports
  // the actor by name through the returned reason and does not throw.
  const std::string reason = writeSceneFile(folder.path() / "s.udatasmith", *scene);
  EXPECT_NE(std::string::npos, reason.find("a is its own ancestor")) << reason;
  // A refused scene must not leave a partly written file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.udatasmith"));
}
