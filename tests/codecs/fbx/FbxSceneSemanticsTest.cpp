//===- tests/codecs/fbx/FbxSceneSemanticsTest.cpp - FBX scenes by hand -----===//
//
// Hand-written ASCII fixtures: transforms against a numpy evaluation of the
// FBX transform formula (fbx_transforms.py), templates and class defaults,
// axis and unit conversion, layer elements in every mapping and reference
// mode, and connection graphs a file should not hold.
//
//===----------------------------------------------------------------------===//
#include "FbxTestFiles.h"

#include "codecs/fbx/fbxio/AsciiReader.h"
#include "codecs/fbx/fbxio/Scene.h"
#include "codecs/fbx/fbxio/SceneReader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace {

using fbxio::Vec3;

// Without a format or precision, to_chars writes the shortest text that reads back to the same
// double, so the FBX reader and the Python script start from identical values: 0.1 becomes "0.1"
// and 1.0 becomes "1". That form fits well inside 64 bytes, and it ignores the locale.
std::string number(double v) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end);
}

// The bare comma list suits both consumers: it ends a P record as it stands, and oracleInput puts
// brackets around it to make a JSON array.
std::string vec(const Vec3& v) {
  return number(v[0]) + "," + number(v[1]) + "," + number(v[2]);
}

/// One model of a transform fixture: its parent (an earlier index, -1 for
/// the root) and the components it sets.
struct Node {
  // An index into the node list, not an object id. Node i is written as object i + 1, so -1 turns
  // into 0, the id that connections use for the root.
  int parent = -1;
  // Keyed by the short names of propertyNames(). A component that is absent here is written
  // neither to the FBX text nor to the JSON, so both sides fall back on their own defaults.
  std::map<std::string, Vec3> vectors;
  // A negative value means the property is not written; 0 is a real setting and is written.
  int order = -1;
  int inherit = -1;
};

// Maps the short keys, which the JSON uses unchanged, to FBX property names. The lookup goes
// through at(), so a mistyped key throws instead of silently dropping a component.
const std::map<std::string, std::string>& propertyNames() {
  static const std::map<std::string, std::string> names = {
      {"T", "Lcl Translation"},       {"R", "Lcl Rotation"},       {"S", "Lcl Scaling"},
      {"Roff", "RotationOffset"},     {"Rp", "RotationPivot"},     {"Rpre", "PreRotation"},
      {"Rpost", "PostRotation"},      {"Soff", "ScalingOffset"},   {"Sp", "ScalingPivot"},
      {"Gt", "GeometricTranslation"}, {"Gr", "GeometricRotation"}, {"Gs", "GeometricScaling"}};
  return names;
}

// Builds a whole ASCII document: one Model per node, then one connection per node. For nodes with
// parents -1 and 0 the connections are 1,0 and 2,1, child first.
std::string fixture(const std::vector<Node>& nodes) {
  std::string text = "; FBX 7.4.0 project file\nObjects:  {\n";
  for (size_t i = 0; i < nodes.size(); ++i) {
    text += "\tModel: " + std::to_string(i + 1) + ", \"Model::n" + std::to_string(i) + "\", \"Null\" {\n";
    text += "\t\tProperties70:  {\n";
    for (const auto& [key, value] : nodes[i].vectors)
      text += "\t\t\tP: \"" + propertyNames().at(key) + "\", \"Vector3D\", \"Vector\", \"A\"," + vec(value) + "\n";
    if (nodes[i].order >= 0)
      text += "\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\"," + std::to_string(nodes[i].order) + "\n";
    if (nodes[i].inherit >= 0)
      text += "\t\t\tP: \"InheritType\", \"enum\", \"\", \"\"," + std::to_string(nodes[i].inherit) + "\n";
    text += "\t\t}\n\t}\n";
  }
  text += "}\nConnections:  {\n";
  for (size_t i = 0; i < nodes.size(); ++i)
    text += "\tC: \"OO\"," + std::to_string(i + 1) + "," + std::to_string(nodes[i].parent + 1) + "\n";
  return text + "}\n";
}

