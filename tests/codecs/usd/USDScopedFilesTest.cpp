//===- tests/codecs/usd/USDScopedFilesTest.cpp - Temporary files and folders ===//
#include "FreshTmpDir.h"

#include "codecs/usd/USDScopedFiles.h"
#include "codecs/usd/usdio/UsdzWriter.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/BuildTree.h"
#include "support/OptionTexts.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

bool isLowerHex(const std::string& text) { return text.find_first_not_of("0123456789abcdef") == std::string::npos; }

} // namespace

using USDScopedFiles = usdtest::FreshTmpDir;

// Test the name: the prefix, four groups of four digits taken from the random word high nibble first, the
// extension, in the folder TMPDIR names; the default source gives fresh lower-case digits; nothing is created.
TEST_F(USDScopedFiles, UniqueTempPathsFollowThePattern) {
  const usd::TempNameRandom fixed = [] { return uint64_t(0x0123456789abcdefULL); };
  EXPECT_EQ(tmp() / "vrd_encoder_usdz_0123_4567_89ab_cdef.usdz",
            usd::makeUniqueTempPath("vrd_encoder_usdz", ".usdz", fixed));

  const std::string first = usd::makeUniqueTempPath("vrd_encoder_usd", "").filename().string();
  const std::string second = usd::makeUniqueTempPath("vrd_encoder_usd", "").filename().string();
  EXPECT_NE(first, second);
  ASSERT_EQ(std::string("vrd_encoder_usd_").size() + 19, first.size()) << first;
  for (size_t group = 0; group < 4; ++group) {
    const size_t at = std::string("vrd_encoder_usd").size() + group * 5;
    EXPECT_EQ('_', first[at]) << first;
    EXPECT_TRUE(isLowerHex(first.substr(at + 1, 4))) << first;
  }
  EXPECT_EQ(0u, entries());
}

// Test the folders: made under TMPDIR with the name and six more characters, private to the user, unique even
// when the random source repeats itself; removed with their content when the owner goes, unless kept.
TEST_F(USDScopedFiles, ScopedDirsAreFreshAndGoWithTheirOwner) {
  const usd::TempNameRandom fixed = [] { return uint64_t(0xfedcba9876543210ULL); };
  std::filesystem::path kept;
  {
    std::unique_ptr<usd::USDScopedDir> first = usd::createScopedDir("vrd_encoder_usd", false, fixed);
    std::unique_ptr<usd::USDScopedDir> second = usd::createScopedDir("vrd_encoder_usd", false, fixed);
    std::unique_ptr<usd::USDScopedDir> keep = usd::createScopedDir("vrd_encoder_usdz", true, fixed);
    ASSERT_TRUE(first && second && keep);
    EXPECT_NE(first->getPath(), second->getPath());
    const std::filesystem::path path(first->getPath());
    EXPECT_EQ(tmp(), path.parent_path());
    const std::string name = path.filename().string();
    EXPECT_EQ(0u, name.rfind("vrd_encoder_usd_fedc_ba98_7654_3210", 0)) << name;
    EXPECT_EQ(std::string("vrd_encoder_usd_fedc_ba98_7654_3210").size() + 6, name.size()) << name;
    struct stat info;
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
    std::filesystem::create_directories(path / "city" / "layers");
    std::ofstream(path / "city" / "layers" / "a.usdc") << "x";
    kept = std::filesystem::path(keep->getPath());
    std::ofstream(kept / "city.usdz") << "x";
    EXPECT_FALSE(first->isKept());
    EXPECT_TRUE(keep->isKept());
    EXPECT_EQ(3u, entries());
  }
  EXPECT_EQ(1u, entries());
  EXPECT_TRUE(std::filesystem::exists(kept / "city.usdz"));
}

// Test that a TMPDIR that is no folder makes the creation throw the file system's error.
TEST_F(USDScopedFiles, MissingTempFolderThrows) {
  setenv("TMPDIR", (tmp() / "missing").c_str(), 1);
  EXPECT_THROW(usd::createScopedDir("vrd_encoder_usd", false), std::filesystem::filesystem_error);
}

