//===- tests/codecs/usd/UsdioModelTest.cpp - Identifiers, paths, values, the stage ===//
#include "GoldenLayer.h"
#include "TempDir.h"

#include "codecs/usd/usdio/UsdaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using usdtest::TempDir;

// Test the identifier rules on prim and property names; each refusal throws std::invalid_argument and leaves the
// prim unchanged, so nothing invalid is ever written.
TEST(UsdioIdentifiers, PrimAndPropertyNames) {
  // Each name is run against both rules. In this table a name valid for a prim is valid for a
  // property too, while the reverse fails for the names with colons.
  struct Case {
    const char* name;
    bool prim;     // valid as a prim name
    bool property; // valid as a property name
  };
  // The namespaced rule applies the identifier rule to each part between colons: "a::b", ":a" and
  // "a:" fail on an empty part, "1a:b" on a part that starts with a digit. Letters outside ASCII
  // are refused, here the UTF-8 bytes C3 A9.
  const Case cases[] = {
      {"a", true, true},    {"_a1", true, true},   {"1a", false, false},   {"a-b", false, false},
      {"", false, false},   {"a:b", false, true},  {"a:b:c", false, true}, {"a::b", false, false},
      {":a", false, false}, {"a:", false, false},  {"1a:b", false, false}, {"caf\xc3\xa9", false, false},
      {"A_b9", true, true}, {"a.b", false, false},
  };
  TempDir dir;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("ids.usda"));
  ASSERT_TRUE(stage);
  usdio::Prim root = stage->definePrim(usdtest::path("/Root"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.prim, usdio::isValidIdentifier(c.name));
    EXPECT_EQ(c.property, usdio::isValidNamespacedIdentifier(c.name));
    if (c.prim) {
      EXPECT_NO_THROW(root.getPath().appendChild(c.name));
    } else {
      EXPECT_THROW(root.getPath().appendChild(c.name), std::invalid_argument);
    }
    // The count is taken anew for each name, since accepted names from earlier rows have already
    // added properties to the same prim.
    const size_t before = root.spec().properties.size();
    if (c.property) {
      EXPECT_NO_THROW(root.createAttribute(c.name, "int"));
      // The prefix keeps the relationship apart from the attribute just created, because a prim's
      // properties share one set of names. It goes in front of the whole name, so "a:b" becomes
      // "r_a:b" and stays valid.
      EXPECT_NO_THROW(root.createRelationship(std::string("r_") + c.name));
    } else {
      EXPECT_THROW(root.createAttribute(c.name, "int"), std::invalid_argument);
      // No prefix here: it would turn "1a" into the valid "r_1a", and the refusal would not be
      // tested.
      EXPECT_THROW(root.createRelationship(c.name), std::invalid_argument);
      EXPECT_EQ(before, root.spec().properties.size());
    }
  }
  // Creating an attribute again with its own type gives it back; another type, or a relationship of that name,
  // is refused.
  usdio::AttributeSpec& first = root.createAttribute("size", "float3");
  // The addresses are compared, so an equal copy or a second property of the same name would fail.
  EXPECT_EQ(&first, &root.createAttribute("size", "float3"));
  EXPECT_THROW(root.createAttribute("size", "double3"), std::invalid_argument);
  EXPECT_THROW(root.createRelationship("size"), std::invalid_argument);
  // The loop made "r_a" as a relationship from the name "a", so this is the clash in the other
  // direction: an attribute asking for a relationship's name.
  EXPECT_THROW(root.createAttribute("r_a", "int"), std::invalid_argument);
  EXPECT_THROW(root.createAttribute("v", "float5"), std::invalid_argument);
  // A value of another type does not fit.
  EXPECT_THROW(usdio::setDefault(first, usdio::Value::fromFloat(1.0f)), std::invalid_argument);
  // The type is checked before anything is stored: after the refusal the attribute still has no
  // default.
  EXPECT_TRUE(first.defaultValue.isEmpty());
  stage->save();
  EXPECT_EQ(std::string::npos, usdio::UsdaWriter::write(stage->getRootLayer()).find("a-b"));
  EXPECT_EQ("", usdtest::grammarRefusal({stage->getRealPath()}));
}