// Describes the same nodes to the Python script. Parents stay list indexes here, with -1 for the
// root: a lone node with T {1, 2, 3} gives [{"parent":-1,"T":[1,2,3]}].
std::string oracleInput(const std::vector<Node>& nodes) {
  std::string json = "[";
  for (size_t i = 0; i < nodes.size(); ++i) {
    json += i ? "," : "";
    json += "{\"parent\":" + std::to_string(nodes[i].parent);
    for (const auto& [key, value] : nodes[i].vectors)
      json += ",\"" + key + "\":[" + vec(value) + "]";
    if (nodes[i].order >= 0)
      json += ",\"order\":" + std::to_string(nodes[i].order);
    if (nodes[i].inherit >= 0)
      json += ",\"inherit\":" + std::to_string(nodes[i].inherit);
    json += "}";
  }
  return json + "]";
}

// Collects numbers by scanning for a digit or a minus sign and stepping over all other characters,
// so nesting is lost: "[[1.5],[-2e-3]]" gives 1.5 and -0.002. Digits in any other text would count
// too, so the input must hold nothing but the wanted numbers.
std::vector<double> parseNumbers(const std::string& text) {
  std::vector<double> values;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      double v;
      // Takes the exponent along with the digits and moves p behind the number; otherwise the "-3"
      // of "2e-3" would be read as a second value.
      auto [next, error] = std::from_chars(p, end, v);
      values.push_back(v);
      p = next;
    } else {
      ++p;
    }
  }
  return values;
}

// Passes the nodes to the script on standard input and cuts the flat answer into one matrix of 16
// numbers per node, in node order.
std::vector<std::array<double, 16>> numpyWorlds(const std::vector<Node>& nodes) {
  // Must stay alive until the command has finished, because its destructor deletes the file that
  // the shell redirects from.
  fbxtest::ScratchFile input(oracleInput(nodes), "nodes.json");
  auto [out, status] = fbxtest::runCommand(std::string("/usr/bin/python3 ") + VRD_FBX_TRANSFORMS_SCRIPT + " < '" +
                                           input.path().string() + "'");
  // A fatal assertion cannot be used in a function that returns a value. The caller's check of the
  // matrix count stops the case instead.
  EXPECT_EQ(status, 0) << out;
  const std::vector<double> flat = parseNumbers(out);
  // 48 numbers make three matrices; number 17, counted from 0, lands in worlds[1][1].
  std::vector<std::array<double, 16>> worlds(flat.size() / 16);
  for (size_t i = 0; i < flat.size(); ++i)
    worlds[i / 16][i % 16] = flat[i];
  return worlds;
}

std::unique_ptr<fbxio::Scene> sceneOf(const std::string& text) {
  auto scene = std::make_unique<fbxio::Scene>();
  fbxio::readScene(fbxio::readAsciiDocument(text), *scene);
  return scene;
}

/// A rotated, translated parent with a non-uniform scale: inherit types
/// only differ under one.
Node skewingParent() {
  Node parent;
  parent.vectors = {{"T", {1, -2, 3}}, {"R", {30, -45, 60}}, {"S", {2, 0.5, 3}}};
  return parent;
}

// The child's parent is index 0, where the test puts skewingParent().
struct TransformCase {
  const char* what;
  Node child;
};

