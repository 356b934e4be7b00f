//===- codecs/collada/ColladaDecoder.cpp - COLLADA assets as geometry ------===//
#include "codecs/collada/ColladaDecoder.h"

#include "codecs/collada/ColladaRepair.h"
#include "codecs/collada/OCDAEImportWriter.h"

#include "codecs/common/StreamReading.h"

#include "util/StringConversion.h"
#include "vrdx/BoolFromString.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <COLLADASaxFWLIErrorHandler.h>
#include <COLLADASaxFWLIExtraDataCallbackHandler.h>
#include <COLLADASaxFWLLoader.h>
#include <COLLADASaxFWLSaxFWLError.h>
#include <COLLADASaxFWLSaxParserError.h>
#include <GeneratedSaxParserParserError.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace collada {

namespace {

using Warning = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;
using Debug = vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>;

/// Asset, scene, visual scenes, library nodes, geometries, materials, effects,
/// images and controllers; no cameras, lights, animations, skin data,
/// formulas or kinematics.
constexpr int OBJECT_FLAGS = 0x217F;

/// Collects the loader's errors, one line each; never stops the load.
class ValidationErrorHandler : public COLLADASaxFWL::IErrorHandler {
public:
  ~ValidationErrorHandler() override = default;

  // The error class tells which concrete type the pointer has, so it is tested before either cast;
  // errors of another class are dropped. False on every path tells the loader to go on, so
  // decode() learns of a failure from errors() and not from an aborted load.
  bool handleError(const COLLADASaxFWL::IError* error) override {
    if (error->getErrorClass() == COLLADASaxFWL::IError::ERROR_SAXFWL) {
      const auto* own = static_cast<const COLLADASaxFWL::SaxFWLError*>(error);
      append("COLLADA loader detected invalid file structure or references at location (" +
             std::to_string(own->getLineNumber()) + "/" + std::to_string(own->getColumnNumber()) +
             "): " + own->getErrorMessage());
    } else if (error->getErrorClass() == COLLADASaxFWL::IError::ERROR_SAXPARSER) {
      // getError() is not const in the loader's interface; it reads only.
      auto* parser =
          const_cast<COLLADASaxFWL::SaxParserError*>(static_cast<const COLLADASaxFWL::SaxParserError*>(error));
      const GeneratedSaxParser::ParserError& cause = parser->getError();
      // getElement() may be null and strcmp needs a string; the substitute matches neither name
      // tested below.
      const char* element = cause.getElement() != nullptr ? cause.getElement() : "";
      // Two violations common exporters write and the loader reads through.
      if (cause.getErrorType() == GeneratedSaxParser::ParserError::ERROR_VALIDATION_MIN_OCCURS_UNMATCHED &&
          std::strcmp(element, "effect") == 0)
        return false;
      if (cause.getErrorType() ==
              GeneratedSaxParser::ParserError::ERROR_VALIDATION_SEQUENCE_PREVIOUS_SIBLING_NOT_PRESENT &&
          std::strcmp(element, "extra") == 0 && cause.getAdditionalText() == "sibling: fx_profile_abstract")
        return false;
      // Lesser severities are dropped. decode() refuses a document as soon as errors() holds text,
      // so appending them here would turn each tolerated schema violation into a failed decode.
      if (cause.getSeverity() == GeneratedSaxParser::ParserError::SEVERITY_CRITICAL)
        append("COLLADA critical parsing error: " + parser->getFullErrorMessage());
    }
    return false;
  }

  const std::string& errors() const { return mErrors; }

private:
  // The line break goes between messages and not after each, so errors() stays empty until the
  // first message arrives, a state decode() tests for.
  void append(const std::string& message) {
    if (!mErrors.empty())
      mErrors += "\n";
    mErrors += message;
  }

  std::string mErrors;
};

/// Reads the `attributes` of `technique` elements of profile "Plenwick".
class ExtraDataCallbackHandler : public COLLADASaxFWL::IExtraDataCallbackHandler {
public:
  ~ExtraDataCallbackHandler() override = default;

