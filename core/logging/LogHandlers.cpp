//===- core/logging/LogHandlers.cpp - The ready-made log handlers ---------===//
#include "vrd/ConsoleLogHandler.h"
#include "vrd/FileLogHandler.h"

#include "vrdx/StatusException.h"

#include <sstream>
#include <string>

namespace LogImpl {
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
  char* toXML(char*, size_t*, vrd::Status* = nullptr) const override {
    throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: log handler XML");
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
  char* toXML(char*, size_t*, vrd::Status* = nullptr) const override {
    throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: log handler XML");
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
