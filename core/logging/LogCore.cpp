//===- core/logging/LogCore.cpp - Boost.Log core, sinks and registry ------===//
//
// The only file that includes Boost.Log. One global severity logger, one
// global filter and one synchronous sink per registered handler.
//
//===----------------------------------------------------------------------===//
#include "core/logging/LogCore.h"

#include "vrd/ConsoleLogHandler.h"
#include "vrd/FileLogHandler.h"
#include "vrd/Log.h"

#include "util/StringConversion.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/log/attributes/attribute_value_impl.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/core/record.hpp>
#include <boost/log/expressions/keyword.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sinks/unlocked_frontend.hpp>
#include <boost/log/sources/severity_logger.hpp>
#include <boost/log/utility/formatting_ostream.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace logging = boost::log;
namespace sinks = boost::log::sinks;

namespace LogImpl {
namespace {

BOOST_LOG_ATTRIBUTE_KEYWORD(severity, "Severity", vrd::LogLevel)
BOOST_LOG_ATTRIBUTE_KEYWORD(timeStamp, "TimeStamp", boost::posix_time::ptime)

using Logger = logging::sources::wseverity_logger_mt<vrd::LogLevel>;

// Accepts a record exactly when its level is in the set copied from the
// handler when its sink was made.
class SeverityLevelChecker {
public:
  explicit SeverityLevelChecker(std::set<int32_t> levels) : mLevels(std::move(levels)) {}
  bool operator()(const logging::attribute_value_set& attrs) const {
    auto level = attrs[severity];
    return level && mLevels.count(static_cast<int32_t>(*level)) != 0;
  }

private:
  std::set<int32_t> mLevels;
};

// Writes one of the four line forms; the time stamp is the record's local
// time without fractions.
class LineFormat {
public:
  LineFormat(bool dateTime, bool level) : mDateTime(dateTime), mLevel(level) {}
  std::wstring operator()(const logging::record_view& rec) const;

private:
  bool mDateTime;
  bool mLevel;
};

// A sink back end that hands each formatted line to a host handler. With no
// handler (the discarding sink, or after removal) it does nothing.
class LogHandlerBackend : public sinks::basic_formatted_sink_backend<wchar_t, sinks::synchronized_feeding> {
public:
  explicit LogHandlerBackend(vrd::LogHandler* handler) : mHandler(handler) {}
  void consume(const logging::record_view& rec, const string_type& line) {
    if (mHandler == nullptr)
      return;
    auto level = rec[severity];
    mHandler->handleLogEvent(line.c_str(), level ? *level : vrd::LOG_NONE);
  }
  void detach() { mHandler = nullptr; }

private:
  vrd::LogHandler* mHandler;
};

// Console output as UTF-8 on std::clog: a wide stream would fail for good on
// the first non-ASCII character under the "C" locale, and would fix stderr's
// orientation so that the host's own narrow writes vanish.
class LogHandlerConsoleBackend : public sinks::basic_formatted_sink_backend<wchar_t, sinks::synchronized_feeding> {
public:
  void consume(const logging::record_view&, const string_type& line) {
    std::string out = util::toOSNarrowFromUTF16(line);
    if (out.empty() || out.back() != '\n')
      out.push_back('\n');
    std::clog.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::clog.flush();
  }
};

// Accepts every record and drops it: while it exists Boost.Log never falls
// back to its own console output when no handler is registered.
class DiscardBackend : public sinks::basic_sink_backend<sinks::concurrent_feeding> {
public:
  void consume(const logging::record_view&) {}
};

using HandlerSink = sinks::synchronous_sink<LogHandlerBackend>;
using ConsoleSink = sinks::synchronous_sink<LogHandlerConsoleBackend>;
using FileSink = sinks::synchronous_sink<sinks::text_file_backend>;

struct SinkEntry {
  boost::shared_ptr<sinks::sink> sink;
  // Waits for the record being written by this sink, if any, and makes sure
  // no later record reaches host code.
  std::function<void()> drain;
  std::set<int32_t> levels;
};

class Registry {
public:
  std::mutex mMutex;
  std::map<vrd::LogHandler*, SinkEntry> mSinks;
  int32_t mLevel = vrd::LOG_NONE;

  // Read without the mutex by isLevelWanted: the global threshold (lowest
  // value before the first setLogLevel), the levels 0-63 some handler
  // accepts, and whether some handler accepts a level outside 0-63.
  std::atomic<int64_t> mThreshold{std::numeric_limits<int64_t>::min()};
  std::atomic<uint64_t> mWantedMask{0};
  std::atomic<bool> mWantedOther{false};

