//===- tests/adaptors/SevenZipStreamAdaptorTest.cpp - Items of packages ---===//
#include "adaptors/ArchiveStreamAdaptors.h"

#include "adaptors/ArchiveFixtures.h"
#include "adaptors/ResolveMapProviders.h"
#include "adaptors/SevenZipArchive.h"

#include "vrd/ResolveMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace vrdtest;
namespace fs = std::filesystem;

namespace {

class SevenZipStreamAdaptorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    sFolder = new TempFolder();
    const fs::path contents = sFolder->path() / "contents";
    writePackageItems(contents);
    make7z(contents, sFolder->path() / "pkg.qbx");
    fs::copy_file(sFolder->path() / "pkg.qbx", sFolder->path() / "other.7z");
    make7z(contents, sFolder->path() / "stored.qbx", "-mx0 -mhc=off");
    runCommand("bsdtar --format 7zip -cf " + quoted((sFolder->path() / "bsdtar.qbx").string()) + " -C " +
               quoted(contents.string()) + " bin .ws assets data emptydir");
  }
  static void TearDownTestSuite() {
    delete sFolder;
    sFolder = nullptr;
  }
  static fs::path path(const std::string& name) { return sFolder->path() / name; }

  // The text of the exception createStream throws for \p item of \p archive.
  template <typename Exception> static std::string failureOf(const fs::path& archive, const std::string& item) {
    SevenZipStreamAdaptor adaptor;
    try {
      std::istream* stream = adaptor.createStream(itemURI(L"qbx", archive, item));
      adaptor.destroyStream(stream);
    } catch (const Exception& e) {
      return e.what();
    }
    return "no exception";
  }

  static TempFolder* sFolder;
};

TempFolder* SevenZipStreamAdaptorTest::sFolder = nullptr;

} // namespace

// Test that every file item of archives from 7zz and bsdtar reads back with the bytes that 7zz extracts, under both
// schemes.
TEST_F(SevenZipStreamAdaptorTest, ItemBytesEqualOracle) {
  SevenZipStreamAdaptor adaptor;
  for (const char* archive : {"pkg.qbx", "other.7z", "stored.qbx", "bsdtar.qbx"}) {
    const std::set<std::string> files = oracle7zFiles(path(archive));
    EXPECT_EQ(7u, files.size()) << archive;
    for (const std::string& item : files) {
      if (item == "assets/empty.obj")
        continue;
      const std::string expected = oracle7zBytes(path(archive), item);
      for (const wchar_t* scheme : {L"qbx", L"sevenzip"}) {
        std::istream* stream = adaptor.createStream(itemURI(scheme, path(archive), item));
        EXPECT_EQ(expected, readStream(*stream)) << archive << " " << item;
        adaptor.destroyStream(stream);
      }
    }
  }
}

// Test that a percent escape in the URI path finds the item with the blank, and item names compare case-sensitively.
TEST_F(SevenZipStreamAdaptorTest, ItemPathDecodingAndCase) {
  SevenZipStreamAdaptor adaptor;
  const auto uri = vrdx::URI::create(L"qbx:" + fileURI(path("pkg.qbx"))->wstring() + L"!/assets/my%20tree.obj");
  std::istream* stream = adaptor.createStream(uri);
  EXPECT_EQ("v 0 0 1\n", readStream(*stream));
  adaptor.destroyStream(stream);
  EXPECT_EQ("Could not read item '/assets/A.obj' in archive '" + path("pkg.qbx").string() + "'.",
            failureOf<std::invalid_argument>(path("pkg.qbx"), "assets/A.obj"));
}

// Test that a missing item and an empty item give the same invalid_argument.
TEST_F(SevenZipStreamAdaptorTest, MissingAndEmptyItems) {
  const std::string archive = path("pkg.qbx").string();
  EXPECT_EQ("Could not read item '/assets/none.obj' in archive '" + archive + "'.",
            failureOf<std::invalid_argument>(path("pkg.qbx"), "assets/none.obj"));
  EXPECT_EQ("Could not read item '/assets/empty.obj' in archive '" + archive + "'.",
            failureOf<std::invalid_argument>(path("pkg.qbx"), "assets/empty.obj"));
  EXPECT_EQ("Could not read item '/emptydir' in archive '" + archive + "'.",
            failureOf<std::invalid_argument>(path("pkg.qbx"), "emptydir"));
  // A URI that ends at "!" names no item.
  SevenZipStreamAdaptor adaptor;
  const auto noItem = vrdx::URI::create(L"qbx:" + fileURI(path("pkg.qbx"))->wstring() + L"!");
  try {
    adaptor.destroyStream(adaptor.createStream(noItem));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ("Could not read item '' in archive '" + archive + "'.", std::string(e.what()));
  }
}

// Test that an item path that is empty is refused before the archive is opened: a missing archive gives the same
// invalid_argument, not an archive error.
TEST_F(SevenZipStreamAdaptorTest, EmptyItemPathIsRefusedFirst) {
  SevenZipStreamAdaptor adaptor;
  const fs::path missing = path("none.qbx");
  try {
    adaptor.destroyStream(adaptor.createStream(vrdx::URI::create(L"qbx:" + fileURI(missing)->wstring() + L"!")));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ("Could not read item '' in archive '" + missing.string() + "'.", std::string(e.what()));
  }
}

