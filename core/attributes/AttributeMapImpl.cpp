//===- core/attributes/AttributeMapImpl.cpp - The core's attribute maps ---===//
#include "core/attributes/AttributeMapImpl.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/xml/XMLWriter.h"

#include <locale>
#include <ostream>
#include <sstream>
#include <utility>

namespace vrd {

AttributeMapImpl::AttributeMapImpl(std::unique_ptr<AttributablePayload> payload) : mPayload(std::move(payload)) {}

// Deletes the store and with it the key list, strings and arrays whose pointers the getters handed
// out, so none of them may be used once the map is gone.
AttributeMapImpl::~AttributeMapImpl() = default;

const wchar_t* const* AttributeMapImpl::getKeys(size_t* count, Status* stat) const {
  // The store has a second getKeys that returns a vector of std::wstring; the cast names the host
  // view, and the virtual call still ends in the store's own override.
  return static_cast<const vrd::Attributable&>(*mPayload).getKeys(count, stat);
}

bool AttributeMapImpl::hasKey(const wchar_t* key, Status* stat) const {
  return mPayload->hasKey(key, stat);
}

Attributable::PrimitiveType AttributeMapImpl::getType(const wchar_t* key, Status* stat) const {
  return mPayload->getType(key, stat);
}

bool AttributeMapImpl::getBool(const wchar_t* key, Status* stat) const {
  return mPayload->getBool(key, stat);
}

int32_t AttributeMapImpl::getInt(const wchar_t* key, Status* stat) const {
  return mPayload->getInt(key, stat);
}

double AttributeMapImpl::getFloat(const wchar_t* key, Status* stat) const {
  return mPayload->getFloat(key, stat);
}

const wchar_t* AttributeMapImpl::getString(const wchar_t* key, Status* stat) const {
  return mPayload->getString(key, stat);
}

const bool* AttributeMapImpl::getBoolArray(const wchar_t* key, size_t* count, Status* stat) const {
  return mPayload->getBoolArray(key, count, stat);
}

const int32_t* AttributeMapImpl::getIntArray(const wchar_t* key, size_t* count, Status* stat) const {
  return mPayload->getIntArray(key, count, stat);
}

const double* AttributeMapImpl::getFloatArray(const wchar_t* key, size_t* count, Status* stat) const {
  return mPayload->getFloatArray(key, count, stat);
}

const wchar_t* const* AttributeMapImpl::getStringArray(const wchar_t* key, size_t* count, Status* stat) const {
  return mPayload->getStringArray(key, count, stat);
}

char* AttributeMapImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  try {
    std::ostringstream xml;
    // A new stream takes the global locale, which may print 0.5 as 0,5 or group digits; the
    // classic one has to be set before the first write to keep numbers in one form on every host.
    xml.imbue(std::locale::classic());
    writeAttributableXML(xml, *this);
    // The text is complete before the caller's buffer is passed on, so an exception while the XML
    // is being written leaves result untouched.
    return copyToStringBuffer(xml.str(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException("AttributeMapImpl::toXML", stat);
    return result;
  }
}

std::ostream& writeAttributableXML(std::ostream& os, const vrd::Attributable& attributes) {
  os << "<attributable>";
  size_t keyCount = 0;
  const wchar_t* const* keys = attributes.getKeys(&keyCount);
  for (size_t i = 0; i < keyCount; ++i) {
    const wchar_t* key = keys[i];
    size_t count = 0;
    // No status is asked for: the key comes from the listing and the case from its reported type,
    // so the getter called is the one for that type.
    switch (attributes.getType(key)) {
    case Attributable::PT_STRING: writeXMLAttributeString(os, key, attributes.getString(key)); break;
    case Attributable::PT_FLOAT: writeXMLAttributeFloat(os, key, attributes.getFloat(key)); break;
    case Attributable::PT_BOOL: writeXMLAttributeBool(os, key, attributes.getBool(key)); break;
    case Attributable::PT_INT: writeXMLAttributeInt(os, key, attributes.getInt(key)); break;
    case Attributable::PT_STRING_ARRAY: {
      // The getter fills count, so it runs in a statement of its own: as an argument of the write
      // call it could be evaluated after count, which would then still be 0.
      const wchar_t* const* values = attributes.getStringArray(key, &count);
      writeXMLAttributeStringArray(os, key, values, count);
      break;
    }
    case Attributable::PT_FLOAT_ARRAY: {
      const double* values = attributes.getFloatArray(key, &count);
      writeXMLAttributeFloatArray(os, key, values, count);
      break;
    }
    case Attributable::PT_BOOL_ARRAY: {
      const bool* values = attributes.getBoolArray(key, &count);
      writeXMLAttributeBoolArray(os, key, values, count);
      break;
    }
    case Attributable::PT_INT_ARRAY: {
      const int32_t* values = attributes.getIntArray(key, &count);
      writeXMLAttributeIntArray(os, key, values, count);
      break;
    }
    default: break;
    }
  }
  // The newline belongs to the closing tag, so a map without keys still gives two lines.
  return os << "\n</attributable>";
}

} // namespace vrd
