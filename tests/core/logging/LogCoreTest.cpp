//===- tests/core/logging/LogCoreTest.cpp - Levels, sinks and handlers ----===//
#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "core/logging/LogCore.h"

#include "vrd/ConsoleLogHandler.h"
#include "vrd/FileLogHandler.h"
#include "vrd/Log.h"
#include "vrdx/LogFormatter.h"

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using vrdtest::readFile;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
namespace fs = std::filesystem;

const char* const kTimeStamp = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\])";

bool matches(const std::string& text, const std::string& pattern) {
  return boost::regex_match(text, boost::regex(pattern));
}

bool matches(const std::wstring& text, const std::string& pattern) {
  std::string narrow(text.begin(), text.end());
  return matches(narrow, pattern);
}

// Redirects file descriptor 2 into a temporary file for the scope.
class StderrCapture {
public:
  StderrCapture() {
    std::fflush(stderr);
    mFile = mDir.path() / "stderr.txt";
    mSaved = dup(2);
    FILE* f = std::fopen(mFile.c_str(), "wb");
    dup2(fileno(f), 2);
    std::fclose(f);
  }
  ~StderrCapture() { restore(); }
  std::string finish() {
    restore();
    return readFile(mFile);
  }

private:
  void restore() {
    if (mSaved < 0)
      return;
    std::clog.flush();
    std::fflush(stderr);
    dup2(mSaved, 2);
    close(mSaved);
    mSaved = -1;
  }
  vrdtest::TempFolder mDir{"vrdlog"};
  fs::path mFile;
  int mSaved = -1;
};

// Test that the global level and the handlers' level sets filter records.
TEST(LogCore, GlobalLevelAndLevelSetsFilterRecords) {
  RecordingLogHandler all;
  RecordingLogHandler warnOnly({vrd::LOG_WARNING});
  RecordingLogHandler errorOnly({vrd::LOG_ERROR});
  const vrd::LogLevel saved = vrd::getLogLevel();
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&all));
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&warnOnly));
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&errorOnly));

  struct Case {
    vrd::LogLevel global;
    vrd::LogLevel record;
    size_t all, warnOnly, errorOnly;
  };
  const Case cases[] = {
      {vrd::LOG_WARNING, vrd::LOG_INFO, 0, 0, 0},  {vrd::LOG_WARNING, vrd::LOG_WARNING, 1, 1, 0},
      {vrd::LOG_WARNING, vrd::LOG_ERROR, 1, 0, 1}, {vrd::LOG_TRACE, vrd::LOG_ERROR, 1, 0, 1},
      {vrd::LOG_TRACE, vrd::LOG_DEBUG, 1, 0, 0},   {vrd::LOG_NONE, vrd::LOG_TRACE, 0, 0, 0},
      {vrd::LOG_NONE, vrd::LOG_FATAL, 0, 0, 0},
  };
  for (const Case& c : cases) {
    all.clear();
    warnOnly.clear();
    errorOnly.clear();
    vrd::setLogLevel(c.global);
    EXPECT_EQ(c.global, vrd::getLogLevel());
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"m", c.record));
    vrdx::LogFormatter(c.record, std::string("f"));
    EXPECT_EQ(2 * c.all, all.records().size()) << c.global << " " << c.record;
    EXPECT_EQ(2 * c.warnOnly, warnOnly.records().size()) << c.global << " " << c.record;
    EXPECT_EQ(2 * c.errorOnly, errorOnly.records().size()) << c.global << " " << c.record;
  }
  // Levels 0-5 at global 1000: none anywhere.
  for (int l = 0; l <= 5; ++l)
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"m", static_cast<vrd::LogLevel>(l)));
  EXPECT_TRUE(all.records().empty());

  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&all));
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&warnOnly));
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&errorOnly));
  vrd::setLogLevel(saved);
}

// Test that a handler's getFormat chooses one of the four line forms and that
// no line break is appended.
TEST(LogCore, HostHandlerLineForms) {
  struct Case {
    bool dateTime, level;
    std::string pattern;
  };
  const Case cases[] = {
      {true, true, std::string("^") + kTimeStamp + R"( \[warning\] m$)"},
      {true, false, std::string("^") + kTimeStamp + " m$"},
      {false, true, R"(^\[warning\] m$)"},
      {false, false, "^m$"},
  };
  for (const Case& c : cases) {
    RecordingLogHandler handler({vrd::LOG_WARNING}, c.dateTime, c.level);
    ScopedLogHandler scope(handler);
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"m", vrd::LOG_WARNING));
    auto records = handler.records();
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(matches(records[0].text, c.pattern)) << c.pattern;
    EXPECT_EQ(vrd::LOG_WARNING, records[0].level);
  }
}

