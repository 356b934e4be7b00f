//===- tests/examples/ExampleHostTest.cpp - The vrd-example program -------===//
//
// Runs the built program in temporary folders, as a user would, and checks
// its exit code, its lines and what it writes.
//
//===----------------------------------------------------------------------===//
#include "support/BuildTree.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The exit code stays at -1 unless the run ended normally, a value no real exit code can take, so
// a crash never passes for an expected failure code.
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Changes into the folder before starting the program, so relative arguments such as "lots.wkt"
// and the default output folder resolve there. Each argument is quoted on its own, which lets
// spaces and even an empty value reach the program as one argument.
ProgramRun runExample(const fs::path& folder, const std::vector<std::string>& arguments) {
  std::string command =
      "cd " + vrdtest::shellQuote(folder.string()) + " && " + vrdtest::shellQuote(VRD_EXAMPLE_PROGRAM);
  for (const std::string& argument : arguments)
    command += " " + vrdtest::shellQuote(argument);
  // The redirections belong to the program alone, and their relative names land in the folder
  // because the cd has already happened. With /dev/null as input, a read from standard input ends
  // at once instead of blocking the test.
  command += " >stdout.txt 2>stderr.txt </dev/null";
  const int status = std::system(command.c_str());
  ProgramRun run;
  // std::system returns a wait status rather than an exit code, so the code has to be extracted,
  // and only after a normal exit.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = vrdtest::readFile(folder / "stdout.txt");
  run.err = vrdtest::readFile(folder / "stderr.txt");
  // Both captures are deleted so that the folder holds just what the test and the program wrote,
  // and so that several runs can share one folder.
  fs::remove(folder / "stdout.txt");
  fs::remove(folder / "stderr.txt");
  return run;
}

// Creates the parent folders first, because opening an output stream does not. Binary mode keeps
// the bytes as given, which matters for PNG data, and the temporary stream is flushed and closed
// at the end of its statement, before anything reads the file.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A package (7z, or ZIP for a ".zip" name) of \p files (name → contents) with a resolve map naming each.
fs::path makePackage(const fs::path& folder, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  // The stage folder carries the package name, for example "walls.qbx.stage", so packages built in
  // the same folder do not mix their members.
  const fs::path stage = folder / (name + ".stage");
  std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resolvemap>\n";
  std::string members = ".resolvemap.xml";
  for (const auto& [member, bytes] : files) {
    writeText(stage / member, bytes);
    // Key and value are the same text, so member "bin/A.srb" is found under the key "bin/A.srb".
    // The name goes into the XML as it stands, so it must hold no markup characters.
    map += "  <entry key=\"" + member + "\" value=\"" + member + "\"/>\n";
    members += " " + vrdtest::shellQuote(member);
  }
  writeText(stage / ".resolvemap.xml", map + "</resolvemap>\n");
  const fs::path package = folder / name;
  // The archiver runs inside the stage folder to store members under relative names that match the
  // map. The format depends on the extension alone: "norule.zip" becomes a ZIP, "walls.qbx" a 7z
  // archive.
  const std::string command = "cd " + vrdtest::shellQuote(stage.string()) + " && " +
                              vrdtest::shellQuote(VRD_CMAKE_COMMAND) + " -E tar cf " +
                              vrdtest::shellQuote(package.string()) +
                              " --format=" + (package.extension() == ".zip" ? "zip " : "7zip ") + members;
  // EXPECT is used because ASSERT needs a function returning void. On failure the test is marked
  // failed but still continues with the returned path.
  EXPECT_EQ(0, std::system(command.c_str()));
  return package;
}

std::string exampleRule() {
  return vrdtest::readFile(VRD_EXAMPLE_DATA_DIR "/Example.srb");
}

