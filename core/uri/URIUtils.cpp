//===- core/uri/URIUtils.cpp - Making and deriving URIs -------------------===//
#include "vrdx/URIUtils.h"

#include "core/uri/FileNameRules.h"
#include "core/uri/URIImpl.h"
#include "util/StringConversion.h"

#include <atomic>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace vrdx::URIUtils {

namespace {

// Builds URIs from file paths, memory blocks, data and nested URIs, and derives new URIs from
// existing ones. A derivation first checks that its source is valid, then prepares the one part
// that changes as percent-encoded narrow text and hands it to replaceURIParts, which takes the
// other parts raw from the source's parse result. Composite sources are rebuilt around the same
// nested URI, the others from reassembled text. The source is left unchanged, and removing a part
// that is not there returns the source pointer itself.
bool isHexText(const std::wstring& text) {
  for (wchar_t c : text)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')))
      return false;
  return true;
}

// Derivations need the raw parse result, which URIImpl holds. A null pointer fails the cast too,
// so it ends in the same exception as a foreign class.
const URIImpl& implOf(const URIPtr& uri) {
  auto* impl = dynamic_cast<const URIImpl*>(uri.get());
  if (impl == nullptr)
    throw std::invalid_argument("URI of a foreign implementation");
  return *impl;
}

void requireValid(const URIPtr& uri, const char* message) {
  if (!uri || !uri->isValid())
    throw std::invalid_argument(message);
}

constexpr const char* kInvalidSource = "Source URI is invalid.";
constexpr const char* kInvalidSourceForRemove = "Source URI is invalid";

// The common end of every derivation: the source's raw parts with the given
// ones replaced. Texts are narrow and already percent-encoded.
URIPtr replaceURIParts(const URIPtr& source, const std::optional<std::string>& newPath,
                       const std::optional<std::string>& newQuery, const std::optional<std::string>& newFragment) {
  const UriParseResult& parsed = implOf(source).parseResult();
  auto raw = [&parsed](UriRange UriRanges::*part) { return std::string(parsed.raw(part)); };
  std::string host = raw(&UriRanges::mHost);
  std::string userInfo = raw(&UriRanges::mUserInfo);
  std::string port = raw(&UriRanges::mPort);
  std::string path = newPath ? *newPath : raw(&UriRanges::mPath);
  std::string query = newQuery ? *newQuery : raw(&UriRanges::mQuery);
  std::string fragment = newFragment ? *newFragment : raw(&UriRanges::mFragment);

  // The parts pass through the checks of createCompositeURI again, so a new path that is empty or
  // lacks its leading "/" throws here.
  if (source->isComposite()) {
    // Host, user info and port have no place in a composite text.
    return createCompositeURI(source->getNestedURI(), util::toUTF16FromUTF8(raw(&UriRanges::mScheme)),
                              util::toUTF16FromUTF8(path), util::toUTF16FromUTF8(query),
                              util::toUTF16FromUTF8(fragment));
  }

  std::string text = raw(&UriRanges::mScheme) + ":";
  if (!host.empty())
    text += "//";
  if (!userInfo.empty())
    text += userInfo + "@";
  text += host;
  if (!port.empty())
    text += ":" + port;
  text += path;
  // The "?" depends on the text being non-empty, which is how removeQuery drops the delimiter
  // along with the query. The fragment works the same way.
  if (!query.empty())
    text += "?" + query;
  if (!fragment.empty())
    text += "#" + fragment;
  // The parts are already encoded, so the text goes to the grammar alone, without the checks and
  // rewrites of the text constructors.
  return std::make_shared<URIImpl>(parseWithGrammar(std::move(text)));
}

// The path of the URI prepared for replaceURIParts: UTF-8, "/" separators,
// dot segments collapsed once when \p collapseDots, "/" before a drive,
// percent-encoded.
std::string encodePathForURI(std::wstring path, bool collapseDots) {
  // Separators must be unified before dots are collapsed, because the collapse looks for "/./":
  // "a\.\b" first becomes "a/./b", then "a/b".
  for (wchar_t& c : path)
    if (c == L'\\')
      c = L'/';
  std::string narrow = util::toUTF8FromUTF16(path);
  if (collapseDots)
    narrow = collapseDotSegmentsOnce(narrow);
  // "C:/x" becomes "/C:/x", while "/C:/x" has its colon at index 2 and stays as it is. Without the
  // slash the drive would run into a preceding host when the text is put together.
  if (narrow.size() >= 2 && narrow[1] == ':')
    narrow.insert(narrow.begin(), '/');
  return percentEncode(narrow);
}

std::string joinItems(const std::map<std::wstring, std::wstring>& items) {
  std::wstring joined;
  // The map yields its items sorted by key, whatever order they were added in: b=2 and a=1 give
  // "a=1&b=2".
  for (const auto& [key, value] : items) {
    if (!joined.empty())
      joined += L'&';
    joined += percentEncode(key) + L"=" + percentEncode(value);
  }
  return util::toUTF8FromUTF16(joined);
}

// The existing encoded part, "&" when it is not empty, then the addition.
std::string appendItems(const URIPtr& uri, UriRange UriRanges::*part, const std::string& addition) {
  std::string existing(implOf(uri).parseResult().raw(part));
  // The existing part is raw text and is not encoded a second time; only the addition has been
  // through percentEncode.
  return existing.empty() ? addition : existing + "&" + addition;
}

} // namespace