// Test the level names, "none" for 1000 and the number for other values.
TEST(LogCore, LevelNamesInLines) {
  const std::pair<int, std::wstring> cases[] = {
      {0, L"[trace] m"}, {1, L"[debug] m"},   {2, L"[info] m"}, {3, L"[warning] m"}, {4, L"[error] m"},
      {5, L"[fatal] m"}, {1000, L"[none] m"}, {7, L"[7] m"},    {-2, L"[-2] m"},
  };
  std::vector<vrd::LogLevel> levels;
  for (const auto& c : cases)
    levels.push_back(static_cast<vrd::LogLevel>(c.first));
  RecordingLogHandler handler(levels, false, true);
  ScopedLogHandler scope(handler, static_cast<vrd::LogLevel>(-5));
  for (const auto& c : cases) {
    handler.clear();
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"m", static_cast<vrd::LogLevel>(c.first)));
    EXPECT_EQ(std::vector<std::wstring>{c.second}, handler.texts());
  }
}

// Test registration: adding twice keeps one sink, removal statuses, null
// arguments.
TEST(LogCore, AddRemoveStatuses) {
  RecordingLogHandler handler;
  const vrd::LogLevel saved = vrd::getLogLevel();
  vrd::setLogLevel(vrd::LOG_TRACE);
  EXPECT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  EXPECT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"once", vrd::LOG_INFO));
  EXPECT_EQ(1u, handler.records().size());
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
  EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"gone", vrd::LOG_INFO));
  EXPECT_EQ(1u, handler.records().size());
  EXPECT_EQ(vrd::STATUS_ILLEGAL_LOG_HANDLER, vrd::removeLogHandler(&handler));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_LOG_HANDLER, vrd::addLogHandler(nullptr));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_LOG_HANDLER, vrd::removeLogHandler(nullptr));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrd::log(nullptr, vrd::LOG_INFO));
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(vrd::LOG_TRACE, vrd::getLogLevel(&stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  vrd::setLogLevel(saved);
}

// Test that the core's own removal failure names the handler problem.
TEST(LogCore, RemovingAnUnknownHandlerThrows) {
  RecordingLogHandler handler;
  try {
    LogImpl::removeLogHandler(&handler);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("could not find handler to remove", e.what());
  }
}

// Test that the level set is copied when the handler is added.
TEST(LogCore, LevelSetIsCopiedAtAdd) {
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  handler.mLevels[0] = vrd::LOG_INFO;
  EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"info", vrd::LOG_INFO));
  EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"error", vrd::LOG_ERROR));
  EXPECT_EQ(std::vector<std::wstring>{L"error"}, handler.texts());
}

// Test the console line form: UTF-8, one line per record, and the host's own
// narrow writes to stderr still appear afterwards.
TEST(ConsoleLogHandler, WritesUtf8LinesToStderr) {
  vrd::ConsoleLogHandler* console = vrd::ConsoleLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT);
  std::string out;
  {
    StderrCapture capture;
    {
      ScopedLogHandler scope(*console);
      EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"m", vrd::LOG_WARNING));
      EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"Gr\u00FC\u00DFe \u2713", vrd::LOG_ERROR));
      EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"next\n", vrd::LOG_INFO));
      std::fprintf(stderr, "host line\n");
    }
    out = capture.finish();
  }
  console->destroy();
  const std::string ts = kTimeStamp;
  EXPECT_TRUE(matches(out, ts + R"( \[warning\] m\n)" + ts +
                               " \\[error\\] Gr\xC3\xBC\xC3\x9F"
                               "e \xE2\x9C\x93\\n" +
                               ts + R"( \[info\] next\nhost line\n)"))
      << out;
}

// Test the file handler: UTF-8 text a Python reader decodes, in the first
// line form.
TEST(FileLogHandler, WritesUtf8ThatPythonDecodes) {
  VRD_REQUIRE_PYTHON();
  vrdtest::TempFolder dir("vrdlog");
  const fs::path file = dir.path() / "log.txt";
  vrd::FileLogHandler* handler =
      vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, file.wstring().c_str());
  {
    ScopedLogHandler scope(*handler);
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"Gr\u00FC\u00DFe \u2713", vrd::LOG_WARNING));
  }
  handler->destroy();
  // The file's bytes go to Python on standard input, read as the file would be.
  const std::string script = "import io,re,sys\n"
                             "t=io.TextIOWrapper(sys.stdin.buffer,encoding='utf-8').read()\n"
                             "ok=re.fullmatch(r'\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] \\[warning\\] "
                             "Gr\\u00fc\\u00dfe \\u2713\\n',t)\n"
                             "sys.exit(0 if ok else 1)\n";
  const std::string text = readFile(file);
  EXPECT_NO_THROW(vrdtest::runPython(script, text)) << text;
}

// Test that an existing file is truncated at the first record, and that a
// second handler on the same path starts it anew.
TEST(FileLogHandler, TruncatesAtFirstRecord) {
  vrdtest::TempFolder dir("vrdlog");
  const fs::path file = dir.path() / "log.txt";
  std::ofstream(file) << "old content\n";
  auto* first = vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, file.wstring().c_str());
  {
    ScopedLogHandler scope(*first);
    EXPECT_EQ("old content\n", readFile(file));
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"a", vrd::LOG_INFO));
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"b", vrd::LOG_INFO));
    EXPECT_TRUE(matches(readFile(file), std::string(kTimeStamp) + R"( \[info\] a\n)" + kTimeStamp + R"( \[info\] b\n)"))
        << readFile(file);
  }
  first->destroy();
  auto* second = vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, file.wstring().c_str());
  {
    ScopedLogHandler scope(*second);
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"c", vrd::LOG_INFO));
    EXPECT_TRUE(matches(readFile(file), std::string(kTimeStamp) + R"( \[info\] c\n)")) << readFile(file);
  }
  second->destroy();
}

