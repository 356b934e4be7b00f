//===- core/uri/URIImpl.cpp - The implementation of vrdx::URI -------------===//
#include "core/uri/URIImpl.h"

#include "core/uri/CharacterTable.h"
#include "core/uri/FileNameRules.h"
#include "util/StringConversion.h"
#include "vrdx/URIUtils.h"

#include <array>

namespace vrdx {

namespace {

// The 85 characters a URI text may hold: "%", the gen-delims, the sub-delims,
// "-._~", letters and digits.
const CharacterTable& uriCharacters() {
  static const CharacterTable table = makeCharacterTable("%:/?#[]@!$&'()*+,;=-._~");
  return table;
}

bool hasOnlyUriCharacters(const std::string& text) {
  const auto& table = uriCharacters();
  for (char c : text)
    if (!inCharacterTable(table, c))
      return false;
  return true;
}

// Composite texts nest to the left, one nested URI per "scheme:" ... "!"
// pair. Real composites (a glTF resource in a ZIP in a rule package) need a
// few levels; a deeper text is refused before any level is parsed, so a long
// run of colons and bangs costs one pass over a view, not a recursion that
// copies the rest of the text per level.
constexpr int kMaxNestingDepth = 64;

bool nestsTooDeep(std::string_view text) {
  for (int depth = 0;; ++depth) {
    const size_t colon = text.find(':');
    const size_t bang = text.rfind('!');
    if (colon == std::string_view::npos || bang == std::string_view::npos)
      return false;
    if (depth == kMaxNestingDepth)
      return true;
    text = bang > colon ? text.substr(colon + 1, bang - colon - 1) : text.substr(colon + 1);
  }
}

// Every text that fails the checks before the grammar shares this result. It
// lives for the whole process, so its pointer owns nothing: copies touch no
// shared counter.
const std::shared_ptr<const UriParseResult>& emptyParseResult() {
  static const auto* empty = new std::shared_ptr<const UriParseResult>(std::shared_ptr<void>(), new UriParseResult());
  return *empty;
}

} // namespace

std::shared_ptr<const UriParseResult> parseWithGrammar(std::string text) {
  auto result = std::make_shared<UriParseResult>();
  result->mText = std::move(text);
  result->mRanges = parseRfc3986Uri(result->mText);
  return result;
}

static bool hasDotSegment(const std::string& text) {
  return text.find("/./") != std::string::npos || text.compare(0, 2, "./") == 0;
}

std::string collapseDotSegmentsOnce(const std::string& text) {
  if (!hasDotSegment(text))
    return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "/./") == 0) {
      out += '/';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  if (out.compare(0, 2, "./") == 0)
    out.erase(0, 2);
  return out;
}

namespace {

// Bytes 1-127 are the same characters in UTF-8 and in wide text.
bool isPlainAscii(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80)
      return false;
  }
  return true;
}

// The wide text of UTF-8 \p text, without the general conversion for the
// usual all-ASCII text.
std::wstring wideText(std::string_view text) {
  return isPlainAscii(text) ? std::wstring(text.begin(), text.end()) : util::toUTF16FromUTF8(text);
}

std::wstring decodeComponent(std::string_view raw) {
  // Most components hold no escape: nothing to decode.
  if (raw.find('%') == std::string_view::npos)
    return wideText(raw);
  return util::toUTF16FromUTF8(URIUtils::percentDecode(std::string(raw)));
}

// The value of the first "key=value" item among the "&"-separated items.
std::wstring findItemValue(const std::wstring& items, const std::wstring& key) {
  if (key.empty())
    return std::wstring();
  size_t start = 0;
  while (start <= items.size()) {
    size_t end = items.find(L'&', start);
    if (end == std::wstring::npos)
      end = items.size();
    size_t eq = items.find(L'=', start);
    if (eq != std::wstring::npos && eq < end && items.compare(start, eq - start, key) == 0 && eq - start == key.size())
      return items.substr(eq + 1, end - eq - 1);
    start = end + 1;
  }
  return std::wstring();
}

} // namespace

std::shared_ptr<URI> URI::create() {
  static const auto* empty = new std::shared_ptr<URI>(std::make_shared<URIImpl>());
  return *empty;
}

std::shared_ptr<URI> URI::create(const std::wstring& text) {
  return std::make_shared<URIImpl>(text);
}

URIImpl::URIImpl() : mParsed(emptyParseResult()) {}

URIImpl::URIImpl(const std::wstring& text) {
  parse(util::toNarrowByTruncation(text));
}

URIImpl::URIImpl(const std::string& text) {
  parse(text);
}

URIImpl::URIImpl(const std::shared_ptr<URI>& nested, const std::wstring& scheme, const std::wstring& path,
                 const std::wstring& query, const std::wstring& fragment) {
  std::string text = util::toUTF8FromUTF16(scheme) + ":" + util::toUTF8FromUTF16(nested->wstring()) + "!" +
                     util::toUTF8FromUTF16(path);
  if (!query.empty())
    text += "?" + util::toUTF8FromUTF16(query);
  if (!fragment.empty())
    text += "#" + util::toUTF8FromUTF16(fragment);
  parse(std::move(text));
}

