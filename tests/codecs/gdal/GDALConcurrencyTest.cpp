/*
 * Eight threads run image decodes at once, and each decode must return exactly the warning its own
 * bytes provoke. The Python script writes w0.png to w7.png, whose broken chunks are named vrAa to
 * vrAh, so a warning text identifies its file. The first test gives each thread a different file,
 * the second gives them all the same bytes. Drivers are registered and the allowed list refreshed
 * before a thread starts, and results are judged only after the joins.
 */
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "support/InPlaceStreamBuffer.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrdx/Texture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

// Each PNG has a private chunk with a broken checksum, so the image library
// warns "libpng: <chunk>: CRC error" with a name of its own per file.
const char* const MAKE_PNGS = R"(
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
raw = b"".join(b"\0" + bytes([i * 10] * 4) for i in range(4))
for i in range(8):
    name = ("vrA" + "abcdefgh"[i]).encode()
    broken = chunk(name, b"x")[:-4] + b"\0\0\0\0"
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 0, 0, 0, 0)) + broken
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(f"{sys.argv[1]}/w{i}.png", "wb").write(png)
)";

TEST(GDALConcurrency, EachDecodeKeepsItsOwnWarnings) {
  VRD_REQUIRE_PYTHON();
  GDAL::registerDriversIfNone();
  GDAL::refreshAllowedDrivers();
  vrdtest::TempFolder folder("vrd-gdal-threads-");
  vrdtest::runProgram(VRD_PYTHON3, {"-c", MAKE_PNGS, folder.path().string()});
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i)
    files.push_back(vrdtest::readFile(folder.path() / ("w" + std::to_string(i) + ".png")));
  // One slot per thread, sized before the threads start: each thread touches only its own element
  // and the vector never reallocates. An empty string means no failure so far.
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Thread 2 reads w2.png and so expects "libpng: vrAc: CRC error".
      const std::wstring expected = std::wstring(L"libpng: vrA") + L"abcdefgh"[t] + L": CRC error";
      GDAL::GDALTextureDecoder decoder;
      // Up to 40 decodes raise the chance that threads overlap; the loop ends after the first
      // round that fails.
      for (int round = 0; round < 40 && failures[t].empty(); ++round) {
        std::vector<std::shared_ptr<vrdx::Content>> results;
        std::istringstream stream(files[static_cast<size_t>(t)]);
        std::wstring warnings;
        try {
          // The key is the same in every thread though the bytes differ, so it cannot tell the
          // decodes apart.
          decoder.decode(results, stream, nullptr, L"memory://1/2/w.png", nullptr, warnings);
        } catch (const std::exception& e) {
          // An exception leaving a thread's function would terminate the process, so it becomes a
          // message.
          failures[t] = e.what();
        }
        if (warnings != expected)
          failures[t] = "warnings of another decode in thread " + std::to_string(t);
      }
    });
  }
  // The lambdas hold references to files and failures, so every thread must end before these are
  // read or destroyed.
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(failures[t], "") << t;
}

// Test eight threads decoding one block of bytes at once, each through its
// own stream over it: every decode sees the whole image and its own
// warning.
TEST(GDALConcurrency, OneSharedBlockDecodedOnEveryThread) {
  VRD_REQUIRE_PYTHON();
  GDAL::registerDriversIfNone();
  GDAL::refreshAllowedDrivers();
  vrdtest::TempFolder folder("vrd-gdal-shared-");
  vrdtest::runProgram(VRD_PYTHON3, {"-c", MAKE_PNGS, folder.path().string()});
  const std::string bytes = vrdtest::readFile(folder.path() / "w0.png");
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      GDAL::GDALTextureDecoder decoder;
      for (int round = 0; round < 40 && failures[t].empty(); ++round) {
        std::vector<std::shared_ptr<vrdx::Content>> results;
        vrdtest::InPlaceStreamBuffer buffer(bytes);
        std::istream stream(&buffer);
        std::wstring warnings;
        try {
          decoder.decode(results, stream, nullptr, L"memory://1/2/w.png", nullptr, warnings);
          // With no result, at(0) throws and the handler below records it; content that is no
          // texture gives null.
          const auto* texture = dynamic_cast<const vrdx::Texture*>(results.at(0).get());
          if (texture == nullptr || texture->getWidth() != 4 || texture->getHeight() != 4)
            failures[t] = "not the 4 x 4 image";
        } catch (const std::exception& e) {
          failures[t] = e.what();
        }
        // Compared only when nothing has failed yet, so an exception or a wrong size keeps its own
        // message.
        if (failures[t].empty() && warnings != L"libpng: vrAa: CRC error")
          failures[t] = "warnings of another decode";
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(failures[t], "") << t;
}

} // namespace