// A drive path gets a leading slash, "C:/x" giving "file:/C:/x"; "/x" gives "file:/x".
URIPtr createFileURI(const std::wstring& path) {
  std::wstring text = L"file:";
  if (path.size() >= 2 && path[0] != L'/' && path[1] == L':')
    text += L'/';
  return URI::create(text + path);
}

URIPtr createBuiltinURI(const std::wstring& name) {
  return URI::create(L"builtin:" + name);
}

URIPtr createMemoryURI(const uint8_t* data, uint64_t size, const std::wstring& extension) {
  std::wostringstream text;
  // The classic locale keeps digit grouping of a global locale out of the numbers; a separator
  // would fail the hex check in parseMemoryURI.
  text.imbue(std::locale::classic());
  text << L"memory" << L"://" << std::hex << static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)) << L"/" << size
       << extension;
  return URI::create(text.str());
}

void parseMemoryURI(const URIPtr& uri, const uint8_t*& data, uint64_t& size) {
  if (!uri || !uri->isValid() || uri->isComposite() || uri->getScheme() != URI::SCHEME_MEMORY)
    throw std::invalid_argument("cannot parse memory URI");
  const std::wstring& address = uri->getAuthority();
  // Emptiness needs its own test, since isHexText accepts an empty text.
  if (address.empty())
    throw std::invalid_argument("memory URI: address must not be empty");
  if (!isHexText(address))
    throw std::invalid_argument("memory URI: address must not contain non-hex characters");
  data = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(util::parseUInt64(address, 16)));
  std::wstring sizeText = uri->getBaseName();
  if (sizeText.empty())
    throw std::invalid_argument("memory URI: memory block size must not be empty");
  if (!isHexText(sizeText))
    throw std::invalid_argument("memory URI: memory block size must not contain non-hex characters");
  size = util::parseUInt64(sizeText, 16);
}

URIPtr createDataURI(const std::string& mimeType, bool base64, const uint8_t* data, uint64_t size) {
  std::string text = "data:" + mimeType;
  if (base64)
    text += ";base64," + util::encodeBase64(data, static_cast<size_t>(size));
  else
    text += "," + std::string(data ? reinterpret_cast<const char*>(data) : "");
  return std::make_shared<URIImpl>(text);
}

// The scheme comes without its colon, and path, query and fragment as encoded text. The emptiness
// tests come first because back() and path[0] need a character.
URIPtr createCompositeURI(const URIPtr& nested, const std::wstring& scheme, const std::wstring& path,
                          const std::wstring& query, const std::wstring& fragment) {
  if (scheme.empty())
    throw std::invalid_argument("Outer URI schema must not be empty.");
  if (scheme.back() == L':')
    throw std::invalid_argument("Outer URI schema must not include colon delimiter.");
  if (path.empty())
    throw std::invalid_argument("Outer URI path must not be empty.");
  if (path[0] != L'/')
    throw std::invalid_argument("Outer URI path must be absolute, i.e. start with a forward slash.");
  if (!nested || !nested->isValid())
    throw std::invalid_argument("Cannot create composite URI from invalid nested URI.");
  return std::make_shared<URIImpl>(nested, scheme, path, query, fragment);
}

