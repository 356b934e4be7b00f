//===- tests/core/callbacks/FileOutputCallbacksTest.cpp - File outputs ----===//
#include "CallbacksTestSupport.h"
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrd::FileOutputCallbacks;
using vrd::SimpleOutputCallbacks;
using vrdtest::ObjectPtr;
using vrdtest::readFile;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
namespace fs = std::filesystem;

// Runs the file-backed output callbacks against real files in a temporary folder and checks
// statuses, logged lines and bytes on disk. SetUp makes an existing base directory, a factory
// creates the callbacks for a given base, and the helpers drive open, write and close through the
// handle that open returns. Tests that expect log lines install a recording handler before the
// calls and compare the texts exactly. Several tests also compare directory contents, so a refused
// open that still left a file or folder behind would be noticed.
class FileOutputCallbacksTest : public ::testing::Test {
protected:
  // The base sits one level below the temporary folder, so a name that climbs one step too far
  // would land in mTemp, where a listing can show it.
  void SetUp() override {
    mBase = mTemp.path() / "X";
    fs::create_directory(mBase);
  }

  // Passes no log name, so create has no file to open and is expected to succeed even for a base
  // that does not exist; a missing base shows up at the first open.
  ObjectPtr<FileOutputCallbacks> make(const fs::path& base,
                                      SimpleOutputCallbacks::StringEncoding encoding = SimpleOutputCallbacks::SE_UTF8) {
    // Starts as an error so that the check below passes only if create really stores STATUS_OK.
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    ObjectPtr<FileOutputCallbacks> callbacks(
        FileOutputCallbacks::create(util::toUTF16FromOSNarrow(base.string()).c_str(), encoding, nullptr, &status));
    EXPECT_EQ(status, vrd::STATUS_OK);
    return callbacks;
  }

  // Opens, writes and closes one output; answers the open's status.
  static vrd::Status writeOutput(FileOutputCallbacks& cb, const wchar_t* name, const std::string& bytes,
                                 SimpleOutputCallbacks::OpenMode mode = SimpleOutputCallbacks::REPLACE) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const uint64_t handle = cb.open(L"enc", vrd::CT_GEOMETRY, name, SimpleOutputCallbacks::SE_UTF8, mode, &status);
    // Handle 0 means that open failed. The status goes back to the caller without a test failure,
    // because some tests expect the refusal.
    if (handle == 0)
      return status;
    // Errors of write and close fail the test here and are not part of the returned status.
    EXPECT_EQ(cb.write(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), vrd::STATUS_OK);
    EXPECT_EQ(cb.close(handle, nullptr, 0), vrd::STATUS_OK);
    return status;
  }

  // Opens a UTF-8 output in mode REPLACE.
  static uint64_t openOutput(FileOutputCallbacks& cb, const wchar_t* name, vrd::Status* status) {
    return cb.open(L"enc", vrd::CT_GEOMETRY, name, SimpleOutputCallbacks::SE_UTF8, SimpleOutputCallbacks::REPLACE,
                   status);
  }

  // Uses the same conversion as make, so paths in expected messages match the base that the
  // callbacks were given.
  static std::wstring wide(const fs::path& p) { return util::toUTF16FromOSNarrow(p.string()); }

  // GoogleTest builds a new fixture for each test, so tests do not see each other's files.
  vrdtest::TempFolder mTemp;
  fs::path mBase;
};

// Test that names join the base with "/", read "\" as "/", and create the missing sub folder.
TEST_F(FileOutputCallbacksTest, NamesJoinTheBaseDirectory) {
  auto cb = make(mBase);
  const struct {
    const wchar_t* name;
    // Expected path below the base. It also serves as the content written, so bytes that ended up
    // in the wrong file would be noticed.
    const char* relative;
  } cases[] = {{L"a.obj", "a.obj"}, {L"/b.obj", "b.obj"}, {L"sub/c.obj", "sub/c.obj"}, {L"sub\\d.obj", "sub/d.obj"}};
  for (const auto& c : cases) {
    ASSERT_EQ(writeOutput(*cb, c.name, c.relative), vrd::STATUS_OK);
    EXPECT_EQ(readFile(mBase / c.relative), c.relative);
  }
  // The complete listing shows that "/b.obj" landed in the base and that the backslash in the last
  // name became a folder separator. The folder "sub" is created by the third case and reused by
  // the fourth.
  EXPECT_EQ(vrdtest::listTree(mBase), (std::vector<std::string>{"a.obj", "b.obj", "sub", "sub/c.obj", "sub/d.obj"}));
  EXPECT_TRUE(cb->canSeek());
}

