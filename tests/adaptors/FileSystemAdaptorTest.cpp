//===- tests/adaptors/FileSystemAdaptorTest.cpp - Streams on plain files --===//
#include "adaptors/FileSystemAdaptor.h"

#include "adaptors/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vrdtest;

// Test that an existing file is read whole, in binary mode.
TEST(FileSystemAdaptor, ReadsFileBytes) {
  TempFolder folder;
  const std::string bytes("a\0b\r\nc\xff", 7);
  writeFile(folder.path() / "my file.bin", bytes);
  FileSystemAdaptor adaptor;
  std::istream* stream = adaptor.createStream(fileURI(folder.path() / "my file.bin"));
  ASSERT_NE(nullptr, stream);
  EXPECT_EQ(bytes, readStream(*stream));
  adaptor.destroyStream(stream);
  adaptor.destroyStream(nullptr);
}

// Test that a missing file throws the documented invalid_argument.
TEST(FileSystemAdaptor, MissingFileThrows) {
  TempFolder folder;
  const std::string path = (folder.path() / "none.obj").string();
  FileSystemAdaptor adaptor;
  try {
    adaptor.createStream(fileURI(path));
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ("URI does not represent an existing file: " + path, e.what());
  }
}

// Test that a folder gives a stream in a failed state, not an exception.
TEST(FileSystemAdaptor, FolderGivesFailedStream) {
  TempFolder folder;
  FileSystemAdaptor adaptor;
  std::istream* stream = nullptr;
  ASSERT_NO_THROW(stream = adaptor.createStream(fileURI(folder.path())));
  ASSERT_NE(nullptr, stream);
  // What the stream resolve checks before decoding.
  EXPECT_FALSE(stream->good());
  adaptor.destroyStream(stream);
}

// Test that a path holding a NUL is refused, even though the file named by the
// text before the NUL exists: the C library would open that one instead.
TEST(FileSystemAdaptor, PathWithNulIsRefused) {
  TempFolder folder;
  writeFile(folder.path() / "x", "secret");
  FileSystemAdaptor adaptor;
  const auto uri = vrdx::URI::create(fileURI(folder.path())->wstring() + L"/x%00.txt");
  ASSERT_TRUE(uri->isValid());
  try {
    adaptor.destroyStream(adaptor.createStream(uri));
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ("URI does not represent an existing file: " + (folder.path() / "x").string() + "%00.txt", e.what());
  }
}
