//===- tests/codecs/registration/FactoryTableTest.cpp - Table data and factory forms ===//
//
// The table's data as the factory templates hand it on (decoder
// descriptions, adaptor and provider texts), the icons checked by Python's
// base64 and PIL, and encoder creation.
//
//===----------------------------------------------------------------------===//
#include "TestCodecClasses.h"
#include "support/PythonOracle.h"

#include "util/StringConversion.h"
#include "vrd/DecoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace testcodecs;

struct DecoderData {
  std::wstring id;
  std::wstring name;
  std::wstring extensions;
  bool embedded;
  size_t icons;
  vrd::ContentType type;
};

template <int Position> DecoderData decoderData() {
  StubDecoderFactory<Position>* factory = StubDecoderFactory<Position>::instance();
  const vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfo> info(factory->createDecoderInfo());
  size_t icons = 0;
  const char* const* iconTexts = info->getIcons(&icons);
  EXPECT_EQ(icons == 0, iconTexts == nullptr);
  DecoderData data{info->getID(), info->getName(), info->getExtensions(), info->canHandleEmbeddedResources(),
                   icons,         info->getType()};
  EXPECT_EQ(data.id, factory->getID());
  EXPECT_EQ(data.name, factory->getName());
  EXPECT_EQ(std::wstring(info->getDescription()), factory->getDescription());
  EXPECT_EQ(data.type, factory->getContentType());
  EXPECT_EQ(1.0f, factory->getMerit());
  delete factory;
  return data;
}

// Test every decoder row through the decoder template: extension texts in
// the table's order, the embedded flag only on glTF and shape buffers, no
// icon on the material-file and JPEG decoders.
TEST(FactoryTable, DecodersThroughTheTemplate) {
  const std::vector<std::pair<DecoderData, DecoderData>> cases = {
      {decoderData<1>(),
       {L"com.ostrell.vrd.codecs.SRLMatDecoder", L"Plenwick SRL Material Decoder", L".srlmat;", false, 0,
        vrd::CT_MATERIAL}},
      {decoderData<3>(),
       {L"com.ostrell.vrd.codecs.OBJDecoder", L"Wavefront OBJ Decoder", L".obj;", false, 1, vrd::CT_GEOMETRY}},
      {decoderData<4>(),
       {L"com.ostrell.vrd.codecs.MTLDecoder", L"Wavefront MTL Decoder", L".mtl;", false, 1, vrd::CT_MATERIAL}},
      {decoderData<7>(),
       {L"com.ostrell.vrd.codecs.JPGDecoder", L"JPEG JFIF Image Decoder", L".jpg;.jpeg;.jpga;", false, 0,
        vrd::CT_TEXTURE}},
      {decoderData<13>(),
       {L"com.ostrell.vrd.codecs.GLTFDecoder", L"Khronos glTF Decoder", L".glb;.gltf;", true, 1, vrd::CT_GEOMETRY}},
      {decoderData<17>(),
       {L"com.ostrell.vrd.codecs.ShapeBufferDecoder", L"Ostrell Shape Buffer Decoder", L".shapebuffer;.multipatch;",
        true, 1, vrd::CT_GEOMETRY}},
      {decoderData<22>(),
       {L"com.ostrell.vrd.codecs.ColladaDecoder", L"COLLADA 1.4.1/1.5.x Decoder", L".dae;", false, 1,
        vrd::CT_GEOMETRY}},
      {decoderData<26>(),
       {L"com.ostrell.vrd.codecs.LercDecoder", L"Lerc Decoder", L".lerc;.lerc2;", false, 1, vrd::CT_TEXTURE}},
  };
  for (const auto& [actual, expected] : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(expected.id));
    EXPECT_EQ(expected.id, actual.id);
    EXPECT_EQ(expected.name, actual.name);
    EXPECT_EQ(expected.extensions, actual.extensions);
    EXPECT_EQ(expected.embedded, actual.embedded);
    EXPECT_EQ(expected.icons, actual.icons);
    EXPECT_EQ(expected.type, actual.type);
  }
}

template <typename Factory> std::vector<std::wstring> textsOf() {
  Factory* factory = Factory::instance();
  std::vector<std::wstring> texts = {factory->getID(), factory->getName(), factory->getDescription()};
  EXPECT_EQ(vrd::CT_UNDEFINED, factory->getContentType());
  EXPECT_EQ(1.0f, factory->getMerit());
  EXPECT_TRUE(Factory::row().extensions.empty());
  EXPECT_EQ(nullptr, Factory::row().icon);
  delete factory;
  return texts;
}