  bool elementBegin(const COLLADASaxFWL::ParserChar* elementName,
                    const GeneratedSaxParser::xmlChar** attributes) override {
    // `attributes` switches recording on before the test below, so that element is itself the
    // first entry of mOpen.
    const std::string name = elementName;
    if (name == "attributes")
      mInside = true;
    if (!mInside)
      return true;
    mOpen.push_back(name);
    if (name == "attr") {
      mRecords.emplace_back();
      // Names and values alternate, ended by a null: key, "height", type, "float", null takes two
      // rounds. Other names are ignored, and a missing one leaves its field empty.
      for (const GeneratedSaxParser::xmlChar** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
        const char* value = pair[1] != nullptr ? pair[1] : "";
        if (std::strcmp(pair[0], "key") == 0)
          mRecords.back().key = value;
        else if (std::strcmp(pair[0], "type") == 0)
          mRecords.back().type = value;
      }
    } else if (name == "v") {
      // Text left from the previous `v` must go, or the values "1" and "2" would be stored as "1"
      // and "12".
      mValue.clear();
    }
    return true;
  }

  bool elementEnd(const COLLADASaxFWL::ParserChar* elementName) override {
    if (!mInside)
      return true;
    // An empty `v` still adds an empty text, because mValue was cleared at its start tag. A `v`
    // with no `attr` before it has no record to go to and is dropped.
    const std::string name = elementName;
    // One value per element: the parser hands one text in several pieces
    // (around entity references, at buffer boundaries).
    if (name == "v" && !mOpen.empty() && mOpen.back() == "v" && !mRecords.empty())
      mRecords.back().values.push_back(mValue);
    if (!mOpen.empty())
      mOpen.pop_back();
    if (name == "attributes")
      mInside = false;
    return true;
  }

  // Text counts while `v` is the innermost open element, which keeps out the white space between
  // tags and the text of elements nested in a `v`.
  bool textData(const COLLADASaxFWL::ParserChar* text, size_t textLength) override {
    if (mInside && !mOpen.empty() && mOpen.back() == "v")
      mValue.append(text, textLength);
    return true;
  }

  // The match is exact and case-sensitive; a technique without a profile, or with another one, is
  // turned down.
  bool parseElement(const COLLADASaxFWL::ParserChar* profileName, const COLLADASaxFWL::StringHash&,
                    const COLLADAFW::UniqueId&, COLLADAFW::Object*) override {
    return profileName != nullptr && std::strcmp(profileName, "Plenwick") == 0;
  }