URIPtr replaceFilename(const URIPtr& uri, const std::wstring& name) {
  requireValid(uri, kInvalidSource);
  std::wstring path = filename::parentPath(uri->getPath());
  // No slash is added after an empty parent, which would turn a relative path into an absolute
  // one, nor after a separator or a drive colon, nor before a name that brings its own.
  bool separatorNeeded = !path.empty() && !filename::isSeparator(path.back()) && path.back() != L':' &&
                         !(!name.empty() && filename::isSeparator(name[0]));
  if (separatorNeeded)
    path += L'/';
  path += name;
  return replaceURIParts(uri, encodePathForURI(std::move(path), true), std::nullopt, std::nullopt);
}

URIPtr replaceExtension(const URIPtr& uri, const std::wstring& extension) {
  requireValid(uri, kInvalidSource);
  std::wstring path = filename::removeExtension(uri->getPath());
  if (!extension.empty()) {
    // "txt" and ".txt" give the same result, and an empty extension just removes the old one.
    if (extension[0] != L'.')
      path += L'.';
    path += extension;
  }
  return replaceURIParts(uri, encodePathForURI(std::move(path), false), std::nullopt, std::nullopt);
}

URIPtr addQuery(const URIPtr& uri, const std::map<std::wstring, std::wstring>& items) {
  requireValid(uri, kInvalidSource);
  return replaceURIParts(uri, std::nullopt, appendItems(uri, &UriRanges::mQuery, joinItems(items)), std::nullopt);
}

URIPtr addQuery(const URIPtr& uri, const std::wstring& key, const std::wstring& value) {
  return addQuery(uri, std::map<std::wstring, std::wstring>{{key, value}});
}

URIPtr addQuery(const URIPtr& uri, const std::wstring& query) {
  requireValid(uri, kInvalidSource);
  // The text is encoded as one piece, unlike the map overload, which encodes keys and values
  // separately and adds "=" itself.
  return replaceURIParts(uri, std::nullopt,
                         appendItems(uri, &UriRanges::mQuery, util::toUTF8FromUTF16(percentEncode(query))),
                         std::nullopt);
}

URIPtr removeQuery(const URIPtr& uri) {
  requireValid(uri, kInvalidSourceForRemove);
  if (!uri->hasQuery())
    return uri;
  // An engaged but empty string clears the query; std::nullopt would keep the old one.
  return replaceURIParts(uri, std::nullopt, std::string(), std::nullopt);
}

URIPtr addFragment(const URIPtr& uri, const std::map<std::wstring, std::wstring>& items) {
  requireValid(uri, kInvalidSource);
  return replaceURIParts(uri, std::nullopt, std::nullopt, appendItems(uri, &UriRanges::mFragment, joinItems(items)));
}

URIPtr addFragment(const URIPtr& uri, const std::wstring& key, const std::wstring& value) {
  return addFragment(uri, std::map<std::wstring, std::wstring>{{key, value}});
}

URIPtr addFragment(const URIPtr& uri, const std::wstring& fragment) {
  requireValid(uri, kInvalidSource);
  return replaceURIParts(uri, std::nullopt, std::nullopt,
                         appendItems(uri, &UriRanges::mFragment, util::toUTF8FromUTF16(percentEncode(fragment))));
}

URIPtr removeFragment(const URIPtr& uri) {
  requireValid(uri, kInvalidSourceForRemove);
  if (!uri->hasFragment())
    return uri;
  return replaceURIParts(uri, std::nullopt, std::nullopt, std::string());
}

uint64_t getUniqueId() {
  static std::atomic<uint32_t> counter{0};
  // Returns the value before the increment, so the first id is 0. Relaxed order is enough because
  // only the increment must be atomic and no other data is published through it. The counter has
  // 32 bits and starts again at 0 after 4294967295.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

} // namespace vrdx::URIUtils