// Test that an empty path writes "00000.log" in the working directory.
TEST(FileLogHandler, EmptyPathUsesDefaultPattern) {
  vrdtest::TempFolder dir("vrdlog");
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path());
  auto* handler = vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, L"");
  {
    ScopedLogHandler scope(*handler);
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"x", vrd::LOG_INFO));
  }
  handler->destroy();
  fs::current_path(saved);
  EXPECT_TRUE(matches(readFile(dir.path() / "00000.log"), std::string(kTimeStamp) + R"( \[info\] x\n)"));
}

// Test that missing parent folders are created at the first record.
TEST(FileLogHandler, CreatesMissingParentFolders) {
  vrdtest::TempFolder dir("vrdlog");
  const fs::path file = dir.path() / "a" / "b" / "log.txt";
  auto* handler = vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, file.wstring().c_str());
  {
    ScopedLogHandler scope(*handler);
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"x", vrd::LOG_INFO));
  }
  handler->destroy();
  EXPECT_TRUE(matches(readFile(file), std::string(kTimeStamp) + R"( \[info\] x\n)"));
}

// Test that a file that cannot be opened fails the logging call with 1, that
// a formatter swallows the failure, and that the next record is written once
// the path is usable.
TEST(FileLogHandler, UnopenablePathFailsThenRecovers) {
  vrdtest::TempFolder dir("vrdlog");
  const fs::path file = dir.path() / "log.txt";
  fs::create_directory(file); // a folder where the file should be
  auto* handler = vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, file.wstring().c_str());
  {
    ScopedLogHandler scope(*handler);
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, vrd::log(L"lost", vrd::LOG_INFO));
    EXPECT_NO_THROW(vrdx::LogFormatter(vrd::LOG_INFO, std::string("lost too")));
    fs::remove(file);
    EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"kept", vrd::LOG_INFO));
  }
  handler->destroy();
  EXPECT_TRUE(matches(readFile(file), std::string(kTimeStamp) + R"( \[info\] kept\n)")) << readFile(file);
}

std::string xmlOf(const vrd::Object& object) {
  size_t size = 0;
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  object.toXML(nullptr, &size, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  std::string buffer(size, 'x');
  object.toXML(buffer.data(), &size, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(buffer.size(), size);
  return buffer.substr(0, buffer.find('\0'));
}

const char* const kAllLevelsXML = "\n\t<attribute key=\"logLevel\" type=\"int_array\"><item>5</item><item>4</item>"
                                  "<item>3</item><item>2</item><item>1</item><item>0</item></attribute>";

// Test the XML description of both ready-made handlers, and status 0 with
// the needed size when the buffer is short.
TEST(ConsoleLogHandler, XmlDescription) {
  auto* console = vrd::ConsoleLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT);
  const std::string expected = std::string("<ConsoleLogHandler>") + kAllLevelsXML + "\n</ConsoleLogHandler>";
  EXPECT_EQ(expected, xmlOf(*console));

  char buffer[8];
  size_t size = sizeof(buffer);
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(buffer, console->toXML(buffer, &size, &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(expected.size() + 1, size);
  EXPECT_STREQ("<Consol", buffer);
  console->destroy();

  auto* file = vrd::FileLogHandler::create(vrd::LogHandler::ALL, vrd::LogHandler::ALL_COUNT, L"/tmp/a&\u00E9.log");
  EXPECT_EQ(std::string("<FileLogHandler>") + kAllLevelsXML +
                "\n\t<attribute key=\"path\" value=\"/tmp/a&amp;\xC3\xA9.log\" type=\"str\"/>\n</FileLogHandler>",
            xmlOf(*file));
  EXPECT_STREQ(L"/tmp/a&\u00E9.log", file->getPath());
  file->destroy();
}

// Test that the description reads the caller's level array as it is now,
// while the sink keeps the set copied when the handler was added.
TEST(ConsoleLogHandler, XmlReadsTheCallersLevelArray) {
  vrd::LogLevel levels[] = {vrd::LOG_ERROR};
  auto* console = vrd::ConsoleLogHandler::create(levels, 1);
  std::string out;
  {
    StderrCapture capture;
    {
      ScopedLogHandler scope(*console);
      levels[0] = vrd::LOG_INFO;
      EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"info", vrd::LOG_INFO));
      EXPECT_EQ(vrd::STATUS_OK, vrd::log(L"error", vrd::LOG_ERROR));
    }
    out = capture.finish();
  }
  EXPECT_EQ("<ConsoleLogHandler>\n\t<attribute key=\"logLevel\" type=\"int_array\"><item>2</item></attribute>\n"
            "</ConsoleLogHandler>",
            xmlOf(*console));
  console->destroy();
  EXPECT_TRUE(matches(out, std::string(kTimeStamp) + R"( \[error\] error\n)")) << out;
}

} // namespace