  const std::vector<ExtraAttributeRecord>& records() const { return mRecords; }

private:
  bool mInside = false;
  // Names of the elements open since `attributes`, innermost last.
  std::vector<std::string> mOpen;
  std::string mValue;
  std::vector<ExtraAttributeRecord> mRecords;
};

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A text of nothing but white space lets the first loop run up to `last` and gives an empty
// result; " \t12\n" gives "12".
std::string trimmed(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isXmlSpace(text[first]))
    ++first;
  while (last > first && isXmlSpace(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

[[noreturn]] void refuseValue(const ExtraAttributeRecord& record, const std::string& value) {
  throw std::invalid_argument("COLLADA decoder: attribute '" + record.key + "' holds no " + record.type + " value: '" +
                              value + "'");
}

/// \p value as an int32 or a double: the whole text after trimming XML white
/// space, an optional sign, decimal digits (and for doubles a fraction and
/// exponent); anything else is refused.
template <typename Number> Number numberOf(const ExtraAttributeRecord& record, const std::string& value) {
  const std::string text = trimmed(value);
  // A "+" is stepped over unless a "-" follows, so "+5" reads as 5 while "+-5" is refused and not
  // taken for -5.
  Number out = 0;
  // from_chars takes no "+".
  const char* first = text.data() + (text.size() > 1 && text[0] == '+' && text[1] != '-' ? 1 : 0);
  // from_chars stops at the first character it cannot use and reports success for what came
  // before: "12px" parses as 12 with ptr at "p". Comparing ptr with the end refuses it. A number
  // too large for the type, such as 2147483648 as int32, shows up in ec.
  const auto parsed = std::from_chars(first, text.data() + text.size(), out);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
    refuseValue(record, value);
  return out;
}

/// OpenCOLLADA's loader over zeroed storage. It leaves its version member
/// unset until it reads a document's root element, and reading it then is
/// undefined (an indeterminate enum); over zeroed bytes an unread version is
/// COLLADA_UNKNOWN.
class ZeroedLoader {
public:
  // The bytes must be cleared before the object is built in them; clearing afterwards would wipe
  // the members the constructor had set.
  explicit ZeroedLoader(COLLADASaxFWL::IErrorHandler* errorHandler) {
    std::memset(mStorage, 0, sizeof mStorage);
    mLoader = new (mStorage) COLLADASaxFWL::Loader(errorHandler);
  }
  // The storage is part of this object and was not allocated, so the destructor is run directly
  // and nothing is deleted.
  ~ZeroedLoader() { mLoader->~Loader(); }
  // mLoader points into mStorage, so a copy would refer to the source's storage and destroy the
  // same loader a second time.
  ZeroedLoader(const ZeroedLoader&) = delete;
  ZeroedLoader& operator=(const ZeroedLoader&) = delete;

  COLLADASaxFWL::Loader* operator->() { return mLoader; }

private:
  alignas(COLLADASaxFWL::Loader) unsigned char mStorage[sizeof(COLLADASaxFWL::Loader)];
  COLLADASaxFWL::Loader* mLoader;
};

/// The loader's text of an exception.
std::string textOf(const std::exception_ptr& failure) {
  // Rethrowing is how an exception_ptr gives access to what(); an exception not derived from
  // std::exception has no text to ask for.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown";
  }
}

} // namespace

void applyExtraAttributes(const std::vector<ExtraAttributeRecord>& records, vrdx::AttributableSetter& setter) {
  for (const ExtraAttributeRecord& record : records) {
    // A record without `v` elements has no first value to take, and values[0] below would read
    // past the end.
    const size_t n = record.values.size();
    if (n == 0)
      continue;
    const std::wstring key = util::toUTF16FromUTF8(record.key);
    if (record.type == "bool") {
      std::vector<uint8_t> values;
      for (const std::string& v : record.values)
        values.push_back(vrdx::boolFromString(v) ? 1 : 0);
      n == 1 ? setter.setBool(key, values[0]) : setter.setBoolArray(key, values);
    } else if (record.type == "int") {
      // The whole list is converted before the setter is called, so a refused third value keeps
      // the first two from being set as well. Attributes from earlier records stay set.
      std::vector<int32_t> values;
      for (const std::string& v : record.values)
        values.push_back(numberOf<int32_t>(record, v));
      n == 1 ? setter.setInt(key, values[0]) : setter.setIntArray(key, values);
    } else if (record.type == "float") {
      std::vector<double> values;
      for (const std::string& v : record.values)
        values.push_back(numberOf<double>(record, v));
      n == 1 ? setter.setFloat(key, values[0]) : setter.setFloatArray(key, values);
    } else if (record.type == "string") {
      std::vector<std::wstring> values;
      for (const std::string& v : record.values)
        values.push_back(util::toUTF16FromUTF8(v));
      n == 1 ? setter.setString(key, values[0]) : setter.setStringArray(key, values);
    }
  }
}

ColladaDecoder::~ColladaDecoder() = default;

void ColladaDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream,
                            vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                            std::wstring& warnings) {
  std::shared_ptr<vrdx::URI> uri = vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  if (uri != nullptr && uri->hasQuery()) {
    uri = vrdx::URIUtils::removeQuery(uri);
    Warning("Collada decoder removed query from URI prior to decoding.");
  }
  // Serves as the document name for the loader and in the error messages; without a URI the key
  // itself stands in.
  const std::string uriText = uri != nullptr ? uri->string() : util::toUTF8FromUTF16(key);
  const std::vector<uint8_t> bytes = common::readWholeStream(stream);
  std::string text(bytes.begin(), bytes.end());
  // The repairs come first because the hazard check has to judge the same text that the loader
  // will parse.
  repairTextureReferences(text);
  repairNegativeTriangleIndices(text);
  if (const char* hazard = findLoaderHazard(text))
    throw std::runtime_error("failed to load COLLADA file at URI '" + uriText + "': COLLADA decoder: " + hazard);
  // loadDocument takes the length as an int, and a longer text would not survive that cast. The
  // length is tested after the repairs, on the text that is handed over.
  if (text.size() > size_t(INT_MAX))
    throw std::runtime_error("failed to load COLLADA file at URI '" + uriText + "': the document exceeds 2 GiB");

  // Declared in this order so that they go as the loader needs: writer, then
  // loader, then the collector, on every path.
  ValidationErrorHandler collector;
  ExtraDataCallbackHandler extras;
  std::shared_ptr<vrdx::GeometryBuilder> builder;
  {
    // The block ends the writer and the loader before the builder is finished. The collector and
    // the extras handler are lent to the loader by pointer and so must outlive it.
    ZeroedLoader loader(&collector);
    OCDAEImportWriter writer(key, resolveMap, cache);
    loader->setObjectFlags(OBJECT_FLAGS);
    if (!loader->registerExtraDataCallbackHandler(&extras))
      throw std::runtime_error("failed to register extra data handler");
    bool loaded = false;
    try {
      loaded = loader->loadDocument(uriText, text.data(), static_cast<int>(text.size()), &writer.receiver());
      // A callback that failed kept its exception and stopped the load.
      if (const std::exception_ptr failure = writer.failure())
        std::rethrow_exception(failure);
      // A document whose root element was never read still has the unknown version and ends in the
      // default case, before `loaded` is tested; its message then carries the collected errors.
      switch (loader->getCOLLADAVersion()) {
      case COLLADASaxFWL::COLLADA_14: Debug("detected collada version 1.4.x"); break;
      case COLLADASaxFWL::COLLADA_15: Debug("detected collada version 1.5.0"); break;
      default: throw std::runtime_error("cannot read COLLADA files other than versions 1.4.x and 1.5.0");
      }
    } catch (...) {
      // The quote opened here is closed by whichever part comes next, so each optional part starts
      // by closing one quote and ends by leaving its own open.
      std::string message = "ColladaDecoder exception occurred: '" + textOf(std::current_exception());
      if (!collector.errors().empty())
        message += "'; collada errors: '" + collector.errors();
      if (writer.hasWarnings())
        message += "'; collada warnings: '" + util::toUTF8FromUTF16(writer.getWarnings());
      message += "'; uri = " + uriText;
      throw std::runtime_error(message);
    }
    // The loader may answer success for a truncated document: the collector decides too.
    if (!loaded || !collector.errors().empty())
      throw std::runtime_error("failed to load COLLADA file at URI '" + uriText + "': " + collector.errors());
    builder = writer.createGeometry();
    if (writer.hasWarnings())
      warnings += writer.getWarnings();
  }
  // This is the URI after its query was removed; a key that resolved to no URI leaves the
  // builder's own setting alone.
  if (uri != nullptr)
    builder->setURI(uri);
  // The records were gathered while the loader ran; their handler is declared outside the block
  // above and is still alive here.
  applyExtraAttributes(extras.records(), *builder);
  try {
    // The import's warnings were appended before this call, so the message built on failure
    // includes them.
    results.push_back(builder->createShared(&warnings));
  } catch (const std::exception&) {
    throw std::runtime_error(
        util::toUTF8FromUTF16(L"COLLADA decoder: could not create geometry, warnings: " + warnings));
  }
}

} // namespace collada