// Test that a NUL in the archive path or the item path never opens what the text before it names.
TEST_F(SevenZipStreamAdaptorTest, NulInPathsIsRefused) {
  SevenZipStreamAdaptor adaptor;
  // The package exists under the name before the NUL.
  const std::wstring archiveText = fileURI(path("pkg.qbx"))->wstring() + L"%00x.qbx";
  try {
    adaptor.destroyStream(adaptor.createStream(vrdx::URI::create(L"qbx:" + archiveText + L"!/assets/a.obj")));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ("error while reading 7zip archive: Failed to open '" + path("pkg.qbx").string() + "%00x.qbx'",
              std::string(e.what()));
  }
  // The item "assets/a.obj" exists; "assets/a.obj\0x" does not.
  try {
    adaptor.destroyStream(
        adaptor.createStream(vrdx::URI::create(L"qbx:" + fileURI(path("pkg.qbx"))->wstring() + L"!/assets/a.obj%00x")));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ("Could not read item '/assets/a.obj%00x' in archive '" + path("pkg.qbx").string() + "'.",
              std::string(e.what()));
  }
}

// Test that damaged and missing archives throw archive errors and release the lock.
TEST_F(SevenZipStreamAdaptorTest, ArchiveErrors) {
  const std::string whole = readFile(path("pkg.qbx"));
  TempFolder folder;
  writeFile(folder.path() / "truncated.qbx", whole.substr(0, whole.size() / 2));
  const std::string truncated = failureOf<std::runtime_error>(folder.path() / "truncated.qbx", "bin/city.srb");
  EXPECT_EQ(0u, truncated.find("error while reading 7zip archive: ")) << truncated;
  EXPECT_GT(truncated.size(), std::string("error while reading 7zip archive: ").size());

  const std::string missing = failureOf<std::runtime_error>(folder.path() / "none.qbx", "bin/city.srb");
  EXPECT_EQ(0u, missing.find("error while reading 7zip archive: ")) << missing;

  // The lock is free again.
  ASSERT_TRUE(getArchiveMutex().try_lock());
  getArchiveMutex().unlock();
}

// Test that a flipped byte inside a stored item's data is an archive error, never the corrupted bytes.
TEST_F(SevenZipStreamAdaptorTest, FlippedByteInStoredItem) {
  std::string bytes = readFile(path("stored.qbx"));
  const size_t at = bytes.find("v 1 0 0");
  ASSERT_NE(std::string::npos, at);
  bytes[at] ^= 0x20;
  TempFolder folder;
  writeFile(folder.path() / "flipped.qbx", bytes);
  const std::string text = failureOf<std::runtime_error>(folder.path() / "flipped.qbx", ".ws/Lib/assets/lamp.obj");
  EXPECT_EQ(0u, text.find("error while reading 7zip archive: ")) << text;
}

// Test that an item whose header declares 0x7FFFFFF0 bytes over 1000 stored ones fails quickly with little memory.
TEST_F(SevenZipStreamAdaptorTest, HugeDeclaredSize) {
  TempFolder folder;
  writeFile(folder.path() / "c" / "h.bin", std::string(1000, 'h'));
  make7z(folder.path() / "c", folder.path() / "h.qbx", "-mx0 -mhc=off");
  // Rewrites the folder's unpack size (1000, coded 83 E8) as 0x7FFFFFF0 in
  // the uncompressed header and fixes the header checksums.
  const std::string script = "import sys, struct, zlib\n"
                             "path = sys.stdin.read()\n"
                             "data = bytearray(open(path, 'rb').read())\n"
                             "off, size, crc = struct.unpack_from('<QQI', data, 12)\n"
                             "header = bytes(data[32 + off:32 + off + size])\n"
                             "old = bytes([0x0C, 0x83, 0xE8])\n"
                             "assert header.count(old) == 1\n"
                             "header = header.replace(old, bytes([0x0C, 0xF0, 0xF0, 0xFF, 0xFF, 0x7F]))\n"
                             "struct.pack_into('<QQI', data, 12, off, len(header), zlib.crc32(header))\n"
                             "struct.pack_into('<I', data, 8, zlib.crc32(bytes(data[12:32])))\n"
                             "open(path, 'wb').write(bytes(data[:32 + off]) + header)\n";
  runPython(script, (folder.path() / "h.qbx").string());
  ASSERT_NE(std::string::npos,
            runCommand("7zz l -slt " + quoted((folder.path() / "h.qbx").string())).find("Size = 2147483632"));
  const long before = peakResidentKiB();
  const std::string text = failureOf<std::exception>(folder.path() / "h.qbx", "h.bin");
  EXPECT_TRUE(text == "Could not read item '/h.bin' in archive '" + (folder.path() / "h.qbx").string() + "'." ||
              text.rfind("error while reading 7zip archive: ", 0) == 0)
      << text;
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

// Test that threads reading two packages never run archive code at the same time.
TEST_F(SevenZipStreamAdaptorTest, ArchiveWorkIsSerialised) {
  ArchiveRegion::resetPeakOccupancy();
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      SevenZipStreamAdaptor adaptor;
      const fs::path archive = path(t % 2 == 0 ? "pkg.qbx" : "stored.qbx");
      for (int i = 0; i < 5; ++i) {
        std::istream* stream = adaptor.createStream(itemURI(L"qbx", archive, "data/big.bin"));
        if (readStream(*stream).size() != 1200 * 1024)
          ++failures;
        adaptor.destroyStream(stream);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(1, ArchiveRegion::getPeakOccupancy());
}

// Test that the header check of the provider takes no archive lock.
TEST_F(SevenZipStreamAdaptorTest, HeaderCheckTakesNoLock) {
  TempFolder folder;
  writeFile(folder.path() / "t.qbx", "this is a text file, not an archive\n");
  std::unique_lock<std::mutex> held(getArchiveMutex());
  auto result = std::async(std::launch::async, [&] {
    SevenZipResolveMapProvider provider;
    return provider.createResolveMap(fileURI(folder.path() / "t.qbx"));
  });
  const bool finished = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  held.unlock();
  EXPECT_TRUE(finished);
  EXPECT_EQ(nullptr, result.get());
}
