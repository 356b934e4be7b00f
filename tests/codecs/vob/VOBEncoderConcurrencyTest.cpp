//===- tests/codecs/vob/VOBEncoderConcurrencyTest.cpp - Exports at once ---===//
//
// Two host threads generate with VOB encoders at the same time; the export
// lock serialises their files, and every file reads back complete.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrd/FileOutputCallbacks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace objtest;

// Names the encoder both when its options are validated and when it is run, so the two always
// match.
const wchar_t* const VOB_ENCODER = L"com.ostrell.vrd.codecs.VOBEncoder";
constexpr int FILES_PER_HOST = 20;

using VOBEncoderConcurrency = ObjGenerateTest;

// Test that two generate calls exporting at once both write all their
// files, each one complete.
TEST_F(VOBEncoderConcurrency, TwoHostsExportAtOnce) {
  VRD_REQUIRE_PYTHON();
  // What one thread reads and the status it writes. The status starts as an error, so a thread
  // that never sets it fails the test.
  struct Host {
    vrdtest::TempFolder folder{"vrd-vob-host-"};
    std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> shapes;
    Map options;
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  };
  std::vector<std::unique_ptr<Host>> hosts;
  for (int h = 0; h < 2; ++h) {
    auto host = std::make_unique<Host>();
    std::vector<Footprint> footprints;
    for (int i = 0; i < FILES_PER_HOST; ++i) {
      Footprint f;
      // Lots are 10 wide and start 20 apart, so lot 3 spans x from 60 to 70 and none touch. They
      // all share one name, so files named after it alone would overwrite each other and lower the
      // count.
      const double x = 20.0 * i;
      f.vertices = {x, 0, 0, x, 0, 10, x + 10, 0, 10, x + 10, 0, 0};
      f.indices = {0, 1, 2, 3};
      f.faceCounts = {4};
      f.name = L"Lot";
      footprints.push_back(f);
    }
    host->shapes = makeShapes(footprints);
    const std::wstring folder = host->folder.path().wstring();
    const Map raw = makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"outputPath", folder.c_str());
      // One file per initial shape, hence FILES_PER_HOST files in each folder.
      b.setString(L"fileGranularity", L"START_SHAPE");
    });
    host->options = validate(VOB_ENCODER, raw.get());
    ASSERT_TRUE(host->options);
    hosts.push_back(std::move(host));
  }

  std::vector<std::thread> threads;
  for (const auto& host : hosts)
    threads.emplace_back([&host = *host] {
      std::vector<const vrd::InitialShape*> pointers;
      for (const auto& shape : host.shapes)
        pointers.push_back(shape.get());
      const std::wstring folder = host.folder.path().wstring();
      // Each thread has its own callbacks and folder, so what the two share lies inside the
      // library.
      vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(vrd::FileOutputCallbacks::create(folder.c_str()));
      const vrd::AttributeMap* maps[] = {host.options.get()};
      const wchar_t* ids[] = {VOB_ENCODER};
      host.status = vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, callbacks.get(), nullptr,
                                  static_cast<const vrd::OcclusionSet*>(nullptr));
    });
  // Joining comes before any check, since `status` is written by the thread without a lock.
  for (std::thread& thread : threads)
    thread.join();

  for (const auto& host : hosts) {
    EXPECT_EQ(vrd::STATUS_OK, host->status);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host->folder.path())) {
      ++files;
      const nlohmann::json file =
          nlohmann::json::parse(vrdtest::runProgram(VRD_PYTHON3, {VRD_VOB_READER_SCRIPT, entry.path().string()}));
      EXPECT_EQ(1u, file["nodes"].size()) << entry.path();
    }
    // Counted per folder, so a file that landed with the other host fails both counts.
    EXPECT_EQ(size_t(FILES_PER_HOST), files);
  }
}

} // namespace