// Test --help: the options and the built-in footprint, exit 0.
TEST(ExampleHost, HelpShowsOptionsAndFootprint) {
  vrdtest::TempFolder folder("vrd-example-");
  const ProgramRun run = runExample(folder.path(), {"--help"});
  EXPECT_EQ(0, run.exitCode);
  for (const char* option : {"--package", "--rule", "--start-rule", "--footprints", "--output", "--plugins",
                             "--encoder", "--encoder-option", "--texture", "--threads", "--batch-size", "--list-encoders",
                             "--help"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  // The outer ring runs counter-clockwise and the courtyard clockwise, each repeating its first
  // point at the end: a 40 by 30 lot with a 20 by 10 hole.
  EXPECT_NE(run.out.find("built-in footprint: POLYGON ((0 0, 40 0, 40 30, 0 30, 0 0), (10 10, 10 20, 30 20, 30 10, "
                         "10 10))"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

// Test that --list-encoders starts the runtime with the plug-ins found from the
// program's own location, whatever the working directory.
TEST(ExampleHost, ListsEncodersFromItsOwnLocation) {
  vrdtest::TempFolder folder("vrd-example-");
  const ProgramRun run = runExample(folder.path(), {"--list-encoders"});
  EXPECT_EQ(0, run.exitCode) << run.err;
  // The line break in the searched text makes the ID end its line, so a longer ID with the same
  // beginning does not match.
  EXPECT_NE(run.out.find("com.ostrell.vrd.core.SRLPrintEncoder\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("com.ostrell.vrd.core.SRLReportEncoder\n"), std::string::npos) << run.out;
}

// Test every failure the program reports before generating: one line
// "vrd-example: <what>: <reason>" on standard error (usage after it for bad
// arguments), exit 2 for bad arguments and 1 for the rest.
TEST(ExampleHost, FailuresNameTheirCause) {
  vrdtest::TempFolder temp("vrd-example-");
  const fs::path dir = temp.path();
  const fs::path noRule = makePackage(dir, "norule.zip", {{"assets/readme.txt", "no rules here"}});
  // Both keys hold the same valid rule file, so the refusal can only come from there being two of
  // them.
  const fs::path twoRules =
      makePackage(dir, "tworules.qbx", {{"bin/A.srb", exampleRule()}, {"bin/B.srb", exampleRule()}});
  writeText(dir / "bad.wkt", "POLYGON ((0 0, 1 0, 1 1, 0 0))\nPOLYGON ((0 0, 1 0))\n");
  // A plain file stands where a folder would be needed, so the output folder "afile/out" cannot be
  // created.
  writeText(dir / "afile", "");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string firstLine; ///< standard error's first line starts with this
    // An empty text demands nothing more, because find returns 0 for it.
    std::string alsoInError;
  };
  // Appending an empty name leaves a trailing separator, so p + "missing.qbx" is a full path that
  // can also be expected verbatim in the message.
  const std::string p = (dir / "").string();
  // The exit code separates malformed arguments from well-formed ones that fail later.
  // "memoryBudget=8" lacks the encoder ID and gives 2, while "x.Y:k=v" has the right form and
  // gives 1 because no such encoder is run.
  const Case cases[] = {
      {{"--bogus"}, 2, "vrd-example: --bogus: unknown option", "usage: vrd-example"},
      {{"--package"}, 2, "vrd-example: --package: needs a value", "usage: vrd-example"},
      {{"--threads", "-1"}, 2, "vrd-example: --threads: '-1' is not a number from 0 to 1024", "usage:"},
      {{"--threads", "2x"}, 2, "vrd-example: --threads: '2x' is not a number", "usage:"},
      {{"--package", p + "missing.qbx"}, 1, "vrd-example: " + p + "missing.qbx: cannot read the package", ""},
      {{"--package", noRule.string()}, 1, "vrd-example: package: holds no rule file", ""},
      {{"--package", twoRules.string()}, 1, "vrd-example: package: holds several rule files", "bin/A.srb, bin/B.srb"},
      {{"--package", twoRules.string(), "--rule", "bin/C.srb"},
       1,
       "vrd-example: --rule: the package has no key",
       "bin/C.srb"},
      {{"--footprints", p + "missing.wkt"}, 1, "vrd-example: " + p + "missing.wkt: cannot read the footprint file", ""},
      {{"--footprints", p + "bad.wkt"}, 1, "vrd-example: " + p + "bad.wkt:2: a ring needs at least three points", ""},
      {{"--encoder", "nope"},
       1,
       "vrd-example: --encoder nope: unknown encoder; known: ",
       "com.ostrell.vrd.core.SRLPrintEncoder;"},
      {{"--output", p + "afile/out"}, 1, "vrd-example: " + p + "afile/out: ", ""},
      {{"--batch-size", "0"}, 2, "vrd-example: --batch-size: '0' is not a number from 1 to 10000000", "usage:"},
      {{"--encoder-option", "memoryBudget=8"}, 2, "vrd-example: --encoder-option: 'memoryBudget=8' is not ID:KEY=VALUE",
       "usage:"},
      {{"--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:=8"}, 2, "vrd-example: --encoder-option: ", "usage:"},
      {{"--encoder-option", "x.Y:k=v"}, 1, "vrd-example: --encoder-option x.Y:k=v: encoder 'x.Y' is not run", ""},
      {{"--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:nope=1"},
       1,
       "vrd-example: --encoder-option com.ostrell.vrd.codecs.OBJEncoder:nope=1: unknown option; known: ",
       "memoryBudget"},
      {{"--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:memoryBudget=lots"},
       1,
       "vrd-example: --encoder-option com.ostrell.vrd.codecs.OBJEncoder:memoryBudget=lots: 'lots' is not a 32-bit "
       "integer",
       ""},
      {{"--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:mergeVertices=yes"},
       1,
       "vrd-example: --encoder-option com.ostrell.vrd.codecs.OBJEncoder:mergeVertices=yes: 'yes' is not true or false",
       ""},
      {{"--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:globalOffset=1"},
       1,
       "vrd-example: --encoder-option com.ostrell.vrd.codecs.OBJEncoder:globalOffset=1: options that hold lists",
       ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments)
      shown += a + " ";
    const ProgramRun run = runExample(dir, c.arguments);
    EXPECT_EQ(c.exitCode, run.exitCode) << shown << "\n" << run.err;
    // rfind with position 0 tries a match at the very start only, which makes this a "starts with"
    // test. The expected text may therefore stop before the end of the line.
    EXPECT_EQ(0u, run.err.rfind(c.firstLine, 0)) << shown << "\n" << run.err;
    EXPECT_NE(run.err.find(c.alsoInError), std::string::npos) << shown << "\n" << run.err;
    const size_t lines = static_cast<size_t>(std::count(run.err.begin(), run.err.end(), '\n'));
    // Counting line breaks also checks that the single line is terminated. Bad arguments are left
    // out because the usage text adds further lines.
    if (c.exitCode == 1) {
      EXPECT_EQ(1u, lines) << shown << "\n" << run.err;
    }
  }
  // Most cases give no --output and would have used this default folder, so its absence shows that
  // a failed start leaves nothing behind.
  EXPECT_FALSE(fs::exists(dir / "vrd-example-output"));
}

// Test the first run of a new user: the shipped package over the built-in
// footprint into ./vrd-example-output, the rule's print and report lines
// beside the model (read by the next test).
TEST(ExampleHost, DefaultRunWritesTheRuleOutputs) {
  vrdtest::TempFolder folder("vrd-example-");
  const ProgramRun run = runExample(folder.path(), {});
  // This check comes before the one that ends the test on a bad exit code, so the chosen rule file
  // and start rule are still verified when generation fails.
  EXPECT_NE(run.out.find("rule file:  bin/Example.srb\nstart rule: Default$Lot\n"), std::string::npos) << run.out;
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_NE(run.out.find("status:     Ok."), std::string::npos) << run.out;
  const fs::path output = folder.path() / "vrd-example-output";
  // The path is resolved because the temporary folder may be reached through a symbolic link, and
  // the printed line is expected to hold the resolved form.
  EXPECT_NE(run.out.find("output:     " + fs::canonical(output).string()), std::string::npos) << run.out;
  std::string printed;
  std::string reported;
  std::string others;
  std::set<std::string> models;
  // Directory order is unspecified, so files are sorted by extension and content instead of
  // position. Text that fits neither kind is gathered in others and fails the test.
  for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".obj" || extension == ".mtl" || extension == ".png") {
      models.insert(entry.path().filename().string());
      continue;
    }
    const std::string text = vrdtest::readFile(entry.path());
    // The print text must be recognised first: its sentence also contains the word "height", so
    // with the tests swapped it would be taken for the report.
    if (text.find("Lot: planning a building of height 12") != std::string::npos)
      printed = text;
    else if (text.find("height") != std::string::npos)
      reported = text;
    else
      others += text;
  }
  EXPECT_TRUE(others.empty()) << others;
  // Comparing whole sets refuses extra model files as well as missing ones.
  EXPECT_EQ((std::set<std::string>{"base_name_0.obj", "base_name.mtl", "example.png"}), models);
  EXPECT_NE(printed.find("Building: reporting its height"), std::string::npos) << printed;
  EXPECT_NE(reported.find("12"), std::string::npos) << reported;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

// "%f" of the float nearest \p v, as `assimp info` prints coordinates.
std::string assimpNumber(double v) {
  // The largest float needs 39 digits before the point, so with sign, point, six decimals and the
  // terminator 48 characters are enough.
  char text[64];
  // Narrowing to float first changes the digits: 40.001 prints as "40.000999", whereas the double
  // would print as "40.001000".
  std::snprintf(text, sizeof(text), "%f", static_cast<double>(static_cast<float>(v)));
  return text;
}

// Test the textured model of the default encoders over a plain rectangle and
// one with a courtyard on a 1 mm grid: the files printed with their sizes;
// libassimp sees the faces (the courtyard triangulated), the corners, the
// library's material and the footprints mapped to (x, 0, -y) exactly; the
// texture is a sound PNG with the package texture's pixels; `assimp info`
// agrees after its own triangulation.
TEST(ExampleHost, DefaultEncodersWriteATexturedModel) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PROGRAM("/usr/bin/assimp", "Debian package assimp-utils");
  VRD_REQUIRE_PROGRAM("/usr/bin/pngcheck", "Debian package pngcheck");
  vrdtest::TempFolder folder("vrd-example-");
  writeText(folder.path() / "lots.wkt", "POLYGON ((0 0, 12.345 0, 12.345 6.789, 0 6.789, 0 0))\n"
                                        "POLYGON ((20 -5.5, 40.001 -5.5, 40.001 30, 20 30, 20 -5.5), "
                                        "(25 10, 25 20, 35.125 20, 35.125 10, 25 10))\n");
  const ProgramRun run = runExample(folder.path(), {"--footprints", "lots.wkt", "--output", "out"});
  ASSERT_EQ(0, run.exitCode) << run.err << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const fs::path out = folder.path() / "out";
  for (const char* file : {"base_name_0.obj", "base_name.mtl", "example.png"}) {
    ASSERT_TRUE(fs::is_regular_file(out / file)) << file << "\n" << run.out;
    // The size is read from the disk, so the program's listing must agree with the finished file.
    EXPECT_NE(run.out.find("  " + std::string(file) + " (" + std::to_string(fs::file_size(out / file)) + " bytes)\n"),
              std::string::npos)
        << file << "\n"
        << run.out;
  }

  // The importer owns the scene, so it must outlive every use of the pointer. The flag passed only
  // validates the data and does not triangulate, which leaves the faces as the file has them.
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile((out / "base_name_0.obj").string(), aiProcess_ValidateDataStructure);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  size_t faces = 0;
  size_t corners = 0;
  // Entries 0 to 2 hold the minimum and 3 to 5 the maximum of x, y and z. They start inverted so
  // that the first vertex replaces all six.
  std::array<float, 6> box = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    faces += mesh->mNumFaces;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      corners += mesh->mFaces[f].mNumIndices;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
      for (unsigned c = 0; c < 3; ++c) {
        box[c] = std::min(box[c], mesh->mVertices[v][c]);
        box[c + 3] = std::max(box[c + 3], mesh->mVertices[v][c]);
      }
  }
  // The plain lot is one face with 4 corners. The lot with a courtyard has 8 points and one hole,
  // which gives 8 + 2 - 2 = 8 triangles with 24 corners. Together that makes 9 faces and 28
  // corners.
  EXPECT_EQ(9u, faces);
  EXPECT_EQ(28u, corners);
  // Footprint y runs from -5.5 to 30 and is negated into z, so z runs from -30 to 5.5. The second
  // lot sets every bound except the x minimum of 0, which comes from the first.
  const std::array<double, 6> expectedBox = {0, 0, -30, 40.001, 0, 5.5};
  // Narrowing the expected values to float, as the mesh coordinates are, allows an exact
  // comparison even for 40.001, which no float represents exactly.
  for (size_t c = 0; c < 6; ++c)
    EXPECT_EQ(static_cast<float>(expectedBox[c]), box[c]) << c;
  std::set<std::string> materials;
  std::string diffuseMap;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiString name;
    scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
    materials.insert(name.C_Str());
    aiString map;
    // A material without a diffuse texture leaves diffuseMap alone, so the name found does not
    // depend on the order of the materials.
    if (scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &map) == AI_SUCCESS)
      diffuseMap = map.C_Str();
  }
  const std::string mtl = vrdtest::readFile(out / "base_name.mtl");
  const size_t newmtl = mtl.find("newmtl ");
  ASSERT_NE(std::string::npos, newmtl) << mtl;
  // The 7 skips "newmtl " with its space. Stopping at either line-end character keeps a carriage
  // return out of the name: for "newmtl abc\r\n" at position 0 the length is 10 - 0 - 7 = 3.
  const std::string materialName = mtl.substr(newmtl + 7, mtl.find_first_of("\r\n", newmtl) - newmtl - 7);
  EXPECT_EQ((std::set<std::string>{materialName, "DefaultMaterial"}), materials);
  EXPECT_EQ("example.png", diffuseMap);
  EXPECT_NE(mtl.find("map_Kd example.png"), std::string::npos) << mtl;

  EXPECT_NE(vrdtest::runProgram("/usr/bin/pngcheck", {(out / diffuseMap).string()}).find("OK"), std::string::npos);
  // The script prints mode, size and decoded pixels, so the two files may differ in compression or
  // metadata and still compare equal. The path arrives as a line on standard input.
  const std::string pixels = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1] if len(sys.argv) > 1 "
                             "else sys.stdin.readline().strip())\nprint(im.mode, im.size, im.tobytes().hex())\n";
  EXPECT_EQ(vrdtest::runPython(pixels, VRD_EXAMPLE_DATA_DIR "/example.png\n"),
            vrdtest::runPython(pixels, (out / diffuseMap).string() + "\n"));

  const std::string info = vrdtest::runProgram("/usr/bin/assimp", {"info", (out / "base_name_0.obj").string()});
  // The program splits the plain rectangle into 2 triangles, which with the 8 of the courtyard lot
  // gives 10 faces instead of the 9 counted above.
  EXPECT_NE(info.find("Faces:              10\n"), std::string::npos) << info;
  const std::string minimum = "Minimum point      (" + assimpNumber(0) + " " + assimpNumber(0) + " " +
                              assimpNumber(-30) + ")";
  const std::string maximum = "Maximum point      (" + assimpNumber(40.001) + " " + assimpNumber(0) + " " +
                              assimpNumber(5.5) + ")";
  EXPECT_NE(info.find(minimum), std::string::npos) << minimum << "\n" << info;
  EXPECT_NE(info.find(maximum), std::string::npos) << maximum << "\n" << info;
}

