//===- tests/codecs/usd/XformCacheTest.cpp - World transforms of composed prims ===//
#include "TempDir.h"

#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/UsdaWriter.h"
#include "codecs/usd/usdio/XformCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using usdtest::TempDir;

// Puts the header before `body`, writes it to x.usda and opens that file. The stream is a
// temporary that dies at the end of its statement, so the text is flushed and closed before
// Stage::open reads it. Calls with the same `dir` overwrite the same file.
std::unique_ptr<usdio::Stage> openText(const TempDir& dir, const std::string& body) {
  const std::string file = dir.file("x.usda");
  std::ofstream(file, std::ios::binary) << "#usda 1.0\n" << body;
  return usdio::Stage::open(file);
}

// Compares all sixteen entries in storage order. The ASSERT leaves only this helper, so a list of
// the wrong length fails without being read past its end, while the calling test carries on. A
// tolerance of 0 demands equal values.
void expectNear(const std::vector<double>& expected, const usdio::Matrix4d& actual, double tolerance) {
  ASSERT_EQ(16u, expected.size());
  for (size_t i = 0; i < 16; ++i)
    EXPECT_NEAR(expected[i], actual.m[i], tolerance) << "entry " << i;
}

} // namespace

// Test op stacks against matrices written by hand, with row vectors (the translation in the last row): rotate then
// translate against translate then rotate, the six rotation orders at 90 degrees about every axis (rows are the
// images of the axes), orient, transform, an inverted op, a pivot pair and a mirroring scale.
TEST(XformCache, OpStacksGiveTheirMatrices) {
  // One prim body and its expected matrix. The op listed last in xformOpOrder acts on a point
  // first: with rotateZ before translate, the origin moves to (1, 0, 0) and is then turned to (0,
  // 1, 0), the last row of the first case.
  struct Case {
    const char* name;
    const char* ops;
    // Row by row, translation in entries 12 to 14. In the pivot case the origin goes to (-1, 0,
    // 0), turns to (0, -1, 0) and shifts back to (1, -1, 0). The orient case gives a quaternion of
    // length √2 and still expects a plain 90 degree turn, so it has to be normalised.
    std::vector<double> matrix;
  } cases[] = {
      {"rotate then translate",
       "double xformOp:rotateZ = 90\n double3 xformOp:translate = (1, 0, 0)\n"
       " uniform token[] xformOpOrder = [\"xformOp:rotateZ\", \"xformOp:translate\"]\n",
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}},
      {"translate then rotate",
       "double xformOp:rotateZ = 90\n double3 xformOp:translate = (1, 0, 0)\n"
       " uniform token[] xformOpOrder = [\"xformOp:translate\", \"xformOp:rotateZ\"]\n",
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
      {"rotateXYZ",
       "double3 xformOp:rotateXYZ = (90, 90, 90)\n uniform token[] xformOpOrder = [\"xformOp:rotateXYZ\"]\n",
       {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"rotateXZY",
       "double3 xformOp:rotateXZY = (90, 90, 90)\n uniform token[] xformOpOrder = [\"xformOp:rotateXZY\"]\n",
       {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      {"rotateYXZ",
       "double3 xformOp:rotateYXZ = (90, 90, 90)\n uniform token[] xformOpOrder = [\"xformOp:rotateYXZ\"]\n",
       {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
      {"rotateYZX",
       "double3 xformOp:rotateYZX = (90, 90, 90)\n uniform token[] xformOpOrder = [\"xformOp:rotateYZX\"]\n",
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rotateZXY",
       "double3 xformOp:rotateZXY = (90, 90, 90)\n uniform token[] xformOpOrder = [\"xformOp:rotateZXY\"]\n",
       {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
      {"rotateZYX",
       "double3 xformOp:rotateZYX = (90, 90, 90)\n uniform token[] xformOpOrder = [\"xformOp:rotateZYX\"]\n",
       {0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"orient",
       "quatd xformOp:orient = (1, 0, 0, 1)\n uniform token[] xformOpOrder = [\"xformOp:orient\"]\n",
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"transform",
       "matrix4d xformOp:transform = ((2, 0, 0, 0), (0, 3, 0, 0), (0, 0, 4, 0), (5, 6, 7, 1))\n"
       " uniform token[] xformOpOrder = [\"xformOp:transform\"]\n",
       {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}},
      {"invert",
       "double3 xformOp:scale = (2, 4, 8)\n uniform token[] xformOpOrder = [\"!invert!xformOp:scale\"]\n",
       {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, 0, 0, 0, 1}},
      {"pivot",
       "double3 xformOp:translate:pivot = (1, 0, 0)\n float xformOp:rotateZ = 90\n"
       " uniform token[] xformOpOrder = [\"xformOp:translate:pivot\", \"xformOp:rotateZ\", "
       "\"!invert!xformOp:translate:pivot\"]\n",
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, -1, 0, 1}},
      {"mirror",
       "float3 xformOp:scale = (1, 1, -1)\n uniform token[] xformOpOrder = [\"xformOp:scale\"]\n",
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case names its prim /P in the same file, so both the stage and the cache are made anew
    // in each round and no earlier result can answer for a later case.
    std::unique_ptr<usdio::Stage> stage = openText(dir, std::string("def Xform \"P\"\n{\n ") + c.ops + "}\n");
    usdio::XformCache cache(usdio::TimeCode::EarliestTime());
    // The tolerance is needed because the cosine of 90 degrees comes out in doubles as about 6e-17
    // and not as zero.
    expectNear(c.matrix, cache.getLocalToWorldTransform(stage->getPrim(usdio::Path::parse("/P"))), 1e-12);
    EXPECT_TRUE(cache.getWarnings().empty());
  }
}

// Test the hierarchy: world = local × the parent's world, a reset dropping the parent's, a scope in between adding
// nothing, and transforms read at the earliest time taking the first sample while the default ignores samples.
TEST(XformCache, HierarchyResetAndTime) {
  TempDir dir;
  // P moves by 10 along x. C turns below a scope without ops, R resets the stack, and T has
  // samples at 1 and 2 but no default value.
  std::unique_ptr<usdio::Stage> stage = openText(
      dir,
      "def Xform \"P\"\n{\n double3 xformOp:translate = (10, 0, 0)\n"
      " uniform token[] xformOpOrder = [\"xformOp:translate\"]\n"
      " def Scope \"S\"\n {\n  def Xform \"C\"\n  {\n   double xformOp:rotateZ = 90\n"
      "   uniform token[] xformOpOrder = [\"xformOp:rotateZ\"]\n  }\n }\n"
      " def Xform \"R\"\n {\n  double3 xformOp:translate = (1, 0, 0)\n"
      "  uniform token[] xformOpOrder = [\"!resetXformStack!\", \"xformOp:translate\"]\n }\n"
      " def Xform \"T\"\n {\n  double3 xformOp:translate.timeSamples = {\n   1: (1, 2, 3),\n   2: (4, 5, 6),\n  }\n"
      "  uniform token[] xformOpOrder = [\"xformOp:translate\"]\n }\n}\n");
  usdio::XformCache earliest(usdio::TimeCode::EarliestTime());
  auto prim = [&](const char* p) { return stage->getPrim(usdio::Path::parse(p)); };
  // The parent's translation applies after C's own rotation, so the 10 stays on x and is not
  // turned to y.
  expectNear({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, earliest.getLocalToWorldTransform(prim("/P/S/C")),
             1e-12);
  // With the reset x is 1; had P's translation been kept it would be 11. Small whole numbers add
  // exactly in doubles, hence the tolerance of 0.
  expectNear({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, earliest.getLocalToWorldTransform(prim("/P/R")), 0);
  // Starts as false so that the true checked below can only come from the call.
  bool reset = false;
  earliest.getLocalTransformation(prim("/P/R"), &reset);
  EXPECT_TRUE(reset);
  // The sample at 1 gives 10 + 1, 2, 3. Taking the sample at 2 would give 14, 5, 6.
  expectNear({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 11, 2, 3, 1}, earliest.getLocalToWorldTransform(prim("/P/T")), 0);
  // The time belongs to the cache, so reading at the default needs a second one. T's op then adds
  // nothing and only P's 10 remains.
  usdio::XformCache byDefault;
  expectNear({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, byDefault.getLocalToWorldTransform(prim("/P/T")), 0);
  EXPECT_FALSE(byDefault.getWarnings().empty()); // the op has no default value
}

// Test 200 random stacks of every op kind (fixed seed) against numpy within 1e-12.
TEST(XformCache, RandomStacksAgreeWithNumpy) {
  // The engine's sequence is fixed by the C++ standard, but the distributions' results are not, so
  // another standard library may draw other stacks. The test still holds, since the oracle gets
  // the very stacks that were drawn.
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> any(-3, 3), angle(-180, 180);
  const char* const kinds[] = {"translate", "scale",     "rotateX",   "rotateY",   "rotateZ", "rotateXYZ", "rotateXZY",
                               "rotateYXZ", "rotateYZX", "rotateZXY", "rotateZYX", "orient",  "transform"};
  constexpr int kStacks = 200;
  std::string layer = "#usda 1.0\n";
  std::string stacks;
  // One formatter writes the numbers for both the layer and the oracle's input, so both sides
  // start from the same digits.
  auto text = [](double v) { return usdio::formatDouble(v); };
  for (int s = 0; s < kStacks; ++s) {
    const int ops = 1 + static_cast<int>(random() % 5);
    std::string body, order, line;
    for (int o = 0; o < ops; ++o) {
      const std::string kind = kinds[random() % std::size(kinds)];
      // The op number as suffix keeps attribute names distinct when a stack draws the same kind
      // twice.
      const std::string name = "xformOp:" + kind + ":op" + std::to_string(o);
      std::vector<double> v;
      std::string type;
      // The length separates three-angle kinds such as rotateXYZ (9 characters) from single-axis
      // ones such as rotateX (7), which fall through to the last branch as one double.
      if (kind == "translate" || (kind.compare(0, 6, "rotate") == 0 && kind.size() == 9)) {
        type = "double3";
        for (int i = 0; i < 3; ++i)
          v.push_back(kind == "translate" ? any(random) : angle(random));
      } else if (kind == "scale") {
        type = "double3";
        // Magnitudes lie between 0.25 and 3.25 with either sign: mirroring occurs, but a zero
        // scale, which has no inverse, cannot.
        for (int i = 0; i < 3; ++i)
          v.push_back((random() % 2 ? 1 : -1) * (0.25 + std::fabs(any(random))));
      } else if (kind == "orient") {
        type = "quatd";
        for (int i = 0; i < 4; ++i)
          v.push_back(any(random));
      } else if (kind == "transform") {
        type = "matrix4d";
        // Entries 0, 5 and 10 are at least 2, while the others of the upper 3×3 stay within
        // ±0.375. Each diagonal entry thus outweighs the rest of its row (at most 0.75), which
        // keeps the matrix invertible for "!invert!".
        for (int i = 0; i < 16; ++i)
          v.push_back(i % 5 == 0 ? 2 + std::fabs(any(random)) : (i % 4 == 3 ? 0 : any(random) / 8));
        // Entry 15 also passes the i % 5 test and got a diagonal value; it must be 1 for the
        // matrix to be affine.
        v[15] = 1;
      } else {
        type = "double";
        v.push_back(angle(random));
      }
      std::string value;
      if (type == "matrix4d") {
        value = "(";
        for (int r = 0; r < 4; ++r) {
          value += r ? ", (" : "(";
          for (int c = 0; c < 4; ++c)
            value += (c ? ", " : "") + text(v[static_cast<size_t>(r * 4 + c)]);
          value += ")";
        }
        value += ")";
      } else if (v.size() == 1) {
        value = text(v[0]);
      } else {
        value = "(";
        for (size_t i = 0; i < v.size(); ++i)
          value += (i ? ", " : "") + text(v[i]);
        value += ")";
      }
      body += "    " + type + " " + name + " = " + value + "\n";
      // About a quarter of the ops are inverted. The prefix goes into the order entry only; the
      // attribute keeps its plain name and value.
      const bool invert = random() % 4 == 0;
      const std::string entry = (invert ? "!invert!" : "") + name;
      order += (order.empty() ? "\"" : ", \"") + entry + "\"";
      // The oracle's input has one line per stack, with ops split by semicolons and each entry
      // followed by its numbers.
      line += (line.empty() ? "" : ";") + entry;
      for (double x : v)
        line += " " + text(x);
    }
    layer += "def Xform \"S" + std::to_string(s) + "\"\n{\n" + body + "    uniform token[] xformOpOrder = [" + order +
             "]\n}\n";
    stacks += line + "\n";
  }
  TempDir dir;
  std::ofstream(dir.file("stacks.txt"), std::ios::binary) << stacks;
  std::ofstream(dir.file("stacks.usda"), std::ios::binary) << layer;
  const auto oracle = usdtest::runOracleScript(VRD_XFORM_ORACLE_SCRIPT, {dir.file("stacks.txt")});
  // Stops here if the script failed, showing its output, as there would be no matrices to compare.
  ASSERT_EQ(0, oracle.first) << oracle.second;
  std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("stacks.usda"));
  usdio::XformCache cache(usdio::TimeCode::EarliestTime());
  std::istringstream lines(oracle.second);
  for (int s = 0; s < kStacks; ++s) {
    SCOPED_TRACE(s);
    // The oracle prints sixteen numbers per stack in input order, so stack s belongs to prim
    // /S<s>. If output runs short the entries stay zero, and the stack fails because an affine
    // matrix has 1 in entry 15.
    std::vector<double> expected(16);
    for (double& x : expected)
      lines >> x;
    expectNear(expected, cache.getLocalToWorldTransform(stage->getPrim(usdio::Path::parse("/S" + std::to_string(s)))),
               1e-12);
  }
  EXPECT_TRUE(cache.getWarnings().empty());
}