namespace {

// The names of TMPDIR's entries, sorted.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// prefix, "_", four groups of four lower-case hexadecimal digits joined by "_", then extension.
bool isTempName(const std::string& name, const std::string& prefix, const std::string& extension) {
  if (name.size() != prefix.size() + 20 + extension.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    return false;
  for (size_t group = 0; group < 4; ++group) {
    const size_t at = prefix.size() + group * 5;
    if (name[at] != '_' || !isLowerHex(name.substr(at + 1, 4)))
      return false;
  }
  return true;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string someBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = char((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Gives \p limit bytes, then fails as a broken source does.
class FailingBuffer : public std::streambuf {
public:
  explicit FailingBuffer(size_t limit) : mData(someBytes(limit)) { setg(mData.data(), mData.data(), mData.data() + mData.size()); }

protected:
  int_type underflow() override { throw std::ios_base::failure("source failed"); }

private:
  std::string mData;
};

// Runs \p body in a child process and answers its exit code (-1 when it did not exit).
int runInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 98;
    try {
      code = body();
    } catch (...) {
      code = 99;
    }
    ::_exit(code);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

constexpr uid_t kOtherUser = 65534;

std::vector<std::wstring> textsAt(const vrdtest::RecordingLogHandler& log, vrd::LogLevel level) {
  std::vector<std::wstring> texts;
  for (const auto& record : log.records())
    if (record.level == level)
      texts.push_back(record.text);
  return texts;
}

} // namespace

// Test makeUniqueTempPath's pattern for a short prefix, and createScopedDir's name: the same name for the same
// random word, followed by mkdtemp's six characters.
TEST_F(USDScopedFiles, DirNameIsTheTempNameAndSixCharacters) {
  const std::filesystem::path name = usd::makeUniqueTempPath("p", ".x");
  EXPECT_TRUE(isTempName(name.filename().string(), "p", ".x")) << name;
  EXPECT_EQ(tmp(), name.parent_path());
  EXPECT_EQ(0u, entries());
  const usd::TempNameRandom fixed = [] { return uint64_t(0x00ff00ff12345678ULL); };
  const std::string expected = usd::makeUniqueTempPath("p", "", fixed).filename().string();
  EXPECT_EQ("p_00ff_00ff_1234_5678", expected);
  const std::unique_ptr<usd::USDScopedDir> dir = usd::createScopedDir("p", false, fixed);
  const std::string made = std::filesystem::path(dir->getPath()).filename().string();
  EXPECT_EQ(0u, made.rfind(expected, 0)) << made;
  EXPECT_EQ(expected.size() + 6, made.size()) << made;
}

// Test that a folder already at the name the random source gives first is never taken: the new folder is another
// one, and the old one with its file is still whole after the new folder's owner has gone.
TEST_F(USDScopedFiles, ScopedDirNeverTakesAnExistingFolder) {
  const usd::TempNameRandom fixed = [] { return uint64_t(0x1111222233334444ULL); };
  const std::filesystem::path taken = usd::makeUniqueTempPath("vrd_encoder_usd", "", fixed);
  std::filesystem::create_directory(taken);
  writeAll(taken / "theirs.txt", "theirs");
  // Also the names mkdtemp could try: a planted folder with the six characters cannot be taken either.
  std::filesystem::create_directory(taken.string() + "AAAAAA");
  {
    const std::unique_ptr<usd::USDScopedDir> dir = usd::createScopedDir("vrd_encoder_usd", false, fixed);
    EXPECT_NE(taken.wstring(), dir->getPath());
    EXPECT_NE(taken.wstring() + L"AAAAAA", dir->getPath());
    EXPECT_EQ(3u, entries());
  }
  EXPECT_EQ((std::vector<std::string>{taken.filename().string(), taken.filename().string() + "AAAAAA"}),
            listing(tmp()));
  EXPECT_EQ("theirs", readAll(taken / "theirs.txt"));
}

// Test a file URI: the scoped file is the file itself, kept, and it survives its owner.
TEST_F(USDScopedFiles, FileUriIsUsedInPlace) {
  const std::filesystem::path file = tmp() / "scene.usdz";
  writeAll(file, "package");
  std::shared_ptr<usd::USDScopedFile> scoped = usd::createScopedFile(vrdx::URI::create(L"file:" + file.wstring()));
  ASSERT_TRUE(scoped);
  EXPECT_EQ(file.wstring(), scoped->getPath());
  EXPECT_TRUE(scoped->isKept());
  scoped.reset();
  EXPECT_EQ(std::vector<std::string>{"scene.usdz"}, listing(tmp()));
  EXPECT_EQ("package", readAll(file));
}

// Test the copy of a stream: exact bytes over several chunks; an empty stream gives an empty file that exists.
TEST_F(USDScopedFiles, DumpCopiesStreamsWhole) {
  for (const size_t size : {size_t(0), size_t(1), size_t(4096), size_t(10001)}) {
    const std::string bytes = someBytes(size);
    std::istringstream in(bytes);
    const std::filesystem::path path = tmp() / ("copy" + std::to_string(size));
    ASSERT_TRUE(usd::dumpStreamToFile(path, in)) << size;
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(bytes, readAll(path)) << size;
    struct stat info;
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
  }
}

// Test that whatever is at the path already is refused and left as it was: another user's file, a link to a
// victim file, a dangling link whose target must not appear, a folder.
TEST_F(USDScopedFiles, DumpRefusesEveryExistingEntry) {
  const std::filesystem::path victim = tmp() / "victim";
  writeAll(victim, "victim");
  const std::filesystem::path theirs = tmp() / "theirs";
  writeAll(theirs, "theirs");
  if (::geteuid() == 0) {
    ASSERT_EQ(0, ::chown(theirs.c_str(), kOtherUser, kOtherUser));
  }
  const std::filesystem::path link = tmp() / "link";
  std::filesystem::create_symlink(victim, link);
  const std::filesystem::path dangling = tmp() / "dangling";
  std::filesystem::create_symlink(tmp() / "created-through-link", dangling);
  const std::filesystem::path folder = tmp() / "folder";
  std::filesystem::create_directory(folder);

  for (const std::filesystem::path& path : {theirs, link, dangling, folder}) {
    vrdtest::RecordingLogHandler log;
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
    std::istringstream in("intruder");
    EXPECT_FALSE(usd::dumpStreamToFile(path, in)) << path;
    EXPECT_EQ(std::vector<std::wstring>{L"USD decoder: refusing to dump stream into existing file at " +
                                        path.wstring()},
              textsAt(log, vrd::LOG_ERROR))
        << path;
  }
  EXPECT_EQ("victim", readAll(victim));
  EXPECT_EQ("theirs", readAll(theirs));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(tmp() / "created-through-link"));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Test a path that cannot be created (its folder is missing): false with an error line naming the path, nothing
// made.
TEST_F(USDScopedFiles, DumpIntoMissingFolderAnswersFalse) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  std::istringstream in("bytes");
  const std::filesystem::path path = tmp() / "missing" / "copy.usdz";
  EXPECT_FALSE(usd::dumpStreamToFile(path, in));
  const std::vector<std::wstring> errors = textsAt(log, vrd::LOG_ERROR);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(0u, errors[0].rfind(L"USD decoder: could not create file at " + path.wstring() + L": ", 0))
      << vrdtest::utf8Text(errors[0].c_str());
  EXPECT_EQ(0u, entries());
}

// Test two threads dumping into one path at once, many times: exactly one of them writes the file, whole.
TEST_F(USDScopedFiles, ConcurrentDumpsHaveOneWinner) {
  const std::string bytes = someBytes(50000);
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  for (int round = 0; round < 20; ++round) {
    const std::filesystem::path path = tmp() / ("race" + std::to_string(round));
    std::atomic<int> ready{0};
    std::atomic<int> winners{0};
    auto dump = [&] {
      std::istringstream in(bytes);
      ++ready;
      while (ready.load() < 2) {
      }
      winners += usd::dumpStreamToFile(path, in) ? 1 : 0;
    };
    std::thread first(dump);
    std::thread second(dump);
    first.join();
    second.join();
    EXPECT_EQ(1, winners.load()) << round;
    EXPECT_EQ(bytes, readAll(path)) << round;
  }
  EXPECT_EQ(20u, log.textsStartingWith(L"USD decoder: refusing to dump stream into existing file at ").size());
}

// Test a source that fails after 5,000 bytes: an error line, the runtime error, and no partial file.
TEST_F(USDScopedFiles, FailingSourceLeavesNoPartialFile) {
  FailingBuffer buffer(5000);
  std::istream in(&buffer);
  const std::filesystem::path path = tmp() / "partial.usdz";
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  try {
    usd::dumpStreamToFile(path, in);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("USD decoder: error while writing stream into file", e.what());
  }
  EXPECT_EQ(std::vector<std::wstring>{L"USD decoder: error while writing stream into file at " + path.wstring()},
            textsAt(log, vrd::LOG_ERROR));
  EXPECT_EQ(0u, entries());
}

// Test a write that the file-size limit cuts short (in a child process, SIGXFSZ ignored): the runtime error and
// no partial file.
TEST_F(USDScopedFiles, ShortWriteLeavesNoPartialFile) {
  const std::filesystem::path path = tmp() / "limited.usdz";
  const int code = runInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {8192, 8192};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 77;
    std::istringstream in(someBytes(100000));
    try {
      usd::dumpStreamToFile(path, in);
      return 1;
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()) != "USD decoder: error while writing stream into file")
        return 2;
    }
    return std::filesystem::exists(path) ? 3 : 0;
  });
  EXPECT_EQ(0, code);
  EXPECT_EQ(0u, entries());
}

