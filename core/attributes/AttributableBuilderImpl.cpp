//===- core/attributes/AttributableBuilderImpl.cpp - Attribute map builder ===//
#include "core/attributes/AttributableBuilderImpl.h"

#include "core/attributes/AttributeMapImpl.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"

#include <charconv>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace vrd {

// Callers may leave the status out (the builder's methods default stat to null), so status writes
// go through here and a null stat is skipped.
static void setBuilderStatus(Status* stat, Status value) {
  if (stat != nullptr)
    *stat = value;
}

// The core's own maps; null for a foreign implementation or no map.
static const AttributeMapImpl* ownMap(const AttributeMap* map) {
  return dynamic_cast<const AttributeMapImpl*>(map);
}

// Logs and nothing more: each caller still sets STATUS_ILLEGAL_VALUE itself afterwards.
static void logForeignMap() {
  vrdx::LogFormatter(LOG_FATAL, std::string("Foreign AttributeMap implementations are not supported."));
}

AttributableBuilderImpl::AttributableBuilderImpl() : mPayload(std::make_unique<AttributablePayload>()) {}

AttributableBuilderImpl::AttributableBuilderImpl(std::unique_ptr<AttributablePayload> payload)
    : mPayload(std::move(payload)) {}

AttributableBuilderImpl::~AttributableBuilderImpl() = default;

// This setter and those below reach the store without a null check, so code that moves mPayload
// out has to put another store in its place before the next call.
Status AttributableBuilderImpl::setBool(const wchar_t* key, bool value) {
  return mPayload->setBool(key, value);
}

Status AttributableBuilderImpl::setInt(const wchar_t* key, int32_t value) {
  return mPayload->setInt(key, value);
}

Status AttributableBuilderImpl::setFloat(const wchar_t* key, double value) {
  return mPayload->setFloat(key, value);
}

Status AttributableBuilderImpl::setString(const wchar_t* key, const wchar_t* value) {
  return mPayload->setString(key, value);
}

Status AttributableBuilderImpl::setBoolArray(const wchar_t* key, const bool* values, size_t count) {
  return mPayload->setBoolArray(key, values, count);
}

Status AttributableBuilderImpl::setIntArray(const wchar_t* key, const int32_t* values, size_t count) {
  return mPayload->setIntArray(key, values, count);
}

Status AttributableBuilderImpl::setFloatArray(const wchar_t* key, const double* values, size_t count) {
  return mPayload->setFloatArray(key, values, count);
}

Status AttributableBuilderImpl::setStringArray(const wchar_t* key, const wchar_t* const* values, size_t count) {
  return mPayload->setStringArray(key, values, count);
}

const AttributeMap* AttributableBuilderImpl::createAttributeMapAndReset(Status* stat) {
  try {
    // The replacement store is allocated first. If that throws, mPayload has not been touched and
    // the builder still holds its values.
    auto fresh = std::make_unique<AttributablePayload>();
    // The store moves into the map only once the map's memory is there.
    const AttributeMap* map = new AttributeMapImpl(std::move(mPayload));
    // From here the builder is empty and shares nothing with the map, so further writes cannot
    // change a map already handed out.
    mPayload = std::move(fresh);
    setBuilderStatus(stat, STATUS_OK);
    return map;
  } catch (...) {
    statusFromCurrentException("AttributableBuilderImpl::createAttributeMapAndReset", stat);
    return nullptr;
  }
}

const AttributeMap* AttributableBuilderImpl::createAttributeMap(Status* stat) const {
  try {
    // The map gets its own copy of the store. The builder keeps its values, and later writes to it
    // do not show in this map.
    const AttributeMap* map = new AttributeMapImpl(std::make_unique<AttributablePayload>(*mPayload));
    setBuilderStatus(stat, STATUS_OK);
    return map;
  } catch (...) {
    statusFromCurrentException("AttributableBuilderImpl::createAttributeMap", stat);
    return nullptr;
  }
}

