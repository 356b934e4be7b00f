//===- tests/core/databackend/ResolveMapLoadingTest.cpp - Package maps -----===//
#include "core/databackend/BackendFakes.h"
#include "core/databackend/ResolveMapUnpacker.h"
#include "core/logging/RecordingLogHandler.h"

#include "support/TestFiles.h"
#include "util/StringConversion.h"

#include "vrd/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vrdtest::CachePtr;
using vrdtest::FakeWorld;
using vrdtest::newCache;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

struct MapDestroyer {
  void operator()(const vrd::ResolveMap* map) const { map->destroy(); }
};
using MapPtr = std::unique_ptr<const vrd::ResolveMap, MapDestroyer>;

std::wstring wide(const std::string& utf8) {
  return util::toUTF16FromUTF8(utf8);
}

std::map<std::wstring, std::wstring> entriesOf(const vrd::ResolveMap& map) {
  std::map<std::wstring, std::wstring> entries;
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count);
  for (size_t i = 0; i < count; ++i)
    entries[keys[i]] = map.getString(keys[i]);
  return entries;
}

// The file path behind a file URI text.
fs::path pathOf(const std::wstring& fileURI) {
  return fs::path(vrdx::URIUtils::percentDecode(util::toUTF8FromUTF16(vrdx::URI::create(fileURI)->getPath())));
}

// Test that the host entry point answers 34 while the runtime is down.
TEST(CreateResolveMapBeforeInit, AnswersNotInitialized) {
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createResolveMap(L"fake:/p.qbx", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);
}

// Test the unique names of one unpacker: counters per name, candidates that
// are taken already skipped, the empty name made "unnamed".
TEST(ResolveMapUnpacker, UniqueNames) {
  vrdx::ResolveMapUnpacker unpacker(L"/unused");
  const std::pair<const wchar_t*, const wchar_t*> steps[] = {
      {L"a/b", L"a/b"}, {L"a/b", L"a/b_1"}, {L"a/b_2", L"a/b_2"}, {L"a/b", L"a/b_3"},
      {L"A/b", L"A/b"}, {L"", L"unnamed"},  {L"", L"unnamed_1"},  {L"a/b_1", L"a/b_1_1"},
  };
  for (const auto& [asked, answered] : steps)
    EXPECT_EQ(answered, unpacker.makeUniqueName(asked)) << asked;
}

// Test the relative paths of entries, without extracting anything.
TEST(ResolveMapUnpacker, UnpackPaths) {
  vrdx::ResolveMapUnpacker unpacker(L"/unused");
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"pkg:file:/d/p.qbx!/x/y%20z.obj", L"p.qbx/x/y_z.obj"},
      {L"pkg:file:/d/p.qbx!/q.png?a=1&b=2", L"p.qbx/q_a_1_b_2.png"},
      {L"pkg:file:/d/p.qbx!/t#mimetype=image/jpeg", L"p.qbx/t_mimetype_image_jpeg.jpg"},
      {L"pkg:file:/d/p.qbx!/t.bin#mimetype=text/x", L"p.qbx/t_mimetype_text_x.unknown"},
      {L"pkg:pkg:file:/d/p.qbx!/lib/noext!/a.png", L"p.qbx/lib/noext_/a.png"},
  };
  for (const auto& [uri, path] : cases)
    EXPECT_EQ(path, unpacker.makeUnpackPath(vrdx::URI::create(uri), 0)) << uri;
}

class ResolveMapLoading : public vrdtest::BackendTest {
protected:
  // Unpacks "fake:/p.qbx" into \p folder; answers the status.
  vrd::Status unpack(const fs::path& folder, MapPtr& map) {
    vrd::Status status = vrd::STATUS_OK;
    map.reset(vrd::createResolveMap(L"fake:/p.qbx", wide(folder.string()).c_str(), &status));
    return status;
  }
};