// Test deletions that fail, with the folders made unwritable (as another user when run as root, since root may
// write anywhere): a warning line each, the owners' destruction completes, and the entries stay.
TEST_F(USDScopedFiles, FailedDeletionsWarnAndComplete) {
  const bool root = ::geteuid() == 0;
  const std::filesystem::path base = tmp() / "shared";
  std::filesystem::create_directory(base);
  if (root) {
    ASSERT_EQ(0, ::chown(base.c_str(), kOtherUser, kOtherUser));
    ASSERT_EQ(0, ::chmod(tmp().c_str(), 0711));
  }
  const std::filesystem::path locked = base / "locked";
  const int code = runInChild([&]() -> int {
    if (root && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
      return 77;
    setenv("TMPDIR", base.c_str(), 1);
    std::filesystem::create_directory(locked);
    writeAll(locked / "copy.usdz", "copy");
    std::unique_ptr<usd::USDScopedDir> dir = usd::createScopedDir("vrd_encoder_usd", false);
    const std::filesystem::path dirPath(dir->getPath());
    writeAll(dirPath / "layer.usdc", "layer");
    if (::chmod(locked.c_str(), 0500) != 0 || ::chmod(dirPath.c_str(), 0500) != 0)
      return 78;
    auto file = std::make_shared<usd::USDScopedFile>((locked / "copy.usdz").wstring(), false);
    vrdtest::RecordingLogHandler log;
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
    file.reset();
    dir.reset();
    const std::vector<std::wstring> warnings = textsAt(log, vrd::LOG_WARNING);
    if (warnings.size() != 2)
      return 10 + int(warnings.size());
    const std::wstring fileLine = L"USD decoder: failed to delete temporary file at " + (locked / "copy.usdz").wstring() + L": ";
    const std::wstring dirLine = L"USD: failed to delete temporary directory at " + dirPath.wstring() + L": ";
    if (warnings[0].rfind(fileLine, 0) != 0 || warnings[0].size() == fileLine.size())
      return 20;
    if (warnings[1].rfind(dirLine, 0) != 0 || warnings[1].size() == dirLine.size())
      return 21;
    if (!std::filesystem::exists(locked / "copy.usdz") || !std::filesystem::exists(dirPath / "layer.usdc"))
      return 30;
    ::chmod(locked.c_str(), 0700);
    ::chmod(dirPath.c_str(), 0700);
    return 0;
  });
  ::chmod(tmp().c_str(), 0700);
  EXPECT_EQ(0, code);
}

namespace {

// A fresh TMPDIR with the core started over the adaptors plug-in (linked from src/plugins), and a ZIP archive
// at src/a.zip holding pkg.usdz.
class USDScopedFilesFromArchives : public usdtest::FreshTmpDir {
protected:
  void SetUp() override {
    FreshTmpDir::SetUp();
    const std::filesystem::path plugins = tmp() / "src" / "plugins";
    std::filesystem::create_directories(plugins);
    std::filesystem::create_symlink(std::filesystem::path(vrdtest::pluginFolder()) / "com.ostrell.vrd.adaptors.so",
                                    plugins / "com.ostrell.vrd.adaptors.so");
    const std::wstring dir = util::toUTF16FromOSNarrow(plugins.string());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    writeAll(tmp() / "src" / "entry", mEntry);
    usdio::UsdzWriter zip = usdio::UsdzWriter::createNew((tmp() / "src" / "a.zip").string());
    ASSERT_TRUE(zip);
    ASSERT_EQ("pkg.usdz", zip.addFile((tmp() / "src" / "entry").string(), "pkg.usdz"));
    ASSERT_TRUE(zip.save());
  }
  std::shared_ptr<vrdx::URI> entryUri() const {
    return vrdx::URI::create(L"zip:file:" + (tmp() / "src" / "a.zip").wstring() + L"!/pkg.usdz");
  }

  void TearDown() override {
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>();
    FreshTmpDir::TearDown();
  }

  const std::string mEntry = someBytes(9000);
  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
};

} // namespace

// Test a URI into a ZIP archive: a copy in TMPDIR named vrd_decoder_<digits>.usdz with the entry's exact bytes,
// shared, and gone with the last owner.
TEST_F(USDScopedFilesFromArchives, ArchiveEntryIsCopiedUntilTheLastOwnerGoes) {
  EXPECT_EQ(std::vector<std::string>{"src"}, listing(tmp()));
  std::shared_ptr<usd::USDScopedFile> scoped = usd::createScopedFile(entryUri());
  ASSERT_TRUE(scoped);
  EXPECT_FALSE(scoped->isKept());
  const std::filesystem::path path(scoped->getPath());
  EXPECT_EQ(tmp(), path.parent_path());
  EXPECT_TRUE(isTempName(path.filename().string(), "vrd_decoder", ".usdz")) << path;
  EXPECT_EQ(mEntry, readAll(path));
  EXPECT_EQ((std::vector<std::string>{"src", path.filename().string()}), listing(tmp()));
  std::shared_ptr<usd::USDScopedFile> second = scoped;
  scoped.reset();
  EXPECT_TRUE(std::filesystem::exists(path));
  second.reset();
  EXPECT_EQ(std::vector<std::string>{"src"}, listing(tmp()));
}

// Test a temporary name that is taken already (injected random source): an error line, status 8, and the
// existing file untouched.
TEST_F(USDScopedFilesFromArchives, TakenTemporaryNameFailsWithStatus8) {
  const usd::TempNameRandom fixed = [] { return uint64_t(0xabcdef0123456789ULL); };
  const std::filesystem::path taken = tmp() / "vrd_decoder_abcd_ef01_2345_6789.usdz";
  writeAll(taken, "theirs");
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  try {
    usd::createScopedFile(entryUri(), fixed);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
  }
  const std::vector<std::wstring> errors = textsAt(log, vrd::LOG_ERROR);
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ(L"USD decoder: refusing to dump stream into existing file at " + taken.wstring(), errors[0]);
  EXPECT_EQ(0u, errors[1].rfind(L"USD decoder: could not copy ", 0)) << vrdtest::utf8Text(errors[1].c_str());
  EXPECT_EQ("theirs", readAll(taken));
  EXPECT_EQ((std::vector<std::string>{"src", taken.filename().string()}), listing(tmp()));
}

// Test a URI no adaptor can open: the stream's error line and status 8, nothing left in TMPDIR.
TEST_F(USDScopedFilesFromArchives, MissingEntryFailsWithStatus8) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  const auto uri = vrdx::URI::create(L"zip:file:" + (tmp() / "src" / "a.zip").wstring() + L"!/none.usdz");
  try {
    usd::createScopedFile(uri);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
  }
  EXPECT_EQ(1u, log.textsStartingWith(L"Could not open stream for ").size());
  EXPECT_EQ(std::vector<std::string>{"src"}, listing(tmp()));
}