// Test that a missing base directory fails with status 8 and the open error line, and creates nothing.
TEST_F(FileOutputCallbacksTest, MissingBaseDirectoryFailsAndCreatesNothing) {
  RecordingLogHandler log;
  ScopedLogHandler scope(log);
  // The base is tried with and without a trailing slash; both must yield the same message, with a
  // single "/" before "sub".
  for (const fs::path& missing : {mBase / "missing", fs::path((mBase / "missing").string() + "/")}) {
    // Cleared in each round, since the check below expects exactly one record.
    log.clear();
    auto cb = make(missing);
    // Starts as OK so that the error must come from open itself.
    vrd::Status status = vrd::STATUS_OK;
    EXPECT_EQ(openOutput(*cb, L"sub/a.obj", &status), 0u);
    EXPECT_EQ(status, vrd::STATUS_COULD_NOT_OPEN_FILE);
    const std::vector<RecordingLogHandler::Record> records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              L"Could not open file '" + wide(mBase) + L"/missing/sub/a.obj', error = 2 ('No such file or directory')");
    EXPECT_EQ(records[0].level, vrd::LOG_ERROR);
    // Open creates missing sub folders only below an existing base; it must not create the base.
    EXPECT_FALSE(fs::exists(mBase / "missing"));
  }
}

// Test that mode 1 refuses an existing file silently, mode 0 replaces it and a null name fails with 8.
TEST_F(FileOutputCallbacksTest, OpenModesAndNullName) {
  RecordingLogHandler log;
  ScopedLogHandler scope(log);
  auto cb = make(mBase);
  vrdtest::writeFile(mBase / "a.obj", "old content");
  EXPECT_EQ(writeOutput(*cb, L"a.obj", "new", SimpleOutputCallbacks::IF_NOT_EXISTING), vrd::STATUS_FILE_ALREADY_EXISTS);
  EXPECT_EQ(readFile(mBase / "a.obj"), "old content");
  // An existing file is an expected outcome of this mode, reported by status alone.
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ(writeOutput(*cb, L"fresh.obj", "new", SimpleOutputCallbacks::IF_NOT_EXISTING), vrd::STATUS_OK);
  EXPECT_EQ(readFile(mBase / "fresh.obj"), "new");
  EXPECT_EQ(writeOutput(*cb, L"a.obj", "new"), vrd::STATUS_OK);
  EXPECT_EQ(readFile(mBase / "a.obj"), "new");
  // Mode 5 is neither of the two modes used above and must act like REPLACE, so "new" becomes
  // "newer".
  EXPECT_EQ(writeOutput(*cb, L"a.obj", "newer", SimpleOutputCallbacks::OpenMode(5)), vrd::STATUS_OK);
  EXPECT_EQ(readFile(mBase / "a.obj"), "newer");

  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(openOutput(*cb, nullptr, &status), 0u);
  EXPECT_EQ(status, vrd::STATUS_COULD_NOT_OPEN_FILE);
  // This is the only line of the whole test, which also confirms that the successful opens logged
  // nothing.
  ASSERT_EQ(log.texts(), std::vector<std::wstring>{L"Could not open file (nullptr ptr)"});
}

// Test that names leaving the base directory fail with 8 and an error line, and create nothing anywhere.
TEST_F(FileOutputCallbacksTest, NamesLeavingTheBaseAreRefused) {
  RecordingLogHandler log;
  ScopedLogHandler scope(log);
  auto cb = make(mBase);
  // Taken from the folder above the base, so that it covers files that escape by one level as well
  // as a stray "sub" inside the base.
  const std::vector<std::string> before = vrdtest::listTree(mTemp.path());
  // Named after the unique temporary folder, so that nothing else in its
  // parent can carry the name.
  const std::wstring leaf = mTemp.path().filename().wstring() + L"-escaped";
  // Counted from the base, the first four names end one level up, in the temporary folder:
  // "sub/../../" goes down one and up two. The last goes down one and up three, which ends in the
  // parent of the temporary folder.
  for (const std::wstring& name :
       {L"../" + leaf, L"sub/../../" + leaf, L"/../" + leaf, L"..\\" + leaf, L"sub\\..\\..\\..\\" + leaf}) {
    log.clear();
    vrd::Status status = vrd::STATUS_OK;
    EXPECT_EQ(openOutput(*cb, name.c_str(), &status), 0u);
    EXPECT_EQ(status, vrd::STATUS_COULD_NOT_OPEN_FILE) << name;
    // The message quotes the name as it was passed in, with its backslashes and leading slash
    // unchanged.
    EXPECT_EQ(log.texts(), std::vector<std::wstring>{L"Could not open file '" + name +
                                                     L"': the name leaves the base directory '" + wide(mBase) + L"'"});
  }
  EXPECT_EQ(vrdtest::listTree(mTemp.path()), before);
  // The listing above does not reach the parent folder, so the target of the last name needs its
  // own check.
  EXPECT_FALSE(fs::exists(mTemp.path().parent_path() / leaf));
}