// Test --texture: another package key, none, and a key the package lacks.
TEST(ExampleHost, TextureOptionPicksThePackageTexture) {
  vrdtest::TempFolder temp("vrd-example-");
  const fs::path dir = temp.path();
  const std::string png = vrdtest::readFile(VRD_EXAMPLE_DATA_DIR "/example.png");
  // This package has no "example.png", so the run depends on the key given with --texture. The
  // output file takes the last part of that key, "brick.png".
  const fs::path package =
      makePackage(dir, "walls.qbx", {{"bin/Example.srb", exampleRule()}, {"assets/brick.png", png}});
  const ProgramRun other = runExample(dir, {"--package", package.string(), "--texture", "assets/brick.png",
                                            "--output", "other"});
  ASSERT_EQ(0, other.exitCode) << other.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "other" / "brick.png"));
  EXPECT_NE(vrdtest::readFile(dir / "other" / "base_name.mtl").find("map_Kd brick.png"), std::string::npos);

  // An empty value is a valid argument that turns texturing off, unlike an option whose value is
  // absent. The model must then lose its texture coordinates as well as the image and the map
  // line.
  const ProgramRun none = runExample(dir, {"--texture", "", "--output", "none"});
  ASSERT_EQ(0, none.exitCode) << none.err;
  EXPECT_FALSE(fs::exists(dir / "none" / "example.png"));
  const std::string obj = vrdtest::readFile(dir / "none" / "base_name_0.obj");
  EXPECT_EQ(std::string::npos, obj.find("\nvt ")) << obj;
  EXPECT_EQ(std::string::npos, vrdtest::readFile(dir / "none" / "base_name.mtl").find("map_Kd")) << obj;

  const ProgramRun missing = runExample(dir, {"--texture", "assets/none.png", "--output", "missing"});
  EXPECT_EQ(1, missing.exitCode);
  // The whole error text is compared, so nothing may follow the one line.
  EXPECT_EQ("vrd-example: --texture: the package has no key 'assets/none.png'\n", missing.err);
}

