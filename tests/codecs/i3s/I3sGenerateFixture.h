//===- tests/codecs/i3s/I3sGenerateFixture.h - The encoder through vrd::generate
//
// Compiled rule fixtures (Example.srb, Reports.srb) and the example texture
// in a resolve map, vrd::generate with the scene-layer encoder into files,
// and the structural checker slpk_check.py run on what it wrote.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_I3S_I3SGENERATEFIXTURE_H
#define VRD_TESTS_CODECS_I3S_I3SGENERATEFIXTURE_H

#include "codecs/obj/ObjTestSupport.h"

#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace i3stest {

using namespace objtest;

constexpr const wchar_t* I3S_ENCODER = L"com.ostrell.vrd.codecs.I3SEncoder";
inline const std::string CHECKER = std::string(VRD_TEST_SOURCE_DIR) + "/codecs/i3s/slpk_check.py";

/// The problems slpk_check.py reports on \p path; "ok" when none.
inline std::string checkLayer(const std::filesystem::path& path) {
  // Both paths go in through stdin, one per line, and the script takes the first two lines, so a
  // path containing a line break would be cut. SystemExit is swallowed, so the checker's own exit
  // code does not end the interpreter; the result is what the checker printed.
  return vrdtest::runPython("import runpy, sys\nchecker, target = sys.stdin.read().split('\\n')[:2]\n"
                            "sys.argv = ['slpk_check.py', target]\n"
                            "try:\n    runpy.run_path(checker, run_name='__main__')\nexcept SystemExit:\n    pass\n",
                            CHECKER + "\n" + path.string() + "\n");
}

/// The entry names of a zip package, by python's zipfile.
inline std::set<std::string> zipEntries(const std::filesystem::path& path) {
  // The script does not strip its input, so the path is sent without a trailing newline.
  const std::string out = vrdtest::runPython(
      "import sys, zipfile\nfor n in zipfile.ZipFile(sys.stdin.read()).namelist():\n    print(n)\n", path.string());
  // A set drops order and duplicates: an entry stored twice in the package shows up once.
  std::set<std::string> names;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    names.insert(out.substr(at, end - at));
    // For "a\nb\n" the position goes 0, 2, 4 and the loop ends without adding an empty name. A
    // last line without a newline is taken whole, then the position jumps to the end.
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return names;
}

// The regular files below root as relative paths with forward slashes, the form zip entry names
// take; directories are left out. The root must exist, or the iterator throws.
inline std::set<std::string> folderFiles(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      names.insert(std::filesystem::relative(entry.path(), root).generic_string());
  return names;
}

// A 10 by 10 lot starting at x0 that shows the texture once, one uv pair per corner. The default
// texture is the key that SetUp puts in the resolve map.
inline Footprint texturedLot(double x0, const wchar_t* name, const wchar_t* texture = L"assets/example.png") {
  Footprint lot = rectangle(x0, 0, x0 + 10, 10, name);
  lot.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
  lot.uvIndices = {0, 1, 2, 3};
  lot.textures = {texture};
  return lot;
}

// Replaces any attribute callback the lot already carries, so with nested calls the outermost uid
// counts.
inline Footprint withLayer(Footprint lot, const wchar_t* uid) {
  // The lambda captures its own copy of the text, since it may run after the caller's pointer has
  // gone.
  const std::wstring id = uid;
  lot.attributes = [id](vrd::AttributeMapBuilder& b) { (void)b.setString(L"/enc/layerUID", id.c_str()); };
  return lot;
}

// Runs the encoder from footprints to files: SetUp prepares the rules and the texture,
// generateInto supplies callbacks that write to a folder, and generate does the run.
class I3sEncoderGenerate : public ObjRuntimeTest {
protected:
  void SetUp() override {
    ObjRuntimeTest::SetUp();
    // The skip returns from SetUp at once, leaving both members null; TearDown still runs, and
    // resetting a null pointer does nothing.
    if (!vrdtest::hasPythonModule("PIL"))
      GTEST_SKIP() << "python3-pil missing";
    mClock = std::make_unique<FixedClock>();
    mGeneration = std::make_unique<ObjGeneration>(
        std::vector<std::pair<std::wstring, std::string>>{
            {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
            {L"bin/Reports.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb"}},
        std::vector<std::pair<std::wstring, std::wstring>>{
            {L"assets/example.png",
             vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(std::string(VRD_TEST_SOURCE_DIR) +
                                                                     "/../examples/data/example.png"))
                 ->wstring()}});
  }
  void TearDown() override {
    // Released in reverse order of creation, and before the base class tears down what its SetUp
    // made.
    mGeneration.reset();
    mClock.reset();
    ObjRuntimeTest::TearDown();
  }

  vrd::Status generate(const std::vector<Footprint>& footprints,
                       const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks) {
    const auto shapes = mGeneration->makeShapes(footprints);
    // Borrowed pointers: shapes owns the objects and must outlive the generate call.
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map host = makeMap(options);
    // The encoder gets the validated map, not the raw options. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const Map used = validate(I3S_ENCODER, host.get());
    EXPECT_TRUE(used);
    // Parallel arrays: the map at an index belongs to the encoder id at the same index, here one
    // of each.
    const wchar_t* ids[] = {I3S_ENCODER};
    const vrd::AttributeMap* maps[] = {used.get()};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  /// generate into files below a new temporary folder.
  vrd::Status generateInto(const vrdtest::TempFolder& folder, const std::vector<Footprint>& footprints,
                           const std::function<void(vrd::AttributeMapBuilder&)>& options) {
    const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
    // The callbacks live until this function returns, which covers the whole run. The folder stays
    // the caller's and must outlast any reading of the files.
    vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(base.c_str()));
    return generate(footprints, options, *callbacks);
  }

  std::unique_ptr<FixedClock> mClock;
  std::unique_ptr<ObjGeneration> mGeneration;
};

} // namespace i3stest

#endif // VRD_TESTS_CODECS_I3S_I3SGENERATEFIXTURE_H
