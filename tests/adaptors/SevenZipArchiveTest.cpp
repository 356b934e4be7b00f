//===- tests/adaptors/SevenZipArchiveTest.cpp - The kept-open 7z reader ---===//
#include "adaptors/SevenZipArchive.h"

#include "adaptors/AdaptorsPlugin.h"
#include "adaptors/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace vrdtest;
namespace fs = std::filesystem;

namespace {

constexpr size_t kItemCount = 60;

// The bytes of item \p i: sizes and contents differ per item, so that an item
// read from the wrong place never passes.
std::string itemBytes(size_t i, const std::string& tag = "") {
  std::string bytes = tag + "item " + std::to_string(i) + "\n";
  for (size_t line = 0; line < 40 + 7 * i; ++line)
    bytes += "v " + std::to_string(i) + " " + std::to_string(line) + " " + std::to_string(line * i % 97) + "\n";
  return bytes;
}

std::string itemName(size_t i) {
  return "assets/group" + std::to_string(i % 4) + "/item" + std::to_string(i) + ".obj";
}

// A 7z archive of kItemCount items made with 7zz (solid unless \p options
// say otherwise); every item's text starts with \p tag.
void makePackage(const fs::path& archive, const std::string& tag = "", const std::string& options = "-ms=on") {
  const fs::path contents = archive.parent_path() / (archive.filename().string() + ".contents");
  for (size_t i = 0; i < kItemCount; ++i)
    writeFile(contents / itemName(i), itemBytes(i, tag));
  make7z(contents, archive, options);
}

class SevenZipArchiveTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    sFolder = new TempFolder();
    makePackage(sFolder->path() / "solid.qbx");
    sListing = listSevenZipFileItems(wide(path("solid.qbx")));
  }
  static void TearDownTestSuite() {
    closeSevenZipArchives();
    delete sFolder;
    sFolder = nullptr;
  }
  void SetUp() override { closeSevenZipArchives(); }

  static std::string path(const std::string& name) { return (sFolder->path() / name).string(); }
  static std::string read(const std::string& archive, const std::string& item) {
    return readSevenZipFileEntry(wide(archive), wide(item));
  }
  static size_t indexOf(const std::string& item) {
    return static_cast<size_t>(std::stoul(item.substr(item.rfind("item") + 4)));
  }

  static TempFolder* sFolder;
  static std::vector<std::string> sListing;
};

TempFolder* SevenZipArchiveTest::sFolder = nullptr;
std::vector<std::string> SevenZipArchiveTest::sListing;

} // namespace

// Test that reading every item in listing order opens the archive once, and that a missing item asked for after the
// last one costs no further open.
TEST_F(SevenZipArchiveTest, ListingOrderOpensOnce) {
  ASSERT_EQ(kItemCount, sListing.size());
  const uint64_t before = getSevenZipArchiveOpenCount();
  for (const std::string& item : sListing)
    ASSERT_EQ(itemBytes(indexOf(item)), read(path("solid.qbx"), item)) << item;
  EXPECT_EQ(before + 1, getSevenZipArchiveOpenCount());
  EXPECT_EQ("", read(path("solid.qbx"), "assets/none.obj"));
  EXPECT_EQ(before + 1, getSevenZipArchiveOpenCount());
  // Skipping items on the way costs nothing either.
  closeSevenZipArchives();
  const uint64_t skipping = getSevenZipArchiveOpenCount();
  for (size_t i = 0; i < sListing.size(); i += 7)
    ASSERT_EQ(itemBytes(indexOf(sListing[i])), read(path("solid.qbx"), sListing[i]));
  EXPECT_EQ(skipping + 1, getSevenZipArchiveOpenCount());
}