// Test that footprints from a WKT file reach the encoders as initial shapes
// with the vertices, faces and holes that shapely counts in the same text
// (closing points dropped, a hole a face of its own).
TEST(ExampleHost, FootprintsBecomeShapesAsShapelyCounts) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  vrdtest::TempFolder folder("vrd-example-");
  // The text mixes accepted spellings: a blank line, a lower-case keyword and no space before the
  // bracket. The expected lines are "0 5 1 0" and "1 11 1 2", since the second lot has 4 + 4 + 3
  // points and two holes.
  const std::string footprints = "POLYGON ((0 0, 10 0, 10 5, 4 8, 0 5, 0 0))\n"
                                 "\n"
                                 "polygon((0 0, 30 0, 30 20, 0 20, 0 0), (5 5, 5 10, 10 10, 10 5, 5 5), "
                                 "(20 5, 20 15, 25 10, 20 5))\n";
  writeText(folder.path() / "lots.wkt", footprints);
  // The --plugins option is repeated so that the folder of the test encoder joins the regular one.
  const ProgramRun run = runExample(folder.path(), {"--footprints", "lots.wkt", "--plugins", vrdtest::pluginFolder(),
                                                    "--plugins", VRD_SHAPE_COUNTS_PLUGIN_DIR, "--encoder",
                                                    "com.ostrell.vrd.test.ShapeCountsEncoder", "--output", "out"});
  ASSERT_EQ(0, run.exitCode) << run.err;

  // Shapely keeps the closing point in each ring, hence the subtraction of 1. Blank lines are
  // skipped before the index is raised, so they use up no shape number.
  const std::string expected = vrdtest::runPython(R"(
import sys
from shapely import wkt
index = 0
for line in sys.stdin:
    if not line.strip():
        continue
    polygon = wkt.loads(line)
    rings = [polygon.exterior] + list(polygon.interiors)
    print(index, sum(len(r.coords) - 1 for r in rings), 1, len(polygon.interiors))
    index += 1
)",
                                                  footprints);
  std::string counts = vrdtest::readFile(folder.path() / "out" / "counts.txt");
  counts.erase(std::remove(counts.begin(), counts.end(), '\r'), counts.end()); // text outputs end lines with CR LF
  EXPECT_EQ(expected, counts);
}