  // Recomputes the wanted levels; called under mMutex.
  void updateWanted() {
    uint64_t mask = 0;
    bool other = false;
    for (const auto& entry : mSinks)
      for (int32_t l : entry.second.levels) {
        if (l >= 0 && l < 64)
          mask |= uint64_t(1) << l;
        else
          other = true;
      }
    mWantedMask.store(mask, std::memory_order_relaxed);
    mWantedOther.store(other, std::memory_order_relaxed);
  }
};

} // namespace

// Never destroyed, like the logger: a record may still arrive while the
// process's static objects go away.
static Registry& registry() {
  static Registry* theRegistry = new Registry();
  return *theRegistry;
}

static void appendDigits(std::wstring& out, int64_t value, int width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof(buf), value);
  for (int pad = width - static_cast<int>(res.ptr - buf); pad > 0; --pad)
    out.push_back(L'0');
  for (const char* p = buf; p != res.ptr; ++p)
    out.push_back(static_cast<wchar_t>(*p));
}

static void appendLevelName(std::wstring& out, int32_t level) {
  switch (level) {
  case vrd::LOG_TRACE: out += L"trace"; return;
  case vrd::LOG_DEBUG: out += L"debug"; return;
  case vrd::LOG_INFO: out += L"info"; return;
  case vrd::LOG_WARNING: out += L"warning"; return;
  case vrd::LOG_ERROR: out += L"error"; return;
  case vrd::LOG_FATAL: out += L"fatal"; return;
  case vrd::LOG_NONE: out += L"none"; return;
  }
  appendDigits(out, level, 0);
}

std::wstring LineFormat::operator()(const logging::record_view& rec) const {
  std::wstring line;
  if (mDateTime) {
    line += L'[';
    if (auto ts = rec[timeStamp]) {
      const boost::posix_time::ptime& t = *ts;
      if (!t.is_special()) {
        auto date = t.date();
        auto time = t.time_of_day();
        appendDigits(line, date.year(), 4);
        line += L'-';
        appendDigits(line, date.month().as_number(), 2);
        line += L'-';
        appendDigits(line, date.day(), 2);
        line += L' ';
        appendDigits(line, time.hours(), 2);
        line += L':';
        appendDigits(line, time.minutes(), 2);
        line += L':';
        appendDigits(line, time.seconds(), 2);
      }
    }
    line += L"] ";
  }
  if (mLevel) {
    line += L'[';
    auto level = rec[severity];
    appendLevelName(line, level ? static_cast<int32_t>(*level) : vrd::LOG_NONE);
    line += L"] ";
  }
  if (auto message = logging::extract<std::wstring>(logging::aux::default_attribute_names::message(), rec))
    line += *message;
  return line;
}

static Logger& theLogger() {
  // Once per process, before the first record: the common attributes
  // (line id, local time stamp, process and thread id) and the discarding
  // sink. Never destroyed, so records logged during shut-down find it.
  static Logger* logger = [] {
    logging::add_common_attributes();
    logging::core::get()->add_sink(boost::make_shared<sinks::unlocked_sink<DiscardBackend>>());
    return new Logger();
  }();
  return *logger;
}

bool isLevelWanted(vrd::LogLevel level) {
  const Registry& reg = registry();
  if (static_cast<int64_t>(level) < reg.mThreshold.load(std::memory_order_relaxed))
    return false;
  if (level >= 0 && level < 64)
    return (reg.mWantedMask.load(std::memory_order_relaxed) >> level) & 1u;
  return reg.mWantedOther.load(std::memory_order_relaxed);
}

void log(const std::wstring& message, vrd::LogLevel level) {
  Logger& logger = theLogger();
  if (!isLevelWanted(level))
    return;
  logging::record rec = logger.open_record(logging::keywords::severity = level);
  if (!rec)
    return;
  rec.attribute_values().insert(logging::aux::default_attribute_names::message(),
                                logging::attributes::make_attribute_value(message));
  logger.push_record(std::move(rec));
}

void setLogLevel(vrd::LogLevel level) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mMutex);
  const int32_t threshold = level;
  logging::core::get()->set_filter([threshold](const logging::attribute_value_set& attrs) {
    auto value = attrs[severity];
    return value && static_cast<int32_t>(*value) >= threshold;
  });
  reg.mLevel = level;
  reg.mThreshold.store(threshold, std::memory_order_relaxed);
}

vrd::LogLevel getLogLevel() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mMutex);
  return static_cast<vrd::LogLevel>(reg.mLevel);
}

static std::set<int32_t> copyLevels(vrd::LogHandler* handler) {
  size_t count = 0;
  const vrd::LogLevel* levels = handler->getLevels(&count);
  std::set<int32_t> result;
  for (size_t i = 0; levels != nullptr && i < count; ++i)
    result.insert(levels[i]);
  return result;
}

template <typename Sink> static std::function<void()> drainOnly(const boost::shared_ptr<Sink>& sink) {
  return [sink] { (void)sink->locked_backend(); };
}

