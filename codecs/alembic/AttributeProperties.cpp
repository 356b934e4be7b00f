//===- codecs/alembic/AttributeProperties.cpp - Attribute maps as properties ===//
#include "codecs/alembic/AttributeProperties.h"

#include "codecs/alembic/abcio/Properties.h"
#include "util/StringConversion.h"
#include "vrd/Attributable.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace alembic {

namespace {

// Copies the entries of an attribute map into an Alembic compound as typed properties.
// writeAttributeProperties walks the keys, filters them by prefix, makes each remaining name legal
// and hands the write to writeGuarded, which logs a standard exception so that the loop goes on
// with the next key. The value is looked up under the original key, while the property carries the
// shortened, legalized name.
bool isAlembicNameCharacter(wchar_t c) {
  return c == L'_' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// A null text becomes an empty string, since the conversion would otherwise be given a null
// pointer.
std::string utf8OrEmpty(const wchar_t* text) {
  return text == nullptr ? std::string() : util::toUTF8FromUTF16(text);
}

// The one property of the key's type, or nothing for the types the archive
// does not carry.
void writeProperty(const abcio::OCompoundProperty& target, const vrd::Attributable& attributes, const wchar_t* key,
                   const std::string& name) {
  // Filled by the array getters below; the scalar cases leave it unused.
  size_t count = 0;
  switch (attributes.getType(key)) {
  case vrd::Attributable::PT_STRING:
    abcio::OStringProperty(target, name).set(utf8OrEmpty(attributes.getString(key)));
    break;
  case vrd::Attributable::PT_FLOAT: abcio::ODoubleProperty(target, name).set(attributes.getFloat(key)); break;
  case vrd::Attributable::PT_BOOL: abcio::OBoolProperty(target, name).set(attributes.getBool(key)); break;
  case vrd::Attributable::PT_INT: abcio::OInt32Property(target, name).set(attributes.getInt(key)); break;
  case vrd::Attributable::PT_STRING_ARRAY: {
    // Null elements are written as empty strings rather than dropped, so the array keeps its
    // length and positions.
    const wchar_t* const* values = attributes.getStringArray(key, &count);
    std::vector<std::string> texts;
    texts.reserve(count);
    for (size_t i = 0; i < count; ++i)
      texts.push_back(utf8OrEmpty(values[i]));
    abcio::OStringArrayProperty(target, name).set(texts);
    break;
  }
  case vrd::Attributable::PT_FLOAT_ARRAY: {
    const double* values = attributes.getFloatArray(key, &count);
    abcio::ODoubleArrayProperty(target, name).set(values, count);
    break;
  }
  case vrd::Attributable::PT_BOOL_ARRAY: {
    // One byte per element, as the map holds it.
    const bool* values = attributes.getBoolArray(key, &count);
    // The cast relies on bool being one byte wide, so that count is the number of bytes as well as
    // of elements.
    abcio::OBoolArrayProperty(target, name).set(reinterpret_cast<const std::uint8_t*>(values), count);
    break;
  }
  case vrd::Attributable::PT_INT_ARRAY: {
    const std::int32_t* values = attributes.getIntArray(key, &count);
    abcio::OInt32ArrayProperty(target, name).set(values, count);
    break;
  }
  default: break;
  }
}

} // namespace

void legalizeAlembicName(std::wstring& name) {
  for (wchar_t& c : name)
    if (!isAlembicNameCharacter(c))
      c = L'_';
}

void writeAttributeProperties(const abcio::OCompoundProperty& target, const vrd::Attributable& attributes,
                              const std::wstring& prefix, KeyFilter mode) {
  size_t keyCount = 0;
  const wchar_t* const* keys = attributes.getKeys(&keyCount);
  for (size_t k = 0; k < keyCount; ++k) {
    const std::wstring key = keys[k];
    // A key shorter than the prefix is no problem: compare stops at the key's end and reports a
    // difference.
    const bool prefixed = key.compare(0, prefix.size(), prefix) == 0;
    std::wstring shortened = key;
    if (!prefix.empty()) {
      // With the prefix "/enc/", ONLY_PREFIXED takes "/enc/objectID" as "objectID" and skips
      // "height"; WITHOUT_PREFIX does the reverse and takes "height" whole.
      if (prefixed != (mode == KeyFilter::ONLY_PREFIXED))
        continue;
      if (mode == KeyFilter::ONLY_PREFIXED)
        shortened.erase(0, prefix.size());
    }
    // Different keys can meet here: "a.b" and "a_b" both become "a_b".
    legalizeAlembicName(shortened);
    const std::string name = util::toUTF8FromUTF16(shortened);
    writeGuarded(name, [&] { writeProperty(target, attributes, key.c_str(), name); });
  }
}

void writeGuarded(const std::string& name, const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& e) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "catched exception while writing property %1%: %2% (prop will be ignored)") %
        name % e.what();
  }
}

} // namespace alembic