// Random rotated lots, every third with a courtyard, as WKT lines.
std::string randomLots(size_t count) {
  // The fixed seed yields the same lots on every run, which keeps a failure repeatable.
  std::mt19937 random(1229);
  auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::string lines;
  for (size_t i = 0; i < count; ++i) {
    // The initialisers of one declaration run from left to right, so the order of the random draws
    // is fixed. Reordering them would produce different lots.
    const double w = uniform(10, 40), d = uniform(10, 40), a = uniform(0, 3.14159);
    const double cx = uniform(-500, 500), cy = uniform(-500, 500);
    // Takes corners in the lot's own coordinates, closes the ring, then turns each point by a and
    // moves it to (cx, cy). The list is passed by value because the closing point is added to it.
    auto ring = [&](std::vector<std::array<double, 2>> points) {
      points.push_back(points.front());
      std::string text = "(";
      for (const auto& [x, y] : points) {
        // No corner lies more than about 57 from the lot's origin, so coordinates stay within 557
        // and a point with its separator takes about 20 characters. The separator is left out
        // while the text is still just "(".
        char point[64];
        std::snprintf(point, sizeof(point), "%s%.3f %.3f", text.size() > 1 ? ", " : "",
                      cx + std::cos(a) * x - std::sin(a) * y, cy + std::sin(a) * x + std::cos(a) * y);
        text += point;
      }
      return text + ")";
    };
    lines += "POLYGON (" + ring({{0, 0}, {w, 0}, {w, d}, {0, d}});
    // The courtyard covers the middle third in both directions and runs clockwise, against the
    // outer ring. For 23 lots the indices 0, 3, up to 21 qualify, which makes 8 courtyards.
    if (i % 3 == 0)
      lines += ", " + ring({{w / 3, d / 3}, {w / 3, 2 * d / 3}, {2 * w / 3, 2 * d / 3}, {2 * w / 3, d / 3}});
    lines += ")\n";
  }
  return lines;
}

