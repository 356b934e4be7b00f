//===- core/logging/LogHandlers.cpp - The ready-made log handlers ---------===//
#include "vrd/ConsoleLogHandler.h"
#include "vrd/FileLogHandler.h"

#include "core/hostobjects/StringBuffer.h"
#include "core/xml/XMLWriter.h"

#include <cstdint>
#include <locale>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace LogImpl {

// "<Name>", the level attribute, an optional path attribute and "\n</Name>",
// under the string-buffer rule; the status is 0 also when the text was cut.
// Nothing escapes to the host: memory exhaustion answers 2 as the host-API
// frame does, leaving buffer and size as they were.
static char* writeHandlerXML(const char* name, const vrd::LogLevel* levels, size_t count, const wchar_t* path,
                             char* result, size_t* resultSize, vrd::Status* stat) {
  vrd::Status status = vrd::STATUS_OK;
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    std::vector<int32_t> values(levels, levels + (levels != nullptr ? count : 0));
    os << '<' << name << '>';
    writeXMLAttributeIntArray(os, L"logLevel", values.data(), values.size());
    if (path != nullptr)
      writeXMLAttributeString(os, L"path", path);
    os << "\n</" << name << '>';
    vrd::copyToStringBuffer(os.str(), result, resultSize, nullptr);
  } catch (const std::bad_alloc&) {
    status = vrd::STATUS_OUT_OF_MEM;
  } catch (...) {
    status = vrd::STATUS_UNSPECIFIED_ERROR;
  }
  if (stat != nullptr)
    *stat = status;
  return result;
}

namespace {

// Their records are written by their own sinks (the core dispatches on the
// type), so handleLogEvent does nothing. The level array is the caller's,
// not a copy: the XML description reads it as it is now.
class ConsoleLogHandler final : public vrd::ConsoleLogHandler {
public:
  ConsoleLogHandler(const vrd::LogLevel* levels, size_t count) : mLevels(levels), mCount(count) {}

  void handleLogEvent(const wchar_t*, vrd::LogLevel) override {}
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = mCount;
    return mLevels;
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = true;
    *level = true;
  }
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override {
    return writeHandlerXML("ConsoleLogHandler", mLevels, mCount, nullptr, result, resultSize, stat);
  }

private:
  const vrd::LogLevel* mLevels;
  size_t mCount;
};

class FileLogHandler final : public vrd::FileLogHandler {
public:
  FileLogHandler(const vrd::LogLevel* levels, size_t count, const wchar_t* path)
      : mLevels(levels), mCount(count), mPath(path != nullptr ? path : L"") {}

  void handleLogEvent(const wchar_t*, vrd::LogLevel) override {}
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = mCount;
    return mLevels;
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = true;
    *level = true;
  }
  const wchar_t* getPath() const override { return mPath.c_str(); }
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override {
    return writeHandlerXML("FileLogHandler", mLevels, mCount, mPath.c_str(), result, resultSize, stat);
  }

private:
  const vrd::LogLevel* mLevels;
  size_t mCount;
  std::wstring mPath;
};

} // namespace
} // namespace LogImpl

namespace vrd {

ConsoleLogHandler* ConsoleLogHandler::create(const LogLevel* levels, size_t count) {
  return new LogImpl::ConsoleLogHandler(levels, count);
}

FileLogHandler* FileLogHandler::create(const LogLevel* levels, size_t count, const wchar_t* path) {
  return new LogImpl::FileLogHandler(levels, count, path);
}

} // namespace vrd