// Test that the global transforms of a parent and its child equal numpy's
// evaluation of the formula, one fixture per component and one with all.
TEST(FbxSceneSemantics, TransformsMatchTheFormula) {
  // Three different non-zero angles, so that a swapped axis, a lost sign or a wrong rotation order
  // changes the result.
  const Vec3 angles{20, -35, 50};
  // The leading 0 in each child is its parent index. Order and inherit are left at -1 here, so
  // these files carry neither property.
  std::vector<TransformCase> cases = {
      {"translation", {0, {{"T", {4, 5, -6}}}}},
      {"rotation offset and pivot", {0, {{"R", angles}, {"Roff", {1, 2, 3}}, {"Rp", {-1, 0.5, 2}}}}},
      {"pre- and post-rotation", {0, {{"R", angles}, {"Rpre", {10, 0, -90}}, {"Rpost", {-15, 25, 5}}}}},
      {"scaling offset and pivot", {0, {{"S", {2, 3, 4}}, {"Soff", {1, -1, 0.5}}, {"Sp", {0.25, 2, -3}}}}},
      {"geometric transform", {0, {{"T", {1, 1, 1}}, {"Gt", {0.5, -1, 2}}, {"Gr", {90, 0, 45}}, {"Gs", {1, 2, 0.5}}}}},
  };
  // With just one non-zero angle the six orders would give the same matrix; all three are set to
  // tell them apart.
  for (int order = 0; order < 6; ++order)
    cases.push_back({"rotation order", {0, {{"R", angles}}, order}});
  // The -1 leaves the rotation order out. The child's own scale is non-uniform as well, so what
  // the grandchild inherits depends on the type.
  for (int inherit = 0; inherit < 3; ++inherit)
    cases.push_back({"inherit type", {0, {{"R", angles}, {"S", {1.5, 2, 0.75}}, {"T", {1, 2, 3}}}, -1, inherit}});
  // Offsets, pivots and extra rotations interact: two factors multiplied in the wrong order can go
  // unnoticed while one of them is the identity. Here none is, and order 4 and inherit type 2 are
  // set on top.
  Node all{0,
           {{"T", {4, 5, -6}},
            {"R", angles},
            {"Roff", {1, 2, 3}},
            {"Rp", {-1, 0.5, 2}},
            {"Rpre", {10, 0, -90}},
            {"Rpost", {-15, 25, 5}},
            {"S", {2, 3, 4}},
            {"Soff", {1, -1, 0.5}},
            {"Sp", {0.25, 2, -3}},
            {"Gt", {0.5, -1, 2}},
            {"Gr", {90, 0, 45}},
            {"Gs", {1, 2, 0.5}}},
           4,
           2};
  cases.push_back({"all components", all});
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " order " + std::to_string(c.child.order) + " inherit " +
                 std::to_string(c.child.inherit));
    // A grandchild without components shows what the child passes on.
    const std::vector<Node> nodes = {skewingParent(), c.child, Node{1, {{"T", {1, 1, 1}}}}};
    // Both sides get the same node list, once as FBX text and once as JSON, so a difference comes
    // from the evaluation and not from the input.
    const auto scene = sceneOf(fixture(nodes));
    const auto worlds = numpyWorlds(nodes);
    // Fatal, because the loop below indexes worlds by node and would run past its end after a
    // failed script.
    ASSERT_EQ(worlds.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const fbxio::Matrix ours = scene->geometryToWorld(*scene->model(static_cast<fbxio::ObjectId>(i + 1)));
      // The matrices are compared element by element, so the script has to print them in the
      // layout of Matrix::m, where the translation sits in elements 12 to 14.
      for (size_t k = 0; k < 16; ++k)
        EXPECT_NEAR(ours.m[k], worlds[i][k], 1e-12) << "node " << i << " element " << k;
    }
  }
}

// Test that the geometric transform moves only the model's own geometry.
TEST(FbxSceneSemantics, GeometricTransformIsNotInherited) {
  // Geometry of model 1 at x = 1 is scaled to 2 and shifted by 5, which gives 7. The origin of
  // model 2 moves by its own translation to x = 1; had it inherited the geometric transform, it
  // would land at 1 * 2 + 5 = 7.
  const auto scene = sceneOf(fixture({Node{-1, {{"Gt", {5, 0, 0}}, {"Gs", {2, 2, 2}}}}, Node{0, {{"T", {1, 0, 0}}}}}));
  EXPECT_EQ(scene->geometryToWorld(*scene->model(1)).transformPoint({1, 0, 0}), (Vec3{7, 0, 0}));
  EXPECT_EQ(scene->geometryToWorld(*scene->model(2)).transformPoint({0, 0, 0}), (Vec3{1, 0, 0}));
}