// Test path parsing and building: the forms, the refusals, parents and prim paths.
TEST(UsdioPaths, ParseAndBuild) {
  // Each text must come back unchanged from getText. An empty variant selection, "/A{v=}", is a
  // valid form, unlike "/A{v}" below, which lacks the equals sign.
  const char* valid[] = {"/",      "/A",           "/A/B_1",          "/A.x", "/A.x:y:z", "/A{v=red}B",
                         "/A{v=}", "/A.rel[/B/C]", "/A/B.outputs:rgb"};
  for (const char* text : valid)
    EXPECT_EQ(text, usdio::Path::parse(text).getText()) << text;
  // Among the refusals, "/A.x/B" puts a child under a property, "/A.r[/B]x" has text after the
  // target, and "/A:b" uses a namespaced name for a prim.
  const char* invalid[] = {"A", "/A/", "//A", "/1A", "/A.", "/A.x.y", "/A.x/B", "/A{v}", "/A.r[/B]x", "/A:b"};
  for (const char* text : invalid)
    EXPECT_THROW(usdio::Path::parse(text), std::invalid_argument) << text;
  const usdio::Path p = usdio::Path::parse("/A/B.outputs:rgb");
  EXPECT_TRUE(p.isPropertyPath());
  EXPECT_EQ("outputs:rgb", p.getName());
  EXPECT_EQ("/A/B", p.getPrimPath().getText());
  EXPECT_EQ("/A/B", p.getParentPath().getText());
  EXPECT_EQ("/", usdio::Path::parse("/A").getParentPath().getText());
  // The empty path has an empty parent and does not throw.
  EXPECT_TRUE(usdio::Path().getParentPath().isEmpty());
  // Children hang only from prims, so a property path refuses one; the root in turn refuses a
  // property.
  EXPECT_THROW(p.appendChild("C"), std::invalid_argument);
  EXPECT_THROW(usdio::Path::absoluteRoot().appendProperty("x"), std::invalid_argument);
}