// Test that reads in random order, items asked for twice and missing items in between all answer the right bytes, that
// items passed on the way are answered from memory once, and that only a read of an item behind the open position
// that was answered before opens the archive again.
TEST_F(SevenZipArchiveTest, RandomOrderStaysCorrect) {
  std::vector<std::string> requests = sListing;
  requests.insert(requests.end(), sListing.begin(), sListing.begin() + 10);
  requests.push_back("assets/none.obj");
  requests.push_back("assets/group1");
  requests.push_back("ASSETS/GROUP1/ITEM1.OBJ");
  std::mt19937 random(20261217);
  std::shuffle(requests.begin(), requests.end(), random);

  // An open is due at the start and whenever the wanted item lies before the open position and was answered since
  // the last open.
  uint64_t expectedOpens = 0;
  size_t next = 0;
  bool open = false;
  std::vector<bool> kept(sListing.size(), false);
  for (const std::string& request : requests) {
    const auto at = std::find(sListing.begin(), sListing.end(), request);
    const size_t position = static_cast<size_t>(at - sListing.begin());
    if (open && position < sListing.size() && kept[position]) {
      kept[position] = false;
      continue;
    }
    if (!open || (position < sListing.size() && position < next)) {
      ++expectedOpens;
      open = true;
      next = 0;
      std::fill(kept.begin(), kept.end(), false);
    }
    const size_t stop = std::min(position, sListing.size());
    for (size_t passed = next; passed < stop; ++passed)
      kept[passed] = true;
    next = std::max(next, position < sListing.size() ? position + 1 : sListing.size());
  }

  const uint64_t before = getSevenZipArchiveOpenCount();
  for (const std::string& request : requests) {
    const bool known = std::find(sListing.begin(), sListing.end(), request) != sListing.end();
    EXPECT_EQ(known ? itemBytes(indexOf(request)) : std::string(), read(path("solid.qbx"), request)) << request;
  }
  EXPECT_EQ(before + expectedOpens, getSevenZipArchiveOpenCount());
}

// Test that reading every item once in reverse listing order opens the archive once and leaves nothing held.
TEST_F(SevenZipArchiveTest, ReverseOrderIsOnePass) {
  const uint64_t before = getSevenZipArchiveOpenCount();
  for (auto item = sListing.rbegin(); item != sListing.rend(); ++item)
    ASSERT_EQ(itemBytes(indexOf(*item)), read(path("solid.qbx"), *item)) << *item;
  EXPECT_EQ(before + 1, getSevenZipArchiveOpenCount());
  EXPECT_EQ(0u, getSevenZipKeptBytes());
  // Held bytes go with the archive.
  ASSERT_EQ(itemBytes(indexOf(sListing[0])), read(path("solid.qbx"), sListing[0]));
  EXPECT_EQ("", read(path("solid.qbx"), "assets/none.obj"));
  EXPECT_GT(getSevenZipKeptBytes(), 0u);
  closeSevenZipArchives();
  EXPECT_EQ(0u, getSevenZipKeptBytes());
}

// Test that an item larger than what is held for later reads is passed unread and read again when asked for, while
// the small items around it are answered from memory.
TEST_F(SevenZipArchiveTest, LargeItemsAreNotHeld) {
  TempFolder folder;
  std::string large(17u << 20, 'x');
  for (size_t i = 0; i < large.size(); i += 4096)
    large[i] = static_cast<char>('a' + i / 4096 % 26);
  writeFile(folder.path() / "c" / "a.obj", "first\n");
  writeFile(folder.path() / "c" / "b.bin", large);
  writeFile(folder.path() / "c" / "c.obj", "last\n");
  const std::string archive = (folder.path() / "large.7z").string();
  runCommand("cd " + quoted((folder.path() / "c").string()) + " && bsdtar --format 7zip -cf " + quoted(archive) +
             " a.obj b.bin c.obj");
  const uint64_t before = getSevenZipArchiveOpenCount();
  EXPECT_EQ("last\n", read(archive, "c.obj"));
  EXPECT_EQ(6u, getSevenZipKeptBytes());
  EXPECT_EQ("first\n", read(archive, "a.obj"));
  EXPECT_EQ(before + 1, getSevenZipArchiveOpenCount());
  EXPECT_EQ(large, read(archive, "b.bin"));
  EXPECT_EQ(before + 2, getSevenZipArchiveOpenCount());
}

// Test that when two items share a path the first in listing order is read, also after the handle has passed both.
TEST_F(SevenZipArchiveTest, DuplicatePathReadsTheFirst) {
  TempFolder folder;
  writeFile(folder.path() / "d1" / "x.obj", "first\n");
  writeFile(folder.path() / "m.obj", "middle\n");
  writeFile(folder.path() / "d2" / "x.obj", "second\n");
  const std::string archive = (folder.path() / "dup.7z").string();
  runCommand("cd " + quoted(folder.path().string()) + " && bsdtar --format 7zip -cf " + quoted(archive) +
             " -s ',^d[12]/,,' d1/x.obj m.obj d2/x.obj");
  EXPECT_EQ("first\n", read(archive, "x.obj"));
  EXPECT_EQ("middle\n", read(archive, "m.obj"));
  EXPECT_EQ("first\n", read(archive, "x.obj"));
}