// Test that an empty base directory uses names as given, absolute ones included, but still refuses climbing "..".
TEST_F(FileOutputCallbacksTest, EmptyBaseDirectoryUsesNamesAsGiven) {
  RecordingLogHandler log;
  ScopedLogHandler scope(log);
  auto cb = make(fs::path());
  const std::wstring absolute = wide(mBase / "abs.obj");
  ASSERT_EQ(writeOutput(*cb, absolute.c_str(), "abs"), vrd::STATUS_OK);
  EXPECT_EQ(readFile(mBase / "abs.obj"), "abs");
  vrd::Status status = vrd::STATUS_OK;
  // With an empty base this name would resolve against the working directory of the test process,
  // hence the distinctive file name.
  EXPECT_EQ(openOutput(*cb, L"../vrd-never-written.obj", &status), 0u);
  EXPECT_EQ(status, vrd::STATUS_COULD_NOT_OPEN_FILE);
  EXPECT_EQ(log.texts(), std::vector<std::wstring>{L"Could not open file '../vrd-never-written.obj': the name leaves "
                                                   L"the base directory ''"});
}

// Test that close answers 9 for a handle closed before or never issued.
TEST_F(FileOutputCallbacksTest, CloseOfUnknownHandlesAnswers9) {
  auto cb = make(mBase);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const uint64_t handle = openOutput(*cb, L"a.obj", &status);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(cb->close(handle, nullptr, 0), vrd::STATUS_OK);
  // The first close ends the life of the handle, so the same value must now be treated as unknown.
  EXPECT_EQ(cb->close(handle, nullptr, 0), vrd::STATUS_COULD_NOT_CLOSE_FILE);
  int local = 0;
  // The address of a live variable looks like a plausible pointer but was never issued by open, so
  // close must recognize handles by more than a readable address.
  EXPECT_EQ(cb->close(reinterpret_cast<uint64_t>(&local), nullptr, 0), vrd::STATUS_COULD_NOT_CLOSE_FILE);
  EXPECT_EQ(cb->close(0, nullptr, 0), vrd::STATUS_COULD_NOT_CLOSE_FILE);
  EXPECT_EQ(cb->close(0xDEADBEEF, nullptr, 0), vrd::STATUS_COULD_NOT_CLOSE_FILE);
}

// Test that seek and tell reach beyond 2 GiB: a byte written at 3 GiB makes a file of 3 GiB + 1.
TEST_F(FileOutputCallbacksTest, SeekAndTellBeyondTwoGigabytes) {
  auto cb = make(mBase);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const uint64_t handle = openOutput(*cb, L"sparse.bin", &status);
  ASSERT_NE(handle, 0u);
  // The cast comes before the shift because 3 << 30 is 3221225472, which does not fit in a 32-bit
  // int.
  const int64_t threeGiB = int64_t(3) << 30;
  EXPECT_EQ(cb->seek(handle, threeGiB, SimpleOutputCallbacks::SO_BEGIN), vrd::STATUS_OK);
  // Reset so that the check after tell shows that tell stores the status.
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(cb->tell(handle, &status), 3221225472);
  EXPECT_EQ(status, vrd::STATUS_OK);
  const uint8_t byte = 7;
  EXPECT_EQ(cb->write(handle, &byte, 1), vrd::STATUS_OK);
  // The file is now 3221225473 bytes long, so two before the end is 3221225471.
  EXPECT_EQ(cb->seek(handle, -2, SimpleOutputCallbacks::SO_END), vrd::STATUS_OK);
  EXPECT_EQ(cb->tell(handle, nullptr), 3221225471);
  // One step forward from 3221225471 returns to the offset of the byte written above.
  EXPECT_EQ(cb->seek(handle, 1, SimpleOutputCallbacks::SO_CURRENT), vrd::STATUS_OK);
  EXPECT_EQ(cb->tell(handle, nullptr), 3221225472);
  // A position before the start of the file is refused.
  EXPECT_EQ(cb->seek(handle, -1, SimpleOutputCallbacks::SO_BEGIN), vrd::STATUS_FILE_SEEK_FAILED);
  EXPECT_EQ(cb->close(handle, nullptr, 0), vrd::STATUS_OK);
  // The size is the offset of the single byte plus one; the later seeks do not change it.
  EXPECT_EQ(fs::file_size(mBase / "sparse.bin"), 3221225473u);
}