// Test the failures before unpacking: an invalid URI, no provider, a
// provider without map; and that without an unpack folder the provider's map
// is answered as it is.
TEST_F(ResolveMapLoading, LoadingWithoutUnpacking) {
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createResolveMap(L"a b", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_INVALID_URI, status);
  ASSERT_FALSE(handler.texts().empty());
  EXPECT_EQ(L"The specified qbx URI 'a b' is not valid", handler.texts().back());

  EXPECT_EQ(nullptr, vrd::createResolveMap(L"fake:/p.zip", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  EXPECT_NE(std::wstring::npos,
            handler.texts().back().find(
                L"could not find a resolve map provider which can handle the scheme or uri: 'fake:/p.zip'"))
      << handler.texts().back();

  world().providerGivesNoMap = true;
  EXPECT_EQ(nullptr, vrd::createResolveMap(L"fake:/p.qbx", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);

  world().providerGivesNoMap = false;
  world().mapEntries = {{L"a.png", L"pkg:fake:/p.qbx!/a%20b.png"}};
  MapPtr map(vrd::createResolveMap(L"fake:/p.qbx", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_NE(nullptr, map);
  EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"a.png", L"pkg:fake:/p.qbx!/a%20b.png"}}), entriesOf(*map));
}

// Test the names of unpacked files: shared sources, queries, fragments with
// a MIME type, names that clash after sanitising, hidden segments, dotted
// names and nested containers; each file holds its source's bytes.
TEST_F(ResolveMapLoading, UnpackedNames) {
  const struct {
    const wchar_t* key;
    const wchar_t* value;
    const wchar_t* served; // entry path the adaptor serves
    const char* file;      // expected, relative to the unpack folder; null: see below
  } cases[] = {
      {L"k01", L"pkg:fake:/p.qbx!/one.png", L"/one.png", "p.qbx/one.png"},
      {L"k02", L"pkg:fake:/p.qbx!/one.png", L"/one.png", "p.qbx/one.png"},
      {L"k03", L"pkg:fake:/p.qbx!/a/t.png", L"/a/t.png", "p.qbx/a/t.png"},
      {L"k04", L"pkg:fake:/p.qbx!/a/t.png?x=1", L"/a/t.png", "p.qbx/a/t_x_1.png"},
      {L"k05", L"pkg:fake:/p.qbx!/a/b%20c.png", L"/a/b c.png", nullptr},
      {L"k06", L"pkg:fake:/p.qbx!/a/b_c.png", L"/a/b_c.png", nullptr},
      {L"k07", L"pkg:fake:/p.qbx!/a/.hidden/x.png", L"/a/.hidden/x.png", "p.qbx/a/_hidden/x.png"},
      {L"k08", L"pkg:fake:/p.qbx!/tex.day.png", L"/tex.day.png", "p.qbx/tex.day.png"},
      {L"k09", L"pkg:fake:/p.qbx!/images/0#mimetype=image/png", L"/images/0", "p.qbx/images/0_mimetype_image_png.png"},
      {L"k10", L"pkg:pkg:fake:/p.qbx!/lib/inner.zip!/x.png", L"/x.png", "p.qbx/lib/inner_zip/x.png"},
  };
  for (const auto& each : cases) {
    world().mapEntries.emplace_back(each.key, each.value);
    world().serve(each.served, "bytes of " + util::toUTF8FromUTF16(each.served));
  }
  vrdtest::TempFolder folder;
  MapPtr map;
  ASSERT_EQ(vrd::STATUS_OK, unpack(folder.path(), map));
  const auto entries = entriesOf(*map);
  ASSERT_EQ(std::size(cases), entries.size());
  for (const auto& each : cases) {
    const std::wstring& uri = entries.at(each.key);
    EXPECT_EQ("bytes of " + util::toUTF8FromUTF16(each.served), vrdtest::readFile(pathOf(uri))) << uri;
    if (each.file == nullptr)
      continue;
    const fs::path expected = folder.path() / each.file;
    EXPECT_EQ(L"file:" + wide(expected.string()), uri) << each.file;
    EXPECT_EQ(expected, pathOf(uri)) << each.file;
  }
  // Two entries that sanitise alike: the one visited first keeps the name
  // (the map's key order decides which).
  EXPECT_EQ((std::set<fs::path>{folder.path() / "p.qbx/a/b_c.png", folder.path() / "p.qbx/a/b_c_1.png"}),
            (std::set<fs::path>{pathOf(entries.at(L"k05")), pathOf(entries.at(L"k06"))}));
  EXPECT_EQ(entries.at(L"k01"), entries.at(L"k02")) << "one file for one source";
}

// Test the worked example: a package entry with a blank, unpacked into a
// folder whose own name holds a blank, "#" and "?", gives a file URI whose
// decoded path is the file's path.
TEST_F(ResolveMapLoading, FileURIsNameTheFiles) {
  world().mapEntries = {{L"roof", L"qbx:file:/data/city.qbx!/assets/roof%20tile.jpg"}};
  world().serve(L"/assets/roof tile.jpg", "jpeg");
  vrdtest::TempFolder temp;
  for (const char* name : {"plain", "a b#c?d"}) {
    const fs::path folder = temp.path() / name;
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    MapPtr map(vrd::createResolveMap(L"fake:/city.qbx", wide(folder.string()).c_str(), &status));
    ASSERT_EQ(vrd::STATUS_OK, status) << name;
    const fs::path file = folder / "city.qbx/assets/roof_tile.jpg";
    EXPECT_EQ("jpeg", vrdtest::readFile(file)) << name;
    const std::wstring uri = entriesOf(*map).at(L"roof");
    EXPECT_TRUE(vrdx::URI::create(uri)->isValid()) << name;
    EXPECT_EQ(file, pathOf(uri)) << name;
    if (std::string(name) == "plain") {
      EXPECT_EQ(L"file:" + wide(file.string()), uri);
    }
  }
}

// Test that entries trying to leave the unpack folder stay inside it.
TEST_F(ResolveMapLoading, HostileEntriesStayInside) {
  world().mapEntries = {{L"up", L"pkg:fake:/p.qbx!/../../x"},
                        {L"deep", L"pkg:fake:/p.qbx!/a/../../../etc/y"},
                        {L"back", L"pkg:fake:/p.qbx!/a%5C..%5C..%5Cz"},
                        {L"colon", L"pkg:fake:/p.qbx!/c:/w"}};
  vrdtest::TempFolder folder;
  MapPtr map;
  ASSERT_EQ(vrd::STATUS_OK, unpack(folder.path(), map));
  char root[PATH_MAX];
  ASSERT_NE(nullptr, realpath(folder.path().c_str(), root));
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    if (!entry.is_regular_file())
      continue;
    ++files;
    char real[PATH_MAX];
    ASSERT_NE(nullptr, realpath(entry.path().c_str(), real));
    EXPECT_EQ(0u, std::string(real).rfind(std::string(root) + "/", 0)) << real;
  }
  EXPECT_EQ(4u, files);
  for (const auto& entry : entriesOf(*map))
    EXPECT_TRUE(fs::exists(pathOf(entry.second))) << entry.first;
}