// The lines of \p text starting with \p prefix, sorted.
std::vector<std::string> sortedLines(const std::string& text, const std::string& prefix) {
  // Sorting makes the result independent of the order of writing. The prefix should end in a
  // space: "v " leaves out lines that start with "vt " or "vn ".
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0)
      lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Test that lots generated in batches write what one call over every lot writes: the print and report files of the
// batch folders, joined in batch order, equal the one call's byte for byte (initial-shape indices counted across
// batches), and the models hold the same vertices and as many faces; more worker threads change nothing.
TEST(ExampleHost, BatchesHoldWhatOneCallWrites) {
  vrdtest::TempFolder folder("vrd-example-");
  writeText(folder.path() / "lots.wkt", randomLots(23));
  const ProgramRun whole = runExample(folder.path(), {"--footprints", "lots.wkt", "--output", "whole"});
  ASSERT_EQ(0, whole.exitCode) << whole.err;
  // Without --batch-size all 23 lots fit in one call, whose files go straight into the output
  // folder.
  EXPECT_FALSE(fs::exists(folder.path() / "whole" / "batch-1"));
  // Batches of 5 split 23 lots into four full ones and a last one of 3, so folders batch-1 to
  // batch-5 must exist and batch-6 must not.
  const ProgramRun batched = runExample(
      folder.path(), {"--footprints", "lots.wkt", "--output", "batched", "--batch-size", "5", "--threads", "3"});
  ASSERT_EQ(0, batched.exitCode) << batched.err;
  EXPECT_FALSE(fs::exists(folder.path() / "batched" / "SRLPrint.txt"));

  std::string joined[3];
  const char* const files[3] = {"SRLPrint.txt", "SRLReport.txt", "base_name_0.obj"};
  for (int batch = 1; batch <= 5; ++batch) {
    const fs::path batchFolder = folder.path() / "batched" / ("batch-" + std::to_string(batch));
    ASSERT_TRUE(fs::is_directory(batchFolder)) << batchFolder;
    for (int f = 0; f < 3; ++f)
      joined[f] += vrdtest::readFile(batchFolder / files[f]);
  }
  EXPECT_FALSE(fs::exists(folder.path() / "batched" / "batch-6"));
  EXPECT_EQ(vrdtest::readFile(folder.path() / "whole" / "SRLPrint.txt"), joined[0]);
  const std::string report = vrdtest::readFile(folder.path() / "whole" / "SRLReport.txt");
  EXPECT_EQ(report, joined[1]);
  // Lots are numbered from 0, so the last of 23 is 22. Numbering that restarted in each batch
  // would never get past 4.
  EXPECT_NE(report.find(" 22 "), std::string::npos) << report;
  const std::string model = vrdtest::readFile(folder.path() / "whole" / "base_name_0.obj");
  // Vertex lines can be compared as text, but face lines refer to vertex numbers that start again
  // in each batch's model, so only their count is compared.
  EXPECT_EQ(sortedLines(model, "v "), sortedLines(joined[2], "v "));
  EXPECT_EQ(sortedLines(model, "f ").size(), sortedLines(joined[2], "f ").size());
  // Each outer ring gives 4 vertices and each of the 8 courtyards 4 more: 92 + 32 = 124.
  // Triangulating a courtyard lot adds none.
  EXPECT_EQ(23u * 4 + 8u * 4, sortedLines(model, "v ").size());
}

// Test that --encoder-option reaches the encoder typed by its default: a base name and a memory budget for the OBJ
// encoder.
TEST(ExampleHost, EncoderOptionsReachTheEncoder) {
  vrdtest::TempFolder folder("vrd-example-");
  // The two options cover a text value and an integer one. Success shows that "8" was accepted for
  // memoryBudget, where the failure test has "lots" refused.
  const ProgramRun run =
      runExample(folder.path(), {"--output", "out", "--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:baseName=city",
                                 "--encoder-option", "com.ostrell.vrd.codecs.OBJEncoder:memoryBudget=8"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_TRUE(fs::exists(folder.path() / "out" / "city_0.obj"));
  EXPECT_TRUE(fs::exists(folder.path() / "out" / "city.mtl"));
  // The new base name must replace the default one, not add a second set of files.
  EXPECT_FALSE(fs::exists(folder.path() / "out" / "base_name_0.obj"));
}

} // namespace