URIImpl::URIImpl(std::shared_ptr<const UriParseResult> parsed) : mParsed(std::move(parsed)) {
  extractComponents();
}

void URIImpl::parse(std::string text) {
  // A Windows drive path ("C:\data") is no URI, and neither is the empty text.
  if ((text.size() > 2 && text[1] == ':' && text[2] == '\\') || text.empty()) {
    mParsed = emptyParseResult();
    return;
  }
  for (char& c : text)
    if (c == '\\')
      c = '/';
  if (hasDotSegment(text))
    text = collapseDotSegmentsOnce(text);
  if (text.empty() || !hasOnlyUriCharacters(text) || nestsTooDeep(text)) {
    mParsed = emptyParseResult();
    return;
  }

  // Composite form: scheme ":" nested "!" entry path. Nesting goes to the left.
  size_t colon = text.find(':');
  size_t bang = text.rfind('!');
  if (colon != std::string::npos && bang != std::string::npos) {
    std::string nestedText = bang > colon ? text.substr(colon + 1, bang - colon - 1) : text.substr(colon + 1);
    mNested = std::make_shared<URIImpl>(nestedText);
    text = text.substr(0, colon) + ":" + text.substr(bang + 1);
  }
  mParsed = parseWithGrammar(std::move(text));
  extractComponents();
}

void URIImpl::extractComponents() {
  const UriParseResult& parsed = *mParsed;
  mValid = parsed.mRanges.mValid;
  if (mValid && parsed.raw(&UriRanges::mScheme) == "file") {
    std::string_view path = parsed.raw(&UriRanges::mPath);
    mValid = !path.empty() && path[0] == '/';
  }
  if (mValid) {
    // Schemes and extensions come from small sets that most URIs share.
    mScheme = InternedWString::common(decodeComponent(parsed.raw(&UriRanges::mScheme)));
    mAuthority = InternedWString(decodeComponent(parsed.raw(&UriRanges::mHost)));
    std::wstring path = decodeComponent(parsed.raw(&UriRanges::mPath));
    // "/C:/data/a.obj" is held as "C:/data/a.obj".
    if (path.size() >= 3 && path[2] == L':')
      path.erase(0, 1);
    mExtension = InternedWString::common(filename::extension(path));
    mPath = InternedWString(std::move(path), InternTable::Paths);
    mQuery = InternedWString(decodeComponent(parsed.raw(&UriRanges::mQuery)));
    mFragment = InternedWString(decodeComponent(parsed.raw(&UriRanges::mFragment)));
  }
  composeText();
}

void URIImpl::composeText() {
  const UriParseResult& parsed = *mParsed;
  if (!isComposite()) {
    mText = InternedWString(wideText(parsed.mText));
    return;
  }
  std::string text;
  if (parsed.mRanges.mValid) {
    // Rebuilt from the raw parts: host, user info and port of the outer part
    // have no place in a composite text.
    text = std::string(parsed.raw(&UriRanges::mScheme)) + ":" + util::toUTF8FromUTF16(mNested->wstring()) + "!" +
           std::string(parsed.raw(&UriRanges::mPath));
    if (!parsed.mRanges.mQuery.empty())
      text += "?" + std::string(parsed.raw(&UriRanges::mQuery));
    if (!parsed.mRanges.mFragment.empty())
      text += "#" + std::string(parsed.raw(&UriRanges::mFragment));
  } else {
    // The outer text failed the grammar, so it has no parts: keep it whole
    // around the nested text.
    size_t colon = parsed.mText.find(':');
    text = parsed.mText.substr(0, colon) + ":" + util::toUTF8FromUTF16(mNested->wstring()) + "!" +
           parsed.mText.substr(colon + 1);
  }
  mText = InternedWString(wideText(text));
}

bool URIImpl::isFilePath() const {
  return getScheme() == SCHEME_FILE && !isComposite() && getQuery().empty() && getFragment().empty();
}

std::string URIImpl::string() const {
  return util::toUTF8FromUTF16(wstring());
}

std::wstring URIImpl::getNativeString() const {
  if (getScheme() == SCHEME_UNC) {
#ifdef _WIN32
    std::wstring native = L"\\\\" + getAuthority() + getPath();
    for (wchar_t& c : native)
      if (c == L'/')
        c = L'\\';
    if (native.size() >= 260)
      native = L"\\\\?\\UNC\\" + native.substr(2);
    return native;
#else
    return L"//" + getAuthority() + getPath();
#endif
  }
  if (isFilePath()) {
#ifdef _WIN32
    std::wstring native = getPath();
    if (native.size() >= 260) {
      for (wchar_t& c : native)
        if (c == L'/')
          c = L'\\';
      native = L"\\\\?\\" + native;
    }
    return native;
#else
    return getPath();
#endif
  }
  return wstring();
}

std::wstring URIImpl::getBaseName() const {
  return filename::baseName(getPath());
}

std::wstring URIImpl::getQueryValue(const std::wstring& key) const {
  return findItemValue(getQuery(), key);
}

std::wstring URIImpl::getFragmentValue(const std::wstring& key) const {
  return findItemValue(getFragment(), key);
}

} // namespace vrdx