// Test the failures of unpacking, each ending the whole call with its
// status after an error line.
TEST_F(ResolveMapLoading, UnpackFailures) {
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  vrdtest::TempFolder temp;
  const std::string big(100000, 'x');
  const struct {
    const char* what;
    const wchar_t* value;
    const char* prepare; // a path below the folder made before the call
    int status;
    const wchar_t* line;
  } cases[] = {
      {"non-composite", L"builtin:cube", nullptr, vrd::STATUS_INVALID_URI,
       L"Cannot unpack non-composite URI 'builtin:cube'"},
      {"no stream", L"pkg:fake:/p.qbx!/gone.png", nullptr, vrd::STATUS_FILE_READ_FAILED,
       L"Cannot extract 'pkg:fake:/p.qbx!/gone.png': no stream could be opened."},
      {"cannot open", L"pkg:fake:/p.qbx!/dir.png", "dir", vrd::STATUS_COULD_NOT_OPEN_FILE, nullptr},
      {"short write", L"pkg:fake:/p.qbx!/big.png", "full", vrd::STATUS_FILE_WRITE_FAILED, nullptr},
      {"close fails", L"pkg:fake:/p.qbx!/small.png", "full", vrd::STATUS_COULD_NOT_CLOSE_FILE, nullptr},
  };
  world().noStream.insert(L"/gone.png");
  world().serve(L"/dir.png", "d");
  world().serve(L"/big.png", big);
  world().serve(L"/small.png", "s");
  for (const auto& each : cases) {
    const fs::path folder = temp.path() / each.what;
    if (each.prepare != nullptr) {
      const std::wstring entry = vrdx::URI::create(each.value)->getPath();
      const fs::path target = folder / "p.qbx" / util::toUTF8FromUTF16(entry.substr(1));
      fs::create_directories(target.parent_path());
      if (std::string(each.prepare) == "dir")
        fs::create_directories(target);
      else
        fs::create_symlink("/dev/full", target);
    }
    world().mapEntries = {{L"k", each.value}};
    handler.clear();
    MapPtr map;
    vrd::Status status = vrd::STATUS_OK;
    map.reset(vrd::createResolveMap(L"fake:/p.qbx", wide(folder.string()).c_str(), &status));
    EXPECT_EQ(nullptr, map) << each.what;
    EXPECT_EQ(each.status, status) << each.what;
    ASSERT_FALSE(handler.texts().empty()) << each.what;
    if (each.line != nullptr)
      EXPECT_EQ(each.line, handler.texts().front()) << each.what;
    else
      EXPECT_NE(std::wstring::npos, handler.texts().front().find(wide(folder.string()))) << handler.texts().front();
  }
}

} // namespace
