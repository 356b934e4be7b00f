//===- core/adaptors/MemoryAdaptor.cpp - Streams over memory blocks -------===//
#include "core/adaptors/MemoryAdaptor.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/stream.hpp>

#include <cstdint>
#include <stdexcept>

namespace vrdx {

namespace {

const std::wstring kMemoryAdaptorID = L"com.ostrell.vrd.core.MemoryAdaptor";
const std::wstring kMemoryAdaptorName = L"Memory Block Adaptor";
const std::wstring kMemoryAdaptorDescription = L"Reads data in memory into a stream for decoding.";
const char* const kBadOffsetMessage = "Invalid URI fragments, expected 'off' with integer value.";
const char* const kBadLengthMessage = "Invalid URI fragments, expected 'len' with integer value.";

using MemoryStream = boost::iostreams::stream<boost::iostreams::array_source>;

} // namespace

// Logs \p message at error level and refuses the URI with status 16.
[[noreturn]] static void refuseFragments(const char* message) {
  { LogFwd<1, vrd::LOG_ERROR, LogFormatter> record(message); }
  throw StatusException(vrd::STATUS_INVALID_URI);
}

// The fragment value of \p key read as std::stoi reads it; refuses the URI
// with \p message when it holds no 32-bit integer.
static int32_t readFragmentInt(const URI& uri, const wchar_t* key, const char* message) {
  try {
    return util::parseInt32(uri.getFragmentValue(key));
  } catch (const std::logic_error&) { // invalid_argument and out_of_range
    refuseFragments(message);
  }
}

MemoryAdaptor::~MemoryAdaptor() = default;

std::istream* MemoryAdaptor::createStream(const std::shared_ptr<URI>& uri) const {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  URIUtils::parseMemoryURI(uri, data, size);
  uint64_t offset = 0;
  uint64_t length = size;
  if (uri->hasFragment()) {
    const int32_t off = readFragmentInt(*uri, L"off", kBadOffsetMessage);
    const int32_t len = readFragmentInt(*uri, L"len", kBadLengthMessage);
    // A window starting outside the block would read memory that is not ours.
    if (off < 0 || static_cast<uint64_t>(off) > size)
      refuseFragments(kBadOffsetMessage);
    offset = static_cast<uint64_t>(off);
    length = size - offset;
    if (len >= 0 && static_cast<uint64_t>(len) < length)
      length = static_cast<uint64_t>(len);
  }
  const char* first = reinterpret_cast<const char*>(data) + offset;
  return new MemoryStream(first, static_cast<std::size_t>(length));
}

void MemoryAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

MemoryAdaptorFactory::~MemoryAdaptorFactory() = default;

Extension* MemoryAdaptorFactory::create() const {
  return new MemoryAdaptor();
}

const std::wstring& MemoryAdaptorFactory::getID() const {
  return kMemoryAdaptorID;
}

const std::wstring& MemoryAdaptorFactory::getName() const {
  return kMemoryAdaptorName;
}

const std::wstring& MemoryAdaptorFactory::getDescription() const {
  return kMemoryAdaptorDescription;
}

bool MemoryAdaptorFactory::canHandleURI(std::shared_ptr<URI> uri) const {
  return uri && uri->getScheme() == URI::SCHEME_MEMORY;
}

} // namespace vrdx
