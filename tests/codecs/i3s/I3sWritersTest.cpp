//===- tests/codecs/i3s/I3sWritersTest.cpp - Folder, gzip and package writers
//
// The writers over recording callbacks: the calls of each output, gzip
// streams read back by Python's gzip module, packages read by Python's
// zipfile, the streaming of large packages, the zip64 decision, the failure
// texts and the temporary file's removal on every path.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/SceneLayerWriters.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/NullCallbacks.h"
#include "support/PythonOracle.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Keeps every output: its name, encoding and bytes; records each call as one line.
class KeepingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  struct Output {
    std::wstring name;
    int encoding;
    std::string bytes;
  };
  bool canSeek() override { return false; }
  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode mode, vrd::Status* stat) override {
    calls.push_back(L"open " + std::wstring(encoderId) + L" " + std::to_wstring(contentType) + L" " + name + L" " +
                    std::to_wstring(encoding) + L" " + std::to_wstring(mode));
    if (stat != nullptr)
      *stat = openStatus;
    if (openStatus != vrd::STATUS_OK)
      return 0;
    outputs.push_back({name, encoding, {}});
    return 100 + outputs.size();
  }
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    writes.push_back(size);
    if (!dropData)
      outputs.at(handle - 101).bytes.append(reinterpret_cast<const char*>(data), size);
    calls.push_back(L"write " + std::to_wstring(handle) + L" " + std::to_wstring(size));
    return writeStatus;
  }
  vrd::Status write(uint64_t, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status seek(uint64_t, int64_t, SeekOrigin) override { return vrd::STATUS_OK; }
  int64_t tell(uint64_t, vrd::Status*) override { return 0; }
  vrd::Status logStats(uint64_t handle, const uint64_t* indices, size_t count, vrd::ContentType type,
                       const vrd::AttributeMap* stats) override {
    std::wstring line = L"logStats " + std::to_wstring(handle) + L" [";
    for (size_t i = 0; i < count; ++i)
      line += (i > 0 ? L"," : L"") + std::to_wstring(indices[i]);
    line += L"] " + std::to_wstring(type) + L" ";
    line += stats != nullptr ? std::to_wstring(stats->getInt(L"Total Meshes")) : L"null";
    calls.push_back(line);
    return vrd::STATUS_OK;
  }
  vrd::Status close(uint64_t handle, const size_t* indices, size_t count) override {
    calls.push_back(L"close " + std::to_wstring(handle) + L" " + std::to_wstring(count) +
                    (indices == nullptr ? L" null" : L" indices"));
    return closeStatus;
  }

  std::vector<std::wstring> calls;
  std::vector<Output> outputs;
  std::vector<size_t> writes;
  bool dropData = false;
  vrd::Status openStatus = vrd::STATUS_OK;
  vrd::Status writeStatus = vrd::STATUS_OK;
  vrd::Status closeStatus = vrd::STATUS_OK;
};

i3s::StatisticsRecords someRecords() {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setInt(L"Total Meshes", 3);
  const vrd::AttributeMap* map = builder->createAttributeMap();
  std::shared_ptr<const vrd::AttributeMap> shared(map, [](const vrd::AttributeMap* m) { m->destroy(); });
  return {{{4, 9}, vrd::CT_GEOMETRY, shared}, {{}, vrd::CT_TEXTURE, nullptr}};
}