// Test that an archive rewritten or replaced at the same path is read afresh, not from the open handle.
TEST_F(SevenZipArchiveTest, ReplacedArchiveIsReopened) {
  TempFolder folder;
  const fs::path archive = folder.path() / "pkg.qbx";
  makePackage(archive, "old ");
  EXPECT_EQ(itemBytes(3, "old "), read(archive.string(), itemName(3)));

  fs::remove(archive);
  makePackage(archive, "new, longer ");
  EXPECT_EQ(itemBytes(5, "new, longer "), read(archive.string(), itemName(5)));

  // The same size in place (stored items of equal lengths): only the
  // modification time tells.
  makePackage(archive.string() + ".tmp", "new, longer ", "-mx0 -mhc=off");
  fs::rename(archive.string() + ".tmp", archive);
  EXPECT_EQ(itemBytes(6, "new, longer "), read(archive.string(), itemName(6)));
  const fs::path other = folder.path() / "other" / "pkg.qbx";
  makePackage(other, "NEW, LONGER ", "-mx0 -mhc=off");
  ASSERT_EQ(fs::file_size(archive), fs::file_size(other));
  writeFile(archive, readFile(other));
  fs::last_write_time(archive, fs::last_write_time(archive) + std::chrono::seconds(2));
  EXPECT_EQ(itemBytes(7, "NEW, LONGER "), read(archive.string(), itemName(7)));
}

// Test that reads alternating between two archives answer each archive's bytes.
TEST_F(SevenZipArchiveTest, AlternatingArchives) {
  TempFolder folder;
  makePackage(folder.path() / "a.qbx", "a ");
  makePackage(folder.path() / "b.qbx", "b ");
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(itemBytes(i, "a "), read((folder.path() / "a.qbx").string(), itemName(i)));
    EXPECT_EQ(itemBytes(i, "b "), read((folder.path() / "b.qbx").string(), itemName(i)));
  }
}

// Test that an archive error closes the open handle: the next read opens the archive again and succeeds.
TEST_F(SevenZipArchiveTest, ErrorClosesTheHandle) {
  TempFolder folder;
  writeFile(folder.path() / "c" / "a.obj", "v 1 0 0\nfirst item\n");
  writeFile(folder.path() / "c" / "b.obj", "v 2 0 0\nsecond item\n");
  make7z(folder.path() / "c", folder.path() / "stored.qbx", "-mx0 -mhc=off");
  std::string bytes = readFile(folder.path() / "stored.qbx");
  const size_t at = bytes.find("first item");
  ASSERT_NE(std::string::npos, at);
  bytes[at] ^= 0x20;
  const std::string archive = (folder.path() / "flipped.qbx").string();
  writeFile(archive, bytes);

  const uint64_t before = getSevenZipArchiveOpenCount();
  EXPECT_THROW(read(archive, "a.obj"), std::runtime_error);
  EXPECT_EQ("v 2 0 0\nsecond item\n", read(archive, "b.obj"));
  EXPECT_EQ(before + 2, getSevenZipArchiveOpenCount());

  // A damaged item met on the way to another fails nothing: the archive is
  // read again passing items unread.
  const std::string copy = (folder.path() / "flipped-copy.qbx").string();
  writeFile(copy, bytes);
  EXPECT_EQ("v 2 0 0\nsecond item\n", read(copy, "b.obj"));
  EXPECT_EQ(before + 4, getSevenZipArchiveOpenCount());
  EXPECT_THROW(read(copy, "a.obj"), std::runtime_error);
}

// Test that unregistering the plug-in's factories closes the open archive.
TEST_F(SevenZipArchiveTest, UnregistrationClosesTheArchive) {
  EXPECT_EQ(itemBytes(indexOf(sListing[0])), read(path("solid.qbx"), sListing[0]));
  const uint64_t before = getSevenZipArchiveOpenCount();
  unregisterExtensionFactories(nullptr);
  EXPECT_EQ(itemBytes(indexOf(sListing[1])), read(path("solid.qbx"), sListing[1]));
  EXPECT_EQ(before + 1, getSevenZipArchiveOpenCount());
}