void addLogHandler(vrd::LogHandler* handler) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> lock(reg.mMutex);
  if (reg.mSinks.count(handler) != 0)
    return;

  SinkEntry entry;
  entry.levels = copyLevels(handler);
  const SeverityLevelChecker filter(entry.levels);
  if (dynamic_cast<vrd::ConsoleLogHandler*>(handler) != nullptr) {
    auto sink = boost::make_shared<ConsoleSink>();
    sink->set_filter(filter);
    sink->set_formatter([format = LineFormat(true, true)](const logging::record_view& rec,
                                                          logging::wformatting_ostream& strm) { strm << format(rec); });
    entry.sink = sink;
    entry.drain = drainOnly(sink);
  } else if (auto* fileHandler = dynamic_cast<vrd::FileLogHandler*>(handler)) {
    const wchar_t* path = fileHandler->getPath();
    std::string pattern = util::toOSNarrowFromUTF16(path != nullptr ? path : L"");
    if (pattern.empty())
      pattern = "%5N.log";
    // Without open_mode and auto_flush, Boost 1.74 never creates the file.
    auto backend = boost::make_shared<sinks::text_file_backend>(
        logging::keywords::file_name = pattern,
        logging::keywords::open_mode = std::ios_base::out | std::ios_base::trunc, logging::keywords::auto_flush = true);
    auto sink = boost::make_shared<FileSink>(backend);
    sink->set_filter(filter);
    // The back end gets UTF-8 bytes of our own conversion: no named locale.
    sink->set_formatter(
        [format = LineFormat(true, true)](const logging::record_view& rec, logging::formatting_ostream& strm) {
          strm << util::toOSNarrowFromUTF16(format(rec));
        });
    entry.sink = sink;
    entry.drain = drainOnly(sink);
  } else {
    bool dateTime = false;
    bool level = false;
    handler->getFormat(&dateTime, &level);
    auto sink = boost::make_shared<HandlerSink>(boost::make_shared<LogHandlerBackend>(handler));
    sink->set_filter(filter);
    sink->set_formatter(
        [format = LineFormat(dateTime, level)](const logging::record_view& rec, logging::wformatting_ostream& strm) {
          strm << format(rec);
        });
    entry.sink = sink;
    entry.drain = [sink] { sink->locked_backend()->detach(); };
  }

  // The logger first: its creation adds the discarding sink and the
  // attributes before any handler's sink exists.
  (void)theLogger();
  logging::core::get()->add_sink(entry.sink);
  reg.mSinks.emplace(handler, std::move(entry));
  reg.updateWanted();
}

void removeLogHandler(vrd::LogHandler* handler) {
  Registry& reg = registry();
  std::function<void()> drain;
  {
    std::lock_guard<std::mutex> lock(reg.mMutex);
    auto it = reg.mSinks.find(handler);
    if (it == reg.mSinks.end())
      throw std::runtime_error("could not find handler to remove");
    logging::core::get()->remove_sink(it->second.sink);
    drain = std::move(it->second.drain);
    reg.mSinks.erase(it);
    reg.updateWanted();
  }
  // Outside the registry mutex: a handler busy in handleLogEvent may itself
  // call the log functions. A record that chose this sink before it left the
  // core is finished here, or finds the handler detached.
  drain();
}

} // namespace LogImpl

namespace vrd {

// Key functions: one type_info per class, in the core, for the dynamic type
// dispatch of addLogHandler across libraries.
const LogLevel LogHandler::ALL[6] = {LOG_FATAL, LOG_ERROR, LOG_WARNING, LOG_INFO, LOG_DEBUG, LOG_TRACE};
const size_t LogHandler::ALL_COUNT;
LogHandler::~LogHandler() = default;
ConsoleLogHandler::~ConsoleLogHandler() = default;
FileLogHandler::~FileLogHandler() = default;

// 28 for a null handler and for a failure with a standard exception (an
// unknown handler to remove, a sink that cannot be made), 1 for others.
static Status changeRegistration(LogHandler* handler, void (*change)(LogHandler*)) {
  if (handler == nullptr)
    return STATUS_ILLEGAL_LOG_HANDLER;
  try {
    change(handler);
    return STATUS_OK;
  } catch (const std::exception&) {
    return STATUS_ILLEGAL_LOG_HANDLER;
  } catch (...) {
    return STATUS_UNSPECIFIED_ERROR;
  }
}

Status addLogHandler(LogHandler* handler) {
  return changeRegistration(handler, &LogImpl::addLogHandler);
}

Status removeLogHandler(LogHandler* handler) {
  return changeRegistration(handler, &LogImpl::removeLogHandler);
}

Status setLogLevel(LogLevel level) {
  try {
    LogImpl::setLogLevel(level);
    return STATUS_OK;
  } catch (...) {
    return STATUS_UNSPECIFIED_ERROR;
  }
}

LogLevel getLogLevel(Status* stat) {
  try {
    LogLevel level = LogImpl::getLogLevel();
    if (stat != nullptr)
      *stat = STATUS_OK;
    return level;
  } catch (...) {
    if (stat != nullptr)
      *stat = STATUS_UNSPECIFIED_ERROR;
    return LOG_NONE;
  }
}

Status log(const wchar_t* message, LogLevel level) {
  if (message == nullptr)
    return STATUS_ILLEGAL_VALUE;
  // No log line about a failure of logging: it would go the same way.
  try {
    LogImpl::log(message, level);
    return STATUS_OK;
  } catch (...) {
    return STATUS_UNSPECIFIED_ERROR;
  }
}

} // namespace vrd