// Model 1 has no properties of its own and model 2 sets just its translation. The template offers
// a translation and a rotation order but no scaling, which leaves scaling to the class default.
constexpr const char* TEMPLATE_FILE = R"(; FBX 7.4.0 project file
Definitions:  {
	ObjectType: "Model" {
		Count: 3
		PropertyTemplate: "FbxNode" {
			Properties70:  {
				P: "Lcl Translation", "Lcl Translation", "", "A",0,7,0
				P: "RotationOrder", "enum", "", "",5
			}
		}
	}
}
Objects:  {
	Model: 1, "Model::bare", "Null" {
	}
	Model: 2, "Model::explicit", "Null" {
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
		}
	}
}
Connections:  {
	C: "OO",1,0
	C: "OO",2,0
}
)";

// Test that a P record beats the template, a template beats the class
// default, and the class default stands in when neither has the value.
TEST(FbxSceneSemantics, TemplatesAndClassDefaults) {
  const auto scene = sceneOf(TEMPLATE_FILE);
  const fbxio::Model& bare = *scene->model(1);
  const fbxio::Model& explicitly = *scene->model(2);
  // The second argument is the fallback, returned when neither the model nor its template holds
  // the property.
  EXPECT_EQ(bare.properties.vector("Lcl Scaling", {1, 1, 1}), (Vec3{1, 1, 1}));
  // The transform code must use the same default: a missing scale read as zero would make this
  // element 0.
  EXPECT_EQ(scene->globalTransform(bare).m[0], 1.0) << "class default scaling (1, 1, 1)";
  EXPECT_EQ(bare.properties.vector("Lcl Translation", {0, 0, 0}), (Vec3{0, 7, 0})) << "template";
  // The fallback differs from the template's 5, so the test can tell which of the two was used.
  EXPECT_EQ(bare.properties.integer("RotationOrder", 0), 5);
  EXPECT_EQ(explicitly.properties.vector("Lcl Translation", {0, 0, 0}), (Vec3{1, 2, 3})) << "P beats template";
  EXPECT_EQ(scene->globalTransform(explicitly).translationPart(), (Vec3{1, 2, 3}));
  EXPECT_EQ(scene->globalTransform(bare).translationPart(), (Vec3{0, 7, 0}));
}

// Writes the six axis values in the order of names, then two models: b, at (0, 0, 1), is a child
// of a, at (1, 2, 3), so b's unconverted world position is (1, 2, 4).
std::string settingsFile(const int axes[6], double unitScale) {
  const char* names[6] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
  std::string text = "; FBX 7.4.0 project file\nGlobalSettings:  {\n\tProperties70:  {\n";
  for (int i = 0; i < 6; ++i)
    text += std::string("\t\tP: \"") + names[i] + "\", \"int\", \"Integer\", \"\"," + std::to_string(axes[i]) + "\n";
  text += "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\"," + number(unitScale) + "\n\t}\n}\n";
  text += "Objects:  {\n\tModel: 1, \"Model::a\", \"Null\" {\n\t\tProperties70:  {\n";
  text += "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n\t\t}\n\t}\n";
  text += "\tModel: 2, \"Model::b\", \"Null\" {\n\t\tProperties70:  {\n";
  text += "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,0,1\n\t\t}\n\t}\n}\n";
  return text + "Connections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n}\n";
}

// The determinant tells a rotation (1) from a mirroring (-1), which is what a left-handed file
// needs.
struct AxesCase {
  const char* what;
  int axes[6]; // up, sign, front, sign, coord, sign
  Vec3 zTo;    // where the file's +Z goes
  double determinant;
};