// Test values: type names with arrays, component counts per type, ranges, and equality by bits.
TEST(UsdioValues, TypesAndCounts) {
  EXPECT_EQ("point3f[]", usdio::Value::make("point3f[]", std::vector<float>{0, 1, 2, 3, 4, 5}).typeName());
  // Elements are counted, not components: six floats at three per point make two points.
  EXPECT_EQ(2u, usdio::Value::make("point3f[]", std::vector<float>{0, 1, 2, 3, 4, 5}).elementCount());
  EXPECT_EQ(0u, usdio::Value::make("int[]", std::vector<int64_t>{}).elementCount());
  // Two floats do not fill a point of three components.
  EXPECT_THROW(usdio::Value::make("point3f[]", std::vector<float>{0, 1}), std::invalid_argument);
  // The count of three is right here; the refusal comes from doubles given for a type that holds
  // floats.
  EXPECT_THROW(usdio::Value::make("float3", std::vector<double>{0, 1, 2}), std::invalid_argument);
  EXPECT_THROW(usdio::Value::make("matrix4d", std::vector<double>(9, 0.0)), std::invalid_argument);
  // Integers are passed as int64_t whatever the type, so make has to check the range: 2 to the
  // power 40 does not fit an int, 256 is one above the largest uchar, and a bool takes 0 or 1.
  EXPECT_THROW(usdio::Value::make("int", std::vector<int64_t>{int64_t(1) << 40}), std::invalid_argument);
  EXPECT_THROW(usdio::Value::make("uchar", std::vector<int64_t>{256}), std::invalid_argument);
  EXPECT_THROW(usdio::Value::make("bool", std::vector<int64_t>{2}), std::invalid_argument);
  EXPECT_THROW(usdio::Value::make("dictionary[]", std::shared_ptr<const usdio::Dictionary>()), std::invalid_argument);
  EXPECT_NO_THROW(usdio::Value::make("quatf", std::vector<float>{1, 0, 0, 0}));
  EXPECT_NO_THROW(usdio::Value::make("frame4d", std::vector<double>(16, 0.0)));
  EXPECT_NO_THROW(usdio::Value::make("half3", std::vector<uint16_t>{0x3C00, 0, 0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparing bits reverses the usual floating-point answers: a NaN equals itself, and 0.0 differs
  // from -0.0 by its sign bit.
  EXPECT_EQ(usdio::Value::fromDouble(nan), usdio::Value::fromDouble(nan));
  EXPECT_NE(usdio::Value::fromDouble(0.0), usdio::Value::fromDouble(-0.0));
  EXPECT_NE(usdio::Value::fromToken("a"), usdio::Value::fromString("a"));
  // The loop variable must be a reference, since the lookup has to return the address of the
  // table's own entry. Two entries of one name would fail for one of them.
  for (const usdio::ValueType& type : usdio::valueTypes())
    EXPECT_EQ(&type, usdio::findValueType(type.name)) << type.name;
}

// Test the stage: missing ancestors become typeless defs, defining again returns the prim (with a new type when
// given), undefined paths are invalid, a reference at the default position is prepended.
TEST(UsdioStage, DefineAndLookUp) {
  TempDir dir;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("stage.usda"));
  ASSERT_TRUE(stage);
  usdio::Prim c = stage->definePrim(usdtest::path("/A/B/C"), "Mesh");
  ASSERT_TRUE(c.isValid());
  EXPECT_EQ("Mesh", c.spec().typeName);
  for (const char* ancestor : {"/A", "/A/B"}) {
    usdio::Prim prim = stage->getPrimAtPath(usdtest::path(ancestor));
    ASSERT_TRUE(prim.isValid()) << ancestor;
    EXPECT_EQ("", prim.spec().typeName) << ancestor;
    EXPECT_EQ(usdio::Specifier::Def, prim.spec().specifier) << ancestor;
  }
  // Without a type argument the existing type stays; the call with "Xform" below changes it in
  // place, which the older handle c sees because both refer to one spec.
  usdio::Prim again = stage->definePrim(usdtest::path("/A/B/C"));
  EXPECT_EQ(&c.spec(), &again.spec());
  EXPECT_EQ("Mesh", again.spec().typeName);
  EXPECT_EQ(&c.spec(), &stage->definePrim(usdtest::path("/A/B/C"), "Xform").spec());
  EXPECT_EQ("Xform", c.spec().typeName);
  // Defining an existing over turns it back into a def.
  stage->getPrimAtPath(usdtest::path("/A")).spec().specifier = usdio::Specifier::Over;
  EXPECT_EQ(usdio::Specifier::Def, stage->definePrim(usdtest::path("/A")).spec().specifier);
  // A lookup that finds no prim gives an invalid Prim and does not throw, even for a property path
  // or the empty path. definePrim does throw for a property path.
  EXPECT_FALSE(stage->getPrimAtPath(usdtest::path("/A/X")).isValid());
  EXPECT_FALSE(stage->getPrimAtPath(usdtest::path("/A.x")).isValid());
  EXPECT_FALSE(stage->getPrimAtPath(usdio::Path()).isValid());
  EXPECT_THROW(stage->definePrim(usdtest::path("/A.x")), std::invalid_argument);
  // Everything defined so far lies under /A, so there is one root prim.
  EXPECT_EQ(1u, stage->getRootLayer().rootPrims.size());
  // The prim c is nested at /A/B/C, not a root prim.
  EXPECT_THROW(stage->setDefaultPrim(c), std::invalid_argument);
  EXPECT_THROW(stage->setUpAxis("X"), std::invalid_argument);

  c.addReference({"a.usda", usdtest::path("/P"), {}});
  // Adding an equal reference again leaves a single item in the list.
  c.addReference({"a.usda", usdtest::path("/P"), {}});
  EXPECT_EQ(1u, c.spec().references.prependedItems.size());
  EXPECT_FALSE(c.spec().references.isExplicit);
  EXPECT_NE(std::string::npos,
            usdio::UsdaWriter::write(stage->getRootLayer()).find("prepend references = @a.usda@</P>\n"));
}

// Test validateTopology's verdicts and reasons.
TEST(UsdioGeometry, ValidateTopology) {
  // An empty reason marks a valid topology, so the verdict expected below is derived from it.
  struct Case {
    std::vector<int32_t> counts;
    std::vector<int32_t> indices;
    size_t points;
    const char* reason;
  };
  // In the fourth row the counts 4 and -1 sum to 3, which matches the three indices, so only the
  // check for negative counts can refuse it. In the second row index 3 is the first one outside 3
  // points, whose range is 0 to 2. A mesh with no faces and no points is valid.
  const Case cases[] = {
      {{3, 3}, {0, 1, 2, 0, 2}, 3, "the face vertex counts sum to 6, but there are 5 face vertex indices"},
      {{3}, {0, 1, 3}, 3, "face vertex index 2 is 3, outside the 3 points"},
      {{3}, {0, -1, 2}, 3, "face vertex index 1 is -1, outside the 3 points"},
      {{4, -1}, {0, 1, 2}, 3, "face 1 has the negative vertex count -1"},
      {{3, 4}, {0, 1, 2, 0, 1, 2, 3}, 4, ""},
      {{}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    const usdio::TopologyCheck check = usdio::validateTopology(c.counts, c.indices, c.points);
    EXPECT_EQ(*c.reason == '\0', check.valid) << c.reason;
    EXPECT_EQ(c.reason, check.reason);
  }
}

// Test the shading calls: a connection names the source's output property and needs it to exist.
TEST(UsdioShading, Connections) {
  TempDir dir;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file("shade.usda"));
  ASSERT_TRUE(stage);
  usdio::Prim material = usdio::defineMaterial(*stage, usdtest::path("/M"));
  usdio::Prim shader = usdio::defineShader(*stage, usdtest::path("/M/S"));
  usdio::AttributeSpec& input = usdio::createInput(shader, "diffuseColor", "color3f");
  // The shader has no outputs:rgb yet, so the connection is refused and the input's list stays
  // empty.
  EXPECT_THROW(usdio::connectToSource(input, shader, "rgb"), std::invalid_argument);
  EXPECT_TRUE(input.connections.isEmpty());
  EXPECT_THROW(usdio::setSurfaceOutput(material, shader), std::invalid_argument);
  // Once the output exists the same call succeeds, although the output is a float3 and the input a
  // color3f.
  usdio::createOutput(shader, "rgb", "float3");
  usdio::connectToSource(input, shader, "rgb");
  ASSERT_EQ(1u, input.connections.explicitItems.size());
  EXPECT_EQ("/M/S.outputs:rgb", input.connections.explicitItems[0].getText());
  EXPECT_NE(std::string::npos, usdio::UsdaWriter::write(stage->getRootLayer())
                                   .find("color3f inputs:diffuseColor.connect = </M/S.outputs:rgb>\n"));
}

// Test creating and saving: the file by extension, null where no file can be created, the canonical real path.
TEST(UsdioStage, CreateSaveAndRealPath) {
  TempDir dir;
  // Neither a missing folder nor an unknown extension throws; both give null, so callers must test
  // the result.
  EXPECT_EQ(nullptr, usdio::Stage::createNew(dir.file("missing/a.usda")));
  EXPECT_EQ(nullptr, usdio::Stage::createNew(dir.file("a.txt")));
  std::filesystem::create_directory(dir.path() / "sub");
  // The folder "sub" has to exist for the ".." after it to resolve.
  const std::string viaDots = (dir.path() / "sub" / ".." / "a.usda").string();
  std::unique_ptr<usdio::Stage> text = usdio::Stage::createNew(viaDots);
  ASSERT_TRUE(text);
  // The expected path starts from the canonical folder, because the temporary folder may itself be
  // reached through a symbolic link.
  EXPECT_EQ(std::filesystem::canonical(dir.path()).string() + "/a.usda", text->getRealPath());
  EXPECT_TRUE(std::filesystem::path(text->getRealPath()).is_absolute());
  text->definePrim(usdtest::path("/A"));
  text->save();
  EXPECT_EQ("", usdtest::grammarRefusal({text->getRealPath()}));
  std::ifstream in(text->getRealPath(), std::ios::binary);
  std::string head(9, '\0');
  in.read(head.data(), 9);
  EXPECT_EQ("#usda 1.0", head);

  // A file that can no longer be written is a failure, for both formats.
  for (const char* name : {"gone.usda", "gone.usdc"}) {
    std::unique_ptr<usdio::Stage> stage = usdio::Stage::createNew(dir.file(name));
    ASSERT_TRUE(stage) << name;
    // A folder put under the file's own name cannot be opened for writing, whatever the user's
    // permissions. The file has to go first, as a folder cannot be created over it.
    std::filesystem::remove(stage->getRealPath());
    std::filesystem::create_directory(stage->getRealPath());
    EXPECT_THROW(stage->save(), std::runtime_error) << name;
  }

  // A plain ".usd" is saved as a crate, and the extension is matched without regard to case.
  for (const char* name : {"b.usdc", "c.usd", "D.USDC"}) {
    std::unique_ptr<usdio::Stage> crate = usdio::Stage::createNew(dir.file(name));
    ASSERT_TRUE(crate) << name;
    crate->definePrim(usdtest::path("/A"));
    crate->save();
    EXPECT_EQ("PXR-USDC", usdtest::readFile(crate->getRealPath()).substr(0, 8)) << name;
  }
}