// Sets TMPDIR to a fresh folder for the test and restores it.
class ScopedTemporaryFolder {
public:
  ScopedTemporaryFolder() {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr)
      mOld = old;
    mFolder = fs::temp_directory_path() /
              ("vrd-i3s-writers-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::create_directories(mFolder);
    ::setenv("TMPDIR", mFolder.c_str(), 1);
  }
  ~ScopedTemporaryFolder() {
    if (mOld.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", mOld.c_str(), 1);
    std::error_code error;
    fs::permissions(mFolder, fs::perms::owner_all, error);
    fs::remove_all(mFolder, error);
  }
  const fs::path& path() const { return mFolder; }
  bool empty() const { return fs::is_empty(mFolder); }

private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  fs::path mFolder;
  std::string mOld;
};

std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Test the folder writer's calls: open with the encoder id, content type 1, prefix + path, encoding 1
// for text and 0 for binaries, mode 0; the write; one logStats per record; close without indices.
TEST(I3sFileSystemWriter, OneOutputPerFile) {
  KeepingCallbacks callbacks;
  i3s::FileSystemWriter writer(L"base/layers/0/", callbacks, true);
  EXPECT_TRUE(writer.getWriteLog());
  writer.begin();
  EXPECT_TRUE(writer.writeText(L"3dSceneLayer.json", "{}", someRecords()));
  const uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(3u, writer.writeBinary(L"nodes/0/geometries/0.bin", data, 3, true));
  writer.finish();
  const std::wstring id = L"com.ostrell.vrd.codecs.I3SEncoder";
  EXPECT_EQ((std::vector<std::wstring>{L"open " + id + L" 1 base/layers/0/3dSceneLayer.json 1 0", L"write 101 2",
                                       L"logStats 101 [4,9] 1 3", L"logStats 101 [] 3 null", L"close 101 0 null",
                                       L"open " + id + L" 1 base/layers/0/nodes/0/geometries/0.bin 0 0", L"write 102 3",
                                       L"close 102 0 null"}),
            callbacks.calls);
  EXPECT_EQ("{}", callbacks.outputs[0].bytes);
}

// Test the failures of an output: each logged and thrown with the host's status; the handle closed.
TEST(I3sFileSystemWriter, FailuresAreReported) {
  struct Case {
    const char* name;
    vrd::Status open, write, close;
    const wchar_t* logged;
    vrd::Status thrown;
    size_t closes;
  };
  const Case cases[] = {
      {"open", vrd::STATUS_COULD_NOT_OPEN_FILE, vrd::STATUS_OK, vrd::STATUS_OK,
       L"failed to open file/block 'p/a.json'.", vrd::STATUS_COULD_NOT_OPEN_FILE, 0},
      {"write", vrd::STATUS_OK, vrd::STATUS_FILE_WRITE_FAILED, vrd::STATUS_OK,
       L"failed to write file/block 'p/a.json'.", vrd::STATUS_FILE_WRITE_FAILED, 1},
      {"close", vrd::STATUS_OK, vrd::STATUS_OK, vrd::STATUS_COULD_NOT_CLOSE_FILE,
       L"failed to close file/block 'p/a.json'.", vrd::STATUS_COULD_NOT_CLOSE_FILE, 1},
  };
  for (const Case& c : cases) {
    KeepingCallbacks callbacks;
    callbacks.openStatus = c.open;
    callbacks.writeStatus = c.write;
    callbacks.closeStatus = c.close;
    vrdtest::RecordingLogHandler log;
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
    i3s::FileSystemWriter writer(L"p/", callbacks, false);
    try {
      (void)writer.writeText(L"a.json", "{}");
      ADD_FAILURE() << c.name;
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(c.thrown, e.getStatus()) << c.name;
    }
    size_t closes = 0;
    for (const std::wstring& call : callbacks.calls)
      closes += call.rfind(L"close", 0) == 0 ? 1 : 0;
    EXPECT_EQ(c.closes, closes) << c.name;
    const std::vector<std::wstring> texts = log.texts();
    ASSERT_EQ(1u, texts.size()) << c.name;
    EXPECT_NE(std::wstring::npos,
              texts[0].find(std::wstring(L"Encoder 'com.ostrell.vrd.codecs.I3SEncoder' : ") + c.logged))
        << c.name;
  }
}

// Test the gzip writer over the folder writer: texts and flagged binaries become ".gz" outputs that
// Python's gzip reads back; an unflagged binary keeps name and bytes; answers are the inner writer's.
TEST(I3sGZipWriter, CompressesTextsAndFlaggedBinaries) {
  VRD_REQUIRE_PYTHON();
  KeepingCallbacks callbacks;
  i3s::GZipWriter writer(std::make_unique<i3s::FileSystemWriter>(L"x/", callbacks, true));
  EXPECT_TRUE(writer.getWriteLog());
  writer.begin();
  const std::string text = R"({"nodeCount":1,"name":"Zürich"})";
  EXPECT_TRUE(writer.writeText(L"3dSceneLayer.json", text, someRecords()));
  const std::string binary(5000, 'b');
  const auto* data = reinterpret_cast<const uint8_t*>(binary.data());
  const uint64_t compressed = writer.writeBinary(L"nodes/0/geometries/0.bin", data, binary.size(), true);
  EXPECT_EQ(3u, writer.writeBinary(L"metadata.json", data, 3, false));
  writer.finish();
  ASSERT_EQ(3u, callbacks.outputs.size());
  EXPECT_EQ(L"x/3dSceneLayer.json.gz", callbacks.outputs[0].name);
  EXPECT_EQ(0, callbacks.outputs[0].encoding);
  EXPECT_EQ(L"x/nodes/0/geometries/0.bin.gz", callbacks.outputs[1].name);
  EXPECT_EQ(compressed, callbacks.outputs[1].bytes.size());
  EXPECT_EQ(L"x/metadata.json", callbacks.outputs[2].name);
  EXPECT_EQ("bbb", callbacks.outputs[2].bytes);
  EXPECT_NE(std::find(callbacks.calls.begin(), callbacks.calls.end(), L"logStats 101 [4,9] 1 3"),
            callbacks.calls.end());
  const std::string out = vrdtest::runPython(
      "import gzip, sys\nfor h in sys.stdin.read().split():\n    print(gzip.decompress(bytes.fromhex(h)).hex())\n",
      hexOf(callbacks.outputs[0].bytes) + "\n" + hexOf(callbacks.outputs[1].bytes) + "\n");
  EXPECT_EQ(hexOf(text) + "\n" + hexOf(binary) + "\n", out);
}

// Reads a package in Python: entries in order with their flags, method, date and content; testzip.
std::string readPackage(const std::string& bytes) {
  const std::string script = R"PY(
import io, sys, zipfile, gzip
z = zipfile.ZipFile(io.BytesIO(bytes.fromhex(sys.stdin.read().strip())))
out = ['testzip %r' % z.testzip()]
for i in z.infolist():
    data = z.read(i)
    if i.filename.endswith('.gz'): data = b'gz:' + gzip.decompress(data)
    out.append('%s stored=%s utf8=%s date=%s data=%r' % (i.filename, i.compress_type == zipfile.ZIP_STORED,
               bool(i.flag_bits & 0x800), '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time, data))
print('\n'.join(out))
)PY";
  return vrdtest::runPython(script, hexOf(bytes));
}

// A clock at 2026-03-04 05:06:08 local time (zip times have two-second steps).
std::time_t fixedTime() {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 8;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Test a package read by Python's zipfile: stored entries in write order, UTF-8 names, the clock's
// time, the gzip writer's entries, statistics records on handle 0, one output; the temporary file gone.
TEST(I3sPackageWriter, PackageReadByZipfile) {
  VRD_REQUIRE_PYTHON();
  const ScopedTemporaryFolder temporary;
  KeepingCallbacks callbacks;
  {
    i3s::GZipWriter writer(std::make_unique<i3s::PackageWriter>(L"base.slpk", callbacks, false, &fixedTime));
    writer.begin();
    EXPECT_FALSE(temporary.empty());
    EXPECT_TRUE(writer.writeText(L"nodepages/0.json", R"({"nodes":[]})", someRecords()));
    const uint8_t bytes[] = {'r', 'a', 'w'};
    EXPECT_EQ(3u, writer.writeBinary(L"metadata.json", bytes, 3, false));
    EXPECT_TRUE(writer.writeText(L"statistics/f_1/Zürich.json", "{}"));
    writer.finish();
  }
  EXPECT_TRUE(temporary.empty());
  ASSERT_EQ(1u, callbacks.outputs.size());
  EXPECT_EQ(L"base.slpk", callbacks.outputs[0].name);
  const std::wstring id = L"com.ostrell.vrd.codecs.I3SEncoder";
  EXPECT_EQ(L"logStats 0 [4,9] 1 3", callbacks.calls.at(0));
  EXPECT_EQ(L"open " + id + L" 1 base.slpk 0 0", callbacks.calls.at(2));
  EXPECT_EQ(L"close 101 0 null", callbacks.calls.back());
  EXPECT_EQ("testzip None\n"
            "nodepages/0.json.gz stored=True utf8=True date=2026-03-04 05:06:08 data=b'gz:{\"nodes\":[]}'\n"
            "metadata.json stored=True utf8=True date=2026-03-04 05:06:08 data=b'raw'\n"
            "statistics/f_1/Zürich.json.gz stored=True utf8=True date=2026-03-04 05:06:08 data=b'gz:{}'\n",
            readPackage(callbacks.outputs[0].bytes));

  // An empty package is a valid archive, delivered as one output.
  KeepingCallbacks empty;
  i3s::PackageWriter nothing(L"empty.slpk", empty, false);
  nothing.begin();
  nothing.finish();
  ASSERT_EQ(1u, empty.outputs.size());
  EXPECT_EQ("testzip None\n", readPackage(empty.outputs[0].bytes));
  EXPECT_TRUE(temporary.empty());
}

// Test the streaming of a finished package in 50 MiB writes: 120 MiB as 50, 50, 20; exactly 100 MiB
// as 50, 50 and a last write of 0 bytes. The entry sizes are chosen so the archive has those sizes.
TEST(I3sPackageWriter, StreamsInFiftyMegabyteWrites) {
  const ScopedTemporaryFolder temporary;
  constexpr size_t MIB = 1u << 20;
  // The archive of one stored entry named "e": 30 + 1 (local header) + data + 46 + 1 (central
  // directory) + 22 (end record) bytes.
  for (const auto& [total, expected] : std::vector<std::pair<size_t, std::vector<size_t>>>{
           {120 * MIB, {50 * MIB, 50 * MIB, 20 * MIB}}, {100 * MIB, {50 * MIB, 50 * MIB, 0}}}) {
    KeepingCallbacks callbacks;
    callbacks.dropData = true;
    const std::vector<uint8_t> data(total - (30 + 1 + 46 + 1 + 22), 7);
    i3s::PackageWriter writer(L"big.slpk", callbacks, false);
    writer.begin();
    (void)writer.writeBinary(L"e", data.data(), data.size(), false);
    writer.finish();
    EXPECT_EQ(expected, callbacks.writes) << total;
  }
  EXPECT_TRUE(temporary.empty());
}

// Test the zip64 decision at its boundary.
TEST(I3sPackageWriter, Zip64Decision) {
  EXPECT_FALSE(i3s::needsZip64(0));
  EXPECT_FALSE(i3s::needsZip64(4294967295ull));
  EXPECT_TRUE(i3s::needsZip64(4294967296ull));
}

// Test the failure texts; the output is closed after a failed write, and the temporary file is gone
// after each failure and when the writer is destroyed between begin and finish.
TEST(I3sPackageWriter, FailuresAndCleanup) {
  const ScopedTemporaryFolder temporary;
  auto failureOf = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  {
    KeepingCallbacks callbacks;
    callbacks.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    i3s::PackageWriter writer(L"base.slpk", callbacks, false);
    writer.begin();
    EXPECT_EQ("Error when opening output file. Name: base.slpk, Status: 8", failureOf([&] { writer.finish(); }));
    EXPECT_TRUE(temporary.empty());
  }
  {
    KeepingCallbacks callbacks;
    callbacks.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    i3s::PackageWriter writer(L"base.slpk", callbacks, false);
    writer.begin();
    EXPECT_TRUE(writer.writeText(L"a.json", "{}"));
    EXPECT_EQ("Couldn't write to callbacks. File handle: 101, Status: 10", failureOf([&] { writer.finish(); }));
    EXPECT_EQ(L"close 101 0 null", callbacks.calls.back());
    EXPECT_TRUE(temporary.empty());
  }
  {
    KeepingCallbacks callbacks;
    auto writer = std::make_unique<i3s::PackageWriter>(L"base.slpk", callbacks, false);
    writer->begin();
    EXPECT_TRUE(writer->writeText(L"a.json", "{}"));
    EXPECT_FALSE(temporary.empty());
    writer.reset();
    EXPECT_TRUE(temporary.empty());
    EXPECT_TRUE(callbacks.outputs.empty());
  }
  if (::geteuid() != 0) {
    fs::permissions(temporary.path(), fs::perms::owner_read | fs::perms::owner_exec);
    KeepingCallbacks callbacks;
    i3s::PackageWriter writer(L"base.slpk", callbacks, false);
    const std::string text = failureOf([&] { writer.begin(); });
    EXPECT_EQ(0u, text.find("Error opening zip file '" + temporary.path().string() + "/")) << text;
    EXPECT_EQ(text.size() - 2, text.rfind("'.")) << text;
    fs::permissions(temporary.path(), fs::perms::owner_all);
  }
}

} // namespace