// Test the axis conversion over GlobalSettings' axis triples and signs:
// only the root's children change, and the factors of the units.
TEST(FbxSceneSemantics, AxesAndUnitsConvertTheRootsChildren) {
  // The file's up goes to +Y, its front to +Z and its coord axis to +X. In the second case up is
  // +Z and front is -Y, so +Z goes to +Y and +Y to -Z, a plain rotation. With front +Y, Y and Z
  // merely swap, and the determinant becomes -1.
  const AxesCase cases[] = {
      {"Y up, right-handed", {1, 1, 2, 1, 0, 1}, {0, 0, 1}, 1},
      {"Z up (front -Y)", {2, 1, 1, -1, 0, 1}, {0, 1, 0}, 1},
      {"Z up, front +Y: left-handed", {2, 1, 1, 1, 0, 1}, {0, 1, 0}, -1},
      {"Y up, front -Z: left-handed", {1, 1, 2, -1, 0, 1}, {0, 0, -1}, -1},
      {"X up", {0, 1, 2, 1, 1, -1}, {0, 0, 1}, 1},
  };
  for (const AxesCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The conversion is a separate call on the scene, so rootConversion() is read after it.
    const auto scene = sceneOf(settingsFile(c.axes, 1.0));
    scene->convertToYUpRightHanded();
    const fbxio::Matrix& m = scene->rootConversion();
    const Vec3 z = m.transformVector({0, 0, 1});
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(z[k], c.zTo[k], 1e-15);
    // Builds the signed unit vector of the file's up axis: axis 2 with sign 1 gives (0, 0, 1).
    const Vec3 up = m.transformVector({c.axes[0] == 0 ? 1.0 * c.axes[1] : 0, c.axes[0] == 1 ? 1.0 * c.axes[1] : 0,
                                       c.axes[0] == 2 ? 1.0 * c.axes[1] : 0});
    EXPECT_EQ(up, (Vec3{0, 1, 0})) << "the file's up becomes +Y";
    // Expansion along the first row. The exact comparison works because the entries are 0, 1 or
    // -1.
    const double det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                       m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                       m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    EXPECT_EQ(det, c.determinant);
    // The child of a converted model keeps its local transform.
    const fbxio::Matrix child =
        scene->globalTransform(*scene->model(1)).inverseAffine() * scene->globalTransform(*scene->model(2));
    // Multiplying by the inverse of the parent's world matrix cancels the root conversion and
    // leaves b's local translation (0, 0, 1), whose z is element 14.
    EXPECT_NEAR(child.m[14], 1.0, 1e-15);
    EXPECT_EQ(scene->axisSystem().upAxis, 1);
  }
  // UnitScaleFactor counts centimetres per file unit, hence the division by 100: a unit of 2.54 is
  // 0.0254 metres.
  for (const auto& [unit, factor] : std::vector<std::pair<double, double>>{{1, 0.01}, {100, 1}, {2.54, 0.0254}}) {
    const int yUp[6] = {1, 1, 2, 1, 0, 1};
    const auto scene = sceneOf(settingsFile(yUp, unit));
    // Has to be read first, since the conversion sets the factor to 100.
    EXPECT_EQ(scene->unitScaleFactor() / 100, factor) << "taken before the conversion";
    scene->convertToMetres();
    EXPECT_EQ(scene->unitScaleFactor(), 100);
    const Vec3 p = scene->globalTransform(*scene->model(2)).translationPart();
    // The z values 3 and 1 add up to 4 file units, so 2.54 gives 0.1016. Scaling the child's local
    // translation as well would apply the factor twice to its share.
    EXPECT_NEAR(p[2], 4 * factor, 1e-15);
    EXPECT_NEAR(p[0], factor, 1e-15);
  }
}