// Test that destroying the callbacks closes files still open, with their buffered contents complete.
TEST_F(FileOutputCallbacksTest, DestroyClosesOpenFiles) {
  auto cb = make(mBase);
  for (const wchar_t* name : {L"one.txt", L"two.txt"}) {
    const uint64_t handle =
        cb->open(L"enc", vrd::CT_STRING, name, SimpleOutputCallbacks::SE_UTF8, SimpleOutputCallbacks::REPLACE, nullptr);
    // The handle is dropped without a close on purpose, which leaves the file open for the
    // destructor to finish.
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(cb->write(handle, L"abc\n"), vrd::STATUS_OK);
  }
  // The files may be read only after this point, since text still in a buffer need not be on disk
  // before the object is gone.
  cb.reset();
  // The text overload of write turns "\n" into "\r\n", so four characters become five bytes.
  EXPECT_EQ(readFile(mBase / "one.txt"), "abc\r\n");
  EXPECT_EQ(readFile(mBase / "two.txt"), "abc\r\n");
}

// Test that create opens the generate-error log at once, replacing an existing file.
TEST_F(FileOutputCallbacksTest, CreateOpensTheGenerateErrorLog) {
  vrdtest::writeFile(mBase / "gen.log", "old");
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  ObjectPtr<FileOutputCallbacks> cb(
      FileOutputCallbacks::create(wide(mBase).c_str(), SimpleOutputCallbacks::SE_UTF16, L"gen.log", &status));
  ASSERT_TRUE(cb);
  EXPECT_EQ(status, vrd::STATUS_OK);
  // Read before any error is reported: the old content must already be gone, and no byte order
  // mark is in the file yet.
  EXPECT_EQ(readFile(mBase / "gen.log"), "");
  EXPECT_EQ(cb->generateError(3, vrd::STATUS_FILE_NOT_FOUND, L"bad"), vrd::STATUS_OK);
  cb.reset();
  // The first text brings the little-endian byte order mark FF FE with it. STATUS_FILE_NOT_FOUND
  // appears as its number, 6.
  EXPECT_EQ(vrdtest::hex(readFile(mBase / "gen.log")),
            vrdtest::hex(std::string("\xFF\xFE", 2) + vrdtest::utf16le("error at shape 3 (status 6): bad\r\n")));
}

// Test that a generate-error log that cannot be opened makes create fail with the open's status and the frame's lines.
TEST_F(FileOutputCallbacksTest, CreateFailsWhenTheLogCannotBeOpened) {
  RecordingLogHandler log;
  ScopedLogHandler scope(log);
  vrd::Status status = vrd::STATUS_OK;
  const std::wstring missing = wide(mBase / "missing");
  // A raw pointer is enough here, because a failed create returns null and leaves nothing to own.
  FileOutputCallbacks* cb =
      FileOutputCallbacks::create(missing.c_str(), SimpleOutputCallbacks::SE_UTF8, L"gen.log", &status);
  EXPECT_EQ(cb, nullptr);
  EXPECT_EQ(status, vrd::STATUS_COULD_NOT_OPEN_FILE);
  // The order matters: first the failed open with its full path, then the exception text with the
  // log name as given, then the status line.
  EXPECT_EQ(log.texts(), (std::vector<std::wstring>{
                             L"Could not open file '" + missing + L"/gen.log', error = 2 ('No such file or directory')",
                             L"vrd::FileOutputCallbacks::create failed, exception caught: 'Could not open file. Failed "
                             L"to open a generate error log file/block at gen.log'",
                             L"Status code = 8 = Could not open file."}));
  EXPECT_FALSE(fs::exists(mBase / "missing"));

  // A null base gives a different status from a failed open. The variable still holds 8 from the
  // call before, so create must overwrite it.
  EXPECT_EQ(FileOutputCallbacks::create(nullptr, SimpleOutputCallbacks::SE_UTF8, nullptr, &status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_UNSPECIFIED_ERROR);
}

// Test the XML description and the short-buffer status.
TEST_F(FileOutputCallbacksTest, ToXML) {
  // The folder need not exist, as nothing is opened. The "&" in its name must come out as "&amp;"
  // in the XML.
  auto cb = make(mBase / "a&b");
  const std::string expected = "<FileOutputCallbacks>\n\t<attribute key=\"baseDir\" value=\"" + (mBase / "a").string() +
                               "&amp;b\" type=\"str\"/>\n</FileOutputCallbacks>";
  // Filled with 'x' so that the string comparison works only if toXML writes the terminating zero.
  std::vector<char> buffer(1000, 'x');
  // Goes in as the capacity of the buffer and comes back as the size needed, terminating zero
  // included.
  size_t size = buffer.size();
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  cb->toXML(buffer.data(), &size, &status);
  EXPECT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(std::string(buffer.data()), expected);
  EXPECT_EQ(size, expected.size() + 1);

  char small[8];
  size = sizeof(small);
  cb->toXML(small, &size, &status);
  EXPECT_EQ(status, vrd::STATUS_STRING_TRUNCATED);
  // The full size is reported even when the text is cut, so a caller can allocate that much and
  // call again.
  EXPECT_EQ(size, expected.size() + 1);
  // Eight bytes hold seven characters and the terminating zero.
  EXPECT_EQ(std::string(small), "<FileOu");
}

} // namespace