void AttributableBuilderImpl::resetFromAttributeMap(const AttributeMap* map, Status* stat) {
  try {
    // The old values go before the map is examined, so a refused map, or a copy that throws,
    // leaves an empty but usable builder. mergeFromAttributeMap differs: it leaves the store alone
    // when it refuses the map.
    mPayload = std::make_unique<AttributablePayload>();
    if (const AttributeMapImpl* own = ownMap(map)) {
      mPayload = std::make_unique<AttributablePayload>(own->payload());
      setBuilderStatus(stat, STATUS_OK);
      return;
    }
    logForeignMap();
    setBuilderStatus(stat, STATUS_ILLEGAL_VALUE);
  } catch (...) {
    statusFromCurrentException("AttributableBuilderImpl::resetFromAttributeMap", stat);
  }
}

void AttributableBuilderImpl::mergeFromAttributeMap(const AttributeMap* map, bool replaceTypes, Status* stat) {
  try {
    if (const AttributeMapImpl* own = ownMap(map)) {
      // The status comes from the merge itself. A failure there can leave some keys already
      // merged, since mergeFrom stops at the first key it cannot store.
      setBuilderStatus(stat, mPayload->mergeFrom(own->payload(), replaceTypes));
      return;
    }
    logForeignMap();
    setBuilderStatus(stat, STATUS_ILLEGAL_VALUE);
  } catch (...) {
    statusFromCurrentException("AttributableBuilderImpl::mergeFromAttributeMap", stat);
  }
}

char* AttributableBuilderImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  try {
    // Written from a copy: a listing of the builder's own store would leave a
    // key list behind that its next new key retires but keeps while it lives.
    const AttributablePayload copy(*mPayload);
    std::ostringstream xml;
    // The classic locale keeps numbers in one form, with a point for decimals and no digit
    // grouping, whatever global locale the host has set.
    xml.imbue(std::locale::classic());
    xml << "<AttributeMapBuilder>";
    writeAttributableXML(xml, copy);
    xml << "</AttributeMapBuilder>";
    // The null status argument leaves the outcome of this copy unreported, so the STATUS_OK set
    // next says that the XML was produced, not that it fitted the buffer.
    copyToStringBuffer(xml.str(), result, resultSize, nullptr);
    setBuilderStatus(stat, STATUS_OK);
    return result;
  } catch (...) {
    statusFromCurrentException("AttributableBuilderImpl::toXML", stat);
    return result;
  }
}

// The key under which createAttributeMapFrom stores \p key; false when it is
// left out.
static bool targetKey(const std::wstring& key, const std::vector<std::wstring>& stripPrefixes,
                      const std::vector<std::wstring>& dropPrefixes, std::wstring& target) {
  // The prefix must be strictly shorter than the key, so stripping cannot produce an empty name.
  // With the prefix "a.", the key "a.b" matches, while the key "a." does not and is kept whole.
  const auto begunBy = [&key](const std::wstring& prefix) {
    return prefix.size() < key.size() && key.compare(0, prefix.size(), prefix) == 0;
  };
  // The first match in list order wins, not the longest. With the prefixes "a." and "a.b." in that
  // order, "a.b.c" becomes "b.c". Stripping also comes before dropping, so a key matched by both
  // lists is kept under its stripped name.
  for (const std::wstring& prefix : stripPrefixes) {
    if (begunBy(prefix)) {
      target = key.substr(prefix.size());
      return true;
    }
  }
  for (const std::wstring& prefix : dropPrefixes)
    if (begunBy(prefix))
      return false;
  target = key;
  return true;
}

[[noreturn]] static void throwUnsupportedType(const std::wstring& key, uint8_t type) {
  // A uint8_t has at most three decimal digits (255), so the buffer suffices. std::to_chars writes
  // no terminating null, which is why the text is built from the range up to end.
  char digits[4];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(type)).ptr;
  throw std::runtime_error("atttribute '" + util::toOSNarrowFromUTF16(key) + "' has type " + std::string(digits, end) +
                           " - not supported");
}