// Test the adaptor and provider rows through their templates: the table's
// texts (two under the adaptors' prefix), no extensions, no icon.
TEST(FactoryTable, AdaptorsAndProvidersThroughTheTemplates) {
  EXPECT_EQ((std::vector<std::wstring>{L"com.ostrell.vrd.codecs.GLTFResolveMapProvider",
                                       L"ResolveMapProvider for GLTF inline images",
                                       L"Resolves URIs for GLTF embedded data."}),
            textsOf<StubProviderFactory<15>>());
  EXPECT_EQ((std::vector<std::wstring>{L"com.ostrell.vrd.adaptors.GLTFAdaptor", L"GLTF Adaptor",
                                       L"Resolves URIs within a glTF/bin or GLB resource."}),
            textsOf<StubAdaptorFactory<16>>());
  EXPECT_EQ((std::vector<std::wstring>{L"com.ostrell.vrd.codecs.ShapeBufferResolveMapProvider",
                                       L"Shape Buffer ResolveMap Provider",
                                       L"Enumerates embedded textures in MultiPatch Shape Buffers."}),
            textsOf<StubProviderFactory<19>>());
  EXPECT_EQ((std::vector<std::wstring>{L"com.ostrell.vrd.adaptors.ShapeBufferAdaptor", L"Shape Buffer Stream Adaptor",
                                       L"Resolves URIs within Shape Buffers."}),
            textsOf<StubAdaptorFactory<20>>());
}

// Test the icon groups: rows of one group share one text, groups differ,
// the rows without icon have none, and every text is a 64 x 64 RGBA PNG as
// Python's base64 and PIL read it.
TEST(FactoryTable, IconsPerGroupDecodeAsPngImages) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const std::vector<std::vector<int>> groups = {
      {3, 4, 5, 6}, {13, 14}, {22, 23}, {17, 18, 24, 25, 26}, {9, 21}, {2}, {10}, {11}, {12}, {27}};
  std::set<std::string> texts;
  std::string input;
  for (const auto& group : groups) {
    const char* icon = codecs::factoryTableRow(group.front()).icon;
    ASSERT_NE(nullptr, icon) << group.front();
    for (int position : group)
      EXPECT_EQ(icon, codecs::factoryTableRow(position).icon) << position;
    texts.insert(icon);
    input += std::string(icon) + "\n";
  }
  EXPECT_EQ(groups.size(), texts.size());
  for (int position : {1, 7, 8, 15, 16, 19, 20})
    EXPECT_EQ(nullptr, codecs::factoryTableRow(position).icon) << position;

  const std::string out =
      vrdtest::runPython("import base64, io, sys\n"
                         "from PIL import Image\n"
                         "for line in sys.stdin.read().split():\n"
                         "    image = Image.open(io.BytesIO(base64.b64decode(line, validate=True)))\n"
                         "    image.load()\n"
                         "    print(image.format, image.size[0], image.size[1], image.mode)\n",
                         input);
  std::string expected;
  for (size_t i = 0; i < groups.size(); ++i)
    expected += "PNG 64 64 RGBA\n";
  EXPECT_EQ(expected, out);
}

// Test that a position outside the table is refused.
TEST(FactoryTable, PositionsOutsideTheTable) {
  for (int position : {0, 28, -1})
    EXPECT_THROW(codecs::factoryTableRow(position), std::out_of_range) << position;
  EXPECT_EQ(27, codecs::FACTORY_TABLE_SIZE);
}

// Test that an encoder made by the factory carries the factory's id and the
// very options and callbacks it was given, and that a throwing constructor
// passes its exception on (LeakSanitizer sees what it would leak).
TEST(FactoryTable, CreateEncoder) {
  auto* factory = StubEncoderFactory<5>::instance();
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(builder->createAttributeMap());
  auto* callbacks = reinterpret_cast<vrd::Callbacks*>(0x10);
  {
    const std::unique_ptr<StubEncoder> encoder(dynamic_cast<StubEncoder*>(factory->create(options.get(), callbacks)));
    ASSERT_NE(nullptr, encoder);
    EXPECT_EQ(L"com.ostrell.vrd.codecs.OBJEncoder", encoder->getID());
    EXPECT_EQ(options.get(), encoder->getOptions());
    EXPECT_EQ(callbacks, encoder->getCallbacks());
  }
  StubEncoder::throwNext() = true;
  EXPECT_THROW(factory->create(options.get(), callbacks), std::runtime_error);
  StubEncoder::throwNext() = false;
  delete factory;
}

} // namespace