// A negative index closes a polygon and stores the bitwise complement of the point: -4 is point 3
// and -3 is point 2. The corners are therefore 0, 1, 2, 3 and 1, 4, 2. The text stops inside the
// open Geometry record, so that a case can add its layer element.
constexpr const char* LAYER_FILE_HEAD = R"(; FBX 7.4.0 project file
Objects:  {
	Geometry: 10, "Geometry::quadAndTriangle", "Mesh" {
		Vertices: *15 {
			a: 0,0,0,1,0,0,1,1,0,0,1,0,2,0,0
		}
		PolygonVertexIndex: *7 {
			a: 0,1,2,-4,1,4,-3
		}
)";

// The expected value is one component: z for normals, u for UVs, and the number itself for the
// other kinds.
struct ElementCase {
  const char* what;
  std::string element;
  /// The expected value per corner (7 corners: polygon 0 has 4, polygon 1
  /// has 3); nullopt for an unmapped corner.
  std::vector<std::optional<double>> perCorner;
};

// Writes one layer element. The counts must agree with the lists passed as text. An index array is
// written when indexCount is positive and is named after the data, so "UV" gets "UVIndex".
std::string element(const std::string& type, const std::string& mapping, const std::string& reference,
                    const std::string& dataName, const std::string& data, int dataCount, const std::string& index,
                    int indexCount) {
  std::string text = "\t\t" + type + ": 0 {\n\t\t\tName: \"set\"\n\t\t\tMappingInformationType: \"" + mapping +
                     "\"\n\t\t\tReferenceInformationType: \"" + reference + "\"\n";
  text += "\t\t\t" + dataName + ": *" + std::to_string(dataCount) + " {\n\t\t\t\ta: " + data + "\n\t\t\t}\n";
  if (indexCount > 0)
    text += "\t\t\t" + dataName + "Index: *" + std::to_string(indexCount) + " {\n\t\t\t\ta: " + index + "\n\t\t\t}\n";
  return text + "\t\t}\n";
}

// Test that every mapping and reference mode gives each corner its value,
// for normals, UVs, materials, holes and smoothing.
TEST(FbxSceneSemantics, LayerElementsInEveryMode) {
  using O = std::optional<double>;
  // By control point, the value follows the points 0, 1, 2, 3, 1, 4, 2. By polygon vertex, it
  // follows the index list: index 1 of the z values 5 and 6 gives 6, and -1 gives no value. The
  // material cases have no index array, because Materials itself holds the indices.
  const std::vector<ElementCase> cases = {
      {"normals by control point, direct",
       element("LayerElementNormal", "ByControlPoint", "Direct", "Normals", "0,0,0,0,0,1,0,0,2,0,0,3,0,0,4", 15, "", 0),
       {O(0), O(1), O(2), O(3), O(1), O(4), O(2)}},
      {"normals by polygon vertex, index to direct",
       element("LayerElementNormal", "ByPolygonVertex", "IndexToDirect", "Normals", "0,0,5,0,0,6", 6, "1,0,1,0,1,-1,0",
               7),
       {O(6), O(5), O(6), O(5), O(6), std::nullopt, O(5)}},
      {"UVs by polygon vertex, -1 unmapped",
       element("LayerElementUV", "ByPolygonVertex", "IndexToDirect", "UV", "0.5,0,0.25,0", 4, "0,1,-1,1,0,0,-1", 7),
       {O(0.5), O(0.25), std::nullopt, O(0.25), O(0.5), O(0.5), std::nullopt}},
      {"UVs by control point, direct",
       element("LayerElementUV", "ByVertice", "Direct", "UV", "0,0,1,0,2,0,3,0,4,0", 10, "", 0),
       {O(0), O(1), O(2), O(3), O(1), O(4), O(2)}},
      {"materials by polygon",
       element("LayerElementMaterial", "ByPolygon", "IndexToDirect", "Materials", "1,0", 2, "", 0),
       {O(1), O(1), O(1), O(1), O(0), O(0), O(0)}},
      {"materials all same",
       element("LayerElementMaterial", "AllSame", "IndexToDirect", "Materials", "1", 1, "", 0),
       {O(1), O(1), O(1), O(1), O(1), O(1), O(1)}},
      {"holes by polygon",
       element("LayerElementHole", "ByPolygon", "Direct", "Hole", "0,1", 2, "", 0),
       {O(0), O(0), O(0), O(0), O(1), O(1), O(1)}},
      {"smoothing by polygon",
       element("LayerElementSmoothing", "ByPolygon", "Direct", "Smoothing", "3,4", 2, "", 0),
       {O(3), O(3), O(3), O(3), O(4), O(4), O(4)}},
      {"normals with an index out of range",
       element("LayerElementNormal", "ByPolygonVertex", "IndexToDirect", "Normals", "0,0,5", 3, "0,0,0,9,0,0,0", 7),
       {O(5), O(5), O(5), std::nullopt, O(5), O(5), O(5)}},
  };
  for (const ElementCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The added braces close the Geometry and then the Objects record. No connections are needed,
    // as the mesh is looked up by its id.
    const auto scene = sceneOf(std::string(LAYER_FILE_HEAD) + c.element + "\t}\n}\n");
    const fbxio::Mesh& mesh = *scene->mesh(10);
    ASSERT_EQ(mesh.polygonCount(), 2u);
    // Runs on across both polygons, because perCorner is one flat list. The starts are 0, 4 and 7,
    // so the last entry bounds the last polygon.
    size_t corner = 0;
    for (size_t p = 0; p < mesh.polygonCount(); ++p)
      for (size_t k = mesh.polygonStarts[p]; k < mesh.polygonStarts[p + 1]; ++k, ++corner) {
        const int32_t point = mesh.polygonVertices[k];
        std::optional<double> got;
        // A case holds a single layer element, so the first list that is not empty is the one
        // under test.
        if (!mesh.normals.empty()) {
          if (auto n = mesh.normals[0].at(p, k, point))
            got = (*n)[2];
        } else if (!mesh.uvSets.empty()) {
          if (auto uv = mesh.uvSets[0].at(p, k, point))
            got = (*uv)[0];
        } else {
          // These three kinds carry one number per entry and can share a branch.
          const auto& list = !mesh.materials.empty() ? mesh.materials
                             : !mesh.holes.empty()   ? mesh.holes
                                                     : mesh.smoothing;
          if (auto v = list[0].at(p, k, point))
            got = *v;
        }
        EXPECT_EQ(got, c.perCorner[corner]) << "corner " << corner;
      }
    // The hole data 0,1 marks the triangle; without a hole element the answer must be false.
    EXPECT_EQ(mesh.isHole(1), c.element.find("LayerElementHole") != std::string::npos);
    // Index 9 with a single normal is a damaged file and warns. Index -1 is a legal way to leave a
    // corner unmapped and must stay silent.
    const bool warned = !scene->warnings().empty();
    EXPECT_EQ(warned, std::string(c.what).find("out of range") != std::string::npos);
  }
}

// Read in order, 2 goes under 1 and 3 under 2. Then 1 under 3 would close the loop, so 1 is still
// without a parent when the root claims it. Last, 3 under 1 is refused because 3 already has
// parent 2.
constexpr const char* GRAPH_FILE = R"(; FBX 7.4.0 project file
Objects:  {
	Model: 1, "Model::a", "Null" {
	}
	Model: 2, "Model::b", "Null" {
	}
	Model: 3, "Model::c", "Null" {
	}
}
Connections:  {
	C: "OO",2,1
	C: "OO",3,2
	C: "OO",1,3
	C: "OO",1,0
	C: "OO",3,1
}
)";

// Test that a cycle and a second parent are refused with warnings and the
// first tree stays.
TEST(FbxSceneSemantics, CyclesAndSecondParentsAreRefused) {
  const auto scene = sceneOf(GRAPH_FILE);
  EXPECT_EQ(scene->model(1)->parent, &scene->root());
  EXPECT_EQ(scene->model(2)->parent, scene->model(1));
  EXPECT_EQ(scene->model(3)->parent, scene->model(2));
  // A refused connection must leave the child list alone too, or model 3 would appear below both 1
  // and 2.
  EXPECT_EQ(scene->model(1)->children.size(), 1u);
  // Fatal, because the next lines index the warnings, which come in the order of the connections.
  ASSERT_EQ(scene->warnings().size(), 2u);
  EXPECT_NE(scene->warnings()[0].find("would close a cycle"), std::string::npos);
  EXPECT_NE(scene->warnings()[1].find("second parent"), std::string::npos);
  (void)scene->globalTransform(*scene->model(3));
}

} // namespace
