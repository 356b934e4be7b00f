//===- tests/codecs/obj/OBJWriterTest.cpp - The OBJ text writer and its names ===//
#include "codecs/obj/OBJWriter.h"
#include "codecs/obj/OBJNamePreparator.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Mesh.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace objtest;

namespace {

// Checks the OBJ writer by comparing its output with literal text: single numbers, the text of one
// mesh, the creation date and the names. The fixture's write() carries the mesh tests: it turns a
// list of coordinates into an initial shape with one face, runs it through the encode preparator
// and returns what the mesh writer puts into a string stream. The number, date and name tests call
// their functions directly and use no shape.
class OBJWriter : public ObjRuntimeTest {
protected:
  /// The mesh text of one footprint prepared without welding.
  std::wstring write(const std::vector<double>& vertices, const obj::OBJTextSettings& settings) {
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < vertices.size() / 3; ++i)
      indices.push_back(i);
    // One face takes all corners in input order: 15 coordinates give 5 indices and a face count of
    // 5, written as "f 1 2 3 4 5". The coordinates must come in threes.
    const uint32_t faceCounts[] = {static_cast<uint32_t>(indices.size())};
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    EXPECT_EQ(vrd::STATUS_OK,
              builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts, 1));
    EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"r", L"s", 0, L"lot", mAttributes.get()));
    const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape());
    obj::OBJNamePreparator names;
    const auto meshes = names.newNamespace();
    const auto materials = names.newNamespace();
    const auto preparator = vrdx::EncodePreparator::create(true, names, meshes, materials);
    preparator->add(nullptr, shape.get(), 0);
    std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
    // Without merging, each input vertex keeps its own "v" line, so the tests can list the lines
    // in input order.
    preparator->fetchFinalizedInstances(instances, vrdx::EncodePreparator::PreparationFlags().mergeVertices(false),
                                        nullptr);
    std::wostringstream out;
    // The callback sets fixed names, so the expected text doesn't depend on how names are
    // prepared.
    obj::writeOBJMeshes(
        out, instances, settings,
        [](const auto&, size_t, obj::OBJMeshNames& n) {
          n.group = L"g1";
          n.material = L"m1";
        },
        nullptr);
    return out.str();
  }

  Map mAttributes = makeMap([](auto&) {});
};

// Test the rounding of written values: to nearest with ties to even, and
// values closer to 0 than one step written as 0 without a sign.
TEST(OBJNumbers, RoundsTiesToEvenAndNeverWritesMinusZero) {
  // At 0.001, 0.0025 is 2.5 steps and goes to the even 2, while 0.0035 is 3.5 steps and goes to 4.
  // A precision of 0.005 sets only the number of decimals: 0.0125 becomes 0.012, not a multiple of
  // 0.005.
  struct Case {
    double value, precision;
    const char* text;
  } cases[] = {
      {1.0, 0.001, "1.000"},
      {-0.0004, 0.001, "0.000"},
      {-0.0015, 0.001, "-0.002"},
      {0.0025, 0.001, "0.002"},
      {0.0035, 0.001, "0.004"},
      {-0.0, 0.001, "0.000"},
      {-0.001, 0.001, "-0.001"},
      {1.5, 1.0, "2"},
      {2.5, 1.0, "2"},
      {-0.5, 1.0, "0"},
      {0.0125, 0.005, "0.012"},
      {0.00005, 0.0001, "0.0000"},
      // 0.00015 times 10000 is 1.4999999999999998 in binary.
      {0.00015, 0.0001, "0.0001"},
      {0.00025, 0.0001, "0.0002"},
      {123456.78949, 0.0001, "123456.7895"},
  };
  for (const Case& c : cases) {
    char text[400];
    // The returned end gives the length of the text, so the comparison doesn't rely on a
    // terminating zero.
    char* end = obj::formatFixed(c.value, common::computeOutputPrecision(c.precision), text, text + 400);
    EXPECT_EQ(std::string(c.text), std::string(text, static_cast<size_t>(end - text))) << c.value << " " << c.precision;
  }
}