// Bytes to bools, true for the byte 1 only.
static std::unique_ptr<bool[]> bytesAsBools(const std::vector<uint8_t>& bytes) {
  // A plain bool array is used because std::vector<bool> packs its elements and cannot supply the
  // const bool* that setBoolArray takes.
  auto bools = std::make_unique<bool[]>(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    bools[i] = bytes[i] == 1;
  return bools;
}

AttributeMap* AttributableBuilderImpl::createAttributeMapFrom(const vrdx::Attributable& source,
                                                              const std::vector<std::wstring>& stripPrefixes,
                                                              const std::vector<std::wstring>& dropPrefixes) {
  // Values are gathered in a store of its own. If a getter or an unsupported type throws midway,
  // the unique_ptr releases it and no partly filled map gets out.
  auto payload = std::make_unique<AttributablePayload>();
  // The store has two write views with the same method names. This reference selects the host one,
  // which reports a type conflict as a status; the other would throw and end the whole copy.
  vrd::AttributableSetter& target = *payload;
  std::wstring name;
  for (const std::wstring& key : source.getKeys()) {
    // Dropped keys are skipped before their type is looked at, so one of an unsupported type does
    // no harm.
    if (!targetKey(key, stripPrefixes, dropPrefixes, name))
      continue;
    // Points into name, which the next targetKey call overwrites, so it is good for this round of
    // the loop only. Two source keys can share a target: with "a." stripped, "a.x" and "x" both
    // become "x". If their types agree the later value replaces the earlier one; if not, the
    // earlier one stays.
    const wchar_t* to = name.c_str();
    // A refused value (the stripped key is taken by another type) is skipped.
    Status ignored = STATUS_OK;
    switch (const uint8_t type = source.getType(key)) {
    case vrdx::Attributable::PT_STRING: ignored = target.setString(to, source.getString(key).c_str()); break;
    case vrdx::Attributable::PT_FLOAT: ignored = target.setFloat(to, source.getFloat(key)); break;
    case vrdx::Attributable::PT_BOOL: ignored = target.setBool(to, source.getBool(key) == 1); break;
    case vrdx::Attributable::PT_INT: ignored = target.setInt(to, source.getInt(key)); break;
    case vrdx::Attributable::PT_STRING_ARRAY: {
      const std::vector<std::wstring>& values = source.getStringArray(key);
      // These pointers borrow the text of values, so values has to stay unchanged until
      // setStringArray has returned.
      std::vector<const wchar_t*> texts;
      texts.reserve(values.size());
      for (const std::wstring& value : values)
        texts.push_back(value.c_str());
      ignored = target.setStringArray(to, texts.data(), texts.size());
      break;
    }
    case vrdx::Attributable::PT_FLOAT_ARRAY: {
      const std::vector<double>& values = source.getFloatArray(key);
      ignored = target.setFloatArray(to, values.data(), values.size());
      break;
    }
    case vrdx::Attributable::PT_BOOL_ARRAY: {
      const std::vector<uint8_t>& values = source.getBoolArray(key);
      // The temporary bool array lives until the end of this full expression, long enough for
      // setBoolArray to copy it.
      ignored = target.setBoolArray(to, bytesAsBools(values).get(), values.size());
      break;
    }
    case vrdx::Attributable::PT_INT_ARRAY: {
      const std::vector<int32_t>& values = source.getIntArray(key);
      ignored = target.setIntArray(to, values.data(), values.size());
      break;
    }
    default: throwUnsupportedType(key, type);
    }
    (void)ignored;
  }
  return new AttributeMapImpl(std::move(payload));
}

} // namespace vrd

// --- The builder's entry points of the host API ------------------------------

namespace vrd {

AttributeMapBuilder* AttributeMapBuilder::create(Status* stat) {
  try {
    AttributeMapBuilder* builder = new AttributableBuilderImpl();
    setBuilderStatus(stat, STATUS_OK);
    return builder;
  } catch (...) {
    statusFromCurrentException("AttributeMapBuilder::create", stat);
    return nullptr;
  }
}

AttributeMapBuilder* AttributeMapBuilder::createFromAttributeMap(const AttributeMap* map, Status* stat) {
  try {
    if (const AttributeMapImpl* own = ownMap(map)) {
      // Copies the map's store, so the builder can be changed without touching the map it started
      // from.
      AttributeMapBuilder* builder = new AttributableBuilderImpl(std::make_unique<AttributablePayload>(own->payload()));
      setBuilderStatus(stat, STATUS_OK);
      return builder;
    }
    vrdx::LogFormatter(LOG_FATAL, std::string("foreign AttributeMap implementations not supported!!!"));
    // Refused, yet usable: an empty builder, and a status that says so.
    AttributeMapBuilder* builder = new AttributableBuilderImpl();
    setBuilderStatus(stat, STATUS_ILLEGAL_VALUE);
    return builder;
  } catch (...) {
    statusFromCurrentException("AttributeMapBuilder::createFromAttributeMap", stat);
    return nullptr;
  }
}

} // namespace vrd