// Test the text of one mesh, also with whole numbers and no materials.
TEST_F(OBJWriter, MeshText) {
  obj::OBJTextSettings settings;
  // The z values 0 to 4 tell the lines apart, while x tests the rounding: -0.0016 becomes -0.002
  // and -0.0004 loses its sign.
  const std::wstring text = write({1, 0, 0, -0.0004, 0, 1, -0.0016, 0, 2, 0.0024, 0, 3, 0.0036, 0, 4}, settings);
  EXPECT_THAT(text, ::testing::HasSubstr(L"v 1.000 0.000 0.000\n"
                                         L"v 0.000 0.000 1.000\n"
                                         L"v -0.002 0.000 2.000\n"
                                         L"v 0.002 0.000 3.000\n"
                                         L"v 0.004 0.000 4.000\n"
                                         L"# 5 vertices\n\n"));
  EXPECT_THAT(text, ::testing::HasSubstr(L"g g1\ns off\nusemtl m1\nf 1 2 3 4 5\n# 1 face\n\n"));

  // A precision of 1.0 leaves no decimals or point; 1.5 and 2.5 both become 2.
  settings.vertexPrecision = common::computeOutputPrecision(1.0);
  settings.includeMaterials = false;
  const std::wstring whole = write({1.5, 0, 0, 2.5, 0, 1, -0.4, 0, 2}, settings);
  EXPECT_THAT(whole, ::testing::HasSubstr(L"v 2 0 0\nv 2 0 1\nv 0 0 2\n# 3 vertices\n\ng g1\ns off\nf 1 2 3\n"));
}

// Test the creation date: asctime's form with English names and the day
// padded with a blank.
TEST_F(OBJWriter, CreationDate) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned; afterwards the pointer serves
  // only as a null test.
  const std::string previous = saved != nullptr ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // 1796454249 seconds are 20792 days and 25449 seconds, which is 07:04:09 in UTC.
  EXPECT_EQ(L"Sat Dec  5 07:04:09 2026", obj::formatCreationDate(1796454249));
  EXPECT_EQ(L"Thu Jan  1 00:00:00 1970", obj::formatCreationDate(0));
  EXPECT_EQ(L"Tue Dec 15 16:18:15 2026", obj::formatCreationDate(1797351495));
  // An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
  if (saved != nullptr)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Test the OBJ names: a word for empty names of its kind, statement
// breakers replaced in every kind but file names.
TEST(OBJNamePreparator, Legalize) {
  // Blanks, tabs, the wide space U+3000, # and quotes each become one underscore, while & stays. A
  // file name keeps its blank, but its # is still replaced.
  struct Case {
    std::wstring name;
    uint32_t kind;
    std::wstring legal;
  } cases[] = {
      {L"", obj::MATERIAL_NAME, L"material"},
      {L"", obj::MESH_NAME, L"mesh"},
      {L"", obj::SHAPE_NAME, L"shape"},
      {L"", obj::GROUP_NAME, L"group"},
      {L"", obj::TEXTURE_NAME, L"texture"},
      {L"a b#'\"", obj::GROUP_NAME, L"a_b___"},
      {L"a b#'\"", obj::MATERIAL_NAME, L"a_b___"},
      {L"tab\there\u3000wide", obj::MESH_NAME, L"tab_here_wide"},
      {L"a&b", obj::MATERIAL_NAME, L"a&b"},
      {L"my model.obj", obj::FILE_NAME, L"my model.obj"},
      {L"a#b.obj", obj::FILE_NAME, L"a_b.obj"},
  };
  const obj::OBJNamePreparator names;
  for (const Case& c : cases)
    EXPECT_EQ(c.legal, names.legalized(c.name, c.kind)) << util::toUTF8FromUTF16(c.name) << " " << c.kind;
}

} // namespace
