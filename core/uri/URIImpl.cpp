//===- core/uri/URIImpl.cpp - The implementation of vrdx::URI -------------===//
#include "core/uri/URIImpl.h"

#include "core/uri/AsciiWidening.h"
#include "core/uri/FileNameRules.h"
#include "util/StringConversion.h"
#include "vrdx/URIUtils.h"

#include <algorithm>
#include <memory>

namespace vrdx {

namespace {

// The low 8 bits of a code unit, as narrowing keeps them.
template <typename Char> char lowByte(Char c) {
  return static_cast<char>(static_cast<uint32_t>(c) & 0xFFu);
}

// A Windows drive path ("C:\data") is no URI, and neither is the empty text.
template <typename Char> bool isDrivePathOrEmpty(const Char* text, size_t size) {
  return size == 0 || (size > 2 && lowByte(text[1]) == ':' && lowByte(text[2]) == '\\');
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

} // namespace

UriParseResult parseWithGrammar(std::string text) {
  UriParseResult result;
  result.mText = std::move(text);
  result.mRanges = parseRfc3986Uri(result.mText);
  return result;
}

static bool hasDotSegment(const std::string& text) {
  if (text.compare(0, 2, "./") == 0)
    return true;
  // From slash to slash: a search for the whole "/./" compares three bytes
  // at every slash of a path through a call.
  for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1))
    if (slash + 2 < text.size() && text[slash + 1] == '.' && text[slash + 2] == '/')
      return true;
  return false;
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

// The buffer a URI's components and text are decoded into before they are
// interned. It grows without filling what it adds: every character added is
// written at once.
class DecodeBuffer {
public:
  size_t size() const { return mSize; }
  wchar_t operator[](size_t i) const { return mData[i]; }
  std::wstring_view view(size_t start, size_t size) const { return std::wstring_view(mData.get() + start, size); }

  void clear() { mSize = 0; }
  /// Room for \p count more characters, which the caller writes.
  wchar_t* extend(size_t count) {
    if (count > mCapacity - mSize)
      grow(mSize + count);
    wchar_t* added = mData.get() + mSize;
    mSize += count;
    return added;
  }
  void truncate(size_t size) { mSize = size; }
  void append(std::wstring_view text) { std::copy(text.begin(), text.end(), extend(text.size())); }
  void append(wchar_t c) { *extend(1) = c; }
  /// Appends the characters from \p start on, \p size of them, that the
  /// buffer holds already.
  void appendCopy(size_t start, size_t size) {
    wchar_t* added = extend(size);
    std::copy(mData.get() + start, mData.get() + start + size, added);
  }
  bool hasRoomFor(size_t count) const { return count <= mCapacity - mSize; }
  void reserveMore(size_t count) {
    if (!hasRoomFor(count))
      grow(mSize + count);
  }
  /// Frees the characters when more than \p most are kept.
  void dropIfLarger(size_t most) {
    if (mCapacity > most) {
      mData.reset();
      mSize = mCapacity = 0;
    }
  }

private:
  void grow(size_t needed) {
    const size_t capacity = std::max({needed, 2 * mCapacity, size_t{256}});
    std::unique_ptr<wchar_t[]> data(new wchar_t[capacity]);
    std::copy(mData.get(), mData.get() + mSize, data.get());
    mData = std::move(data);
    mCapacity = capacity;
  }

  std::unique_ptr<wchar_t[]> mData;
  size_t mSize = 0;
  size_t mCapacity = 0;
};

// A stretch of the buffer a URI's texts are decoded into: kept as offsets,
// since the buffer may move while later texts are appended.
struct BufferSpan {
  size_t mStart = 0;
  size_t mSize = 0;

  std::wstring_view in(const DecodeBuffer& buffer) const { return buffer.view(mStart, mSize); }
};

namespace {

// Appends the wide text of UTF-8 \p text, without the general conversion
// for the usual all-ASCII text.
void appendWide(DecodeBuffer& out, std::string_view text) {
  const size_t start = out.size();
  // Copied while checked, in one pass: bytes 1-127 are the same characters
  // in UTF-8 and in wide text, and nearly every text holds no other.
  if (!widenAscii(text.data(), text.size(), out.extend(text.size()))) {
    out.truncate(start);
    out.append(util::toUTF16FromUTF8(text));
  }
}

// Appends the decoded wide text of the raw component \p raw to \p out, which
// keeps its capacity: a URI's texts are looked up in the intern tables from
// one buffer, so those the tables hold cost no allocation. \p mayHaveEscapes
// is false when the whole text holds no "%".
BufferSpan appendComponent(std::string_view raw, bool mayHaveEscapes, DecodeBuffer& out) {
  const size_t start = out.size();
  // Most components hold no escape: nothing to decode.
  if (!mayHaveEscapes || raw.find('%') == std::string_view::npos)
    appendWide(out, raw);
  else
    out.append(util::toUTF16FromUTF8(URIUtils::percentDecode(std::string(raw))));
  return BufferSpan{start, out.size() - start};
}

// The most characters the text buffer keeps between URIs.
constexpr size_t kLargestKeptBuffer = 4096;

// The buffer of the thread: nothing that uses it makes another URI.
DecodeBuffer& componentBuffer() {
  thread_local DecodeBuffer buffer;
  return buffer;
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

// Appends the text of the URI parsed as \p parsed to \p text, with the text
// of the valid nested URI of a composite, which \p text holds (else null);
// answers where it went.
BufferSpan appendText(const UriParseResult& parsed, const BufferSpan* nested, DecodeBuffer& text) {
  const size_t start = text.size();
  if (nested == nullptr) {
    appendWide(text, parsed.mText);
  } else {
    // Both texts passed the character checks, so they are ASCII and the wide
    // nested text joins them as it is.
    const auto appendNested = [&] { text.appendCopy(nested->mStart, nested->mSize); };
    if (parsed.mRanges.mValid) {
      // Rebuilt from the raw parts: host, user info and port of the outer
      // part have no place in a composite text.
      appendWide(text, parsed.raw(&UriRanges::mScheme));
      text.append(L':');
      appendNested();
      text.append(L'!');
      appendWide(text, parsed.raw(&UriRanges::mPath));
      if (!parsed.mRanges.mQuery.empty()) {
        text.append(L'?');
        appendWide(text, parsed.raw(&UriRanges::mQuery));
      }
      if (!parsed.mRanges.mFragment.empty()) {
        text.append(L'#');
        appendWide(text, parsed.raw(&UriRanges::mFragment));
      }
    } else {
      // The outer text failed the grammar, so it has no parts: keep it whole
      // around the nested text.
      const std::string_view outer = parsed.mText;
      const size_t colon = outer.find(':');
      appendWide(text, outer.substr(0, colon));
      text.append(L':');
      appendNested();
      text.append(L'!');
      appendWide(text, outer.substr(colon + 1));
    }
  }
  return BufferSpan{start, text.size() - start};
}

} // namespace

// What a URI being made shares with the URIs nested in it: the thread's
// buffer their texts are decoded into and the batch that interns them, run
// once the outermost URI has added its own, so that a composite waits for
// the shard lines of all its texts at once.
struct URIMaking {
  URIMaking() : mBuffer(componentBuffer()) { mBuffer.clear(); }

  /// Room for \p count more characters. The texts waiting in the batch are
  /// views of the buffer, so they are interned before it moves.
  void reserve(size_t count) {
    if (!mBuffer.hasRoomFor(count)) {
      mBatch.run();
      mBuffer.reserveMore(count);
    }
  }

  void finish() {
    mBatch.run();
    // One odd, huge text must not leave its size with the thread.
    mBuffer.dropIfLarger(kLargestKeptBuffer);
  }

  DecodeBuffer& mBuffer;
  InternBatch mBatch;
  // The text of the URI that added its texts last: a nested URI's, for the
  // composite text around it.
  BufferSpan mLastText;
};

std::shared_ptr<URI> URI::create() {
  static const auto* empty = new std::shared_ptr<URI>(std::make_shared<URIImpl>());
  return *empty;
}

std::shared_ptr<URI> URI::create(const std::wstring& text) {
  return std::make_shared<URIImpl>(text);
}

URIImpl::URIImpl() = default;

URIImpl::URIImpl(const std::wstring& text) {
  if (isDrivePathOrEmpty(text.data(), text.size()))
    return;
  // Most texts are short enough to be checked on the stack first, so that
  // one that fails the checks allocates nothing.
  constexpr size_t kCheckedOnStack = 256;
  if (text.size() <= kCheckedOnStack) {
    char narrow[kCheckedOnStack];
    const TextScan scan = narrowAndScan(text.data(), text.size(), narrow);
    if (scan.mAllUriCharacters)
      parseScanned(std::string(narrow, text.size()), scan, nullptr);
    return;
  }
  std::string narrow(text.size(), '\0');
  const TextScan scan = narrowAndScan(text.data(), text.size(), narrow.data());
  parseScanned(std::move(narrow), scan, nullptr);
}

URIImpl::URIImpl(std::string text) {
  parse(std::move(text));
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

URIImpl::URIImpl(UriParseResult parsed) : mParsed(std::move(parsed)) {
  URIMaking making;
  extractComponents(making, false);
  making.finish();
}

URIImpl::URIImpl(std::string text, URIMaking& outer) {
  if (isDrivePathOrEmpty(text.data(), text.size()))
    return;
  const TextScan scan = narrowAndScan(text.data(), text.size(), text.data());
  parseScanned(std::move(text), scan, &outer);
}

void URIImpl::parse(std::string text) {
  if (isDrivePathOrEmpty(text.data(), text.size()))
    return;
  const TextScan scan = narrowAndScan(text.data(), text.size(), text.data());
  parseScanned(std::move(text), scan, nullptr);
}

void URIImpl::parseScanned(std::string text, const TextScan& scan, URIMaking* outer) {
  // Collapsing dot segments removes only URI characters, so checking the
  // characters first gives the same verdict.
  if (!scan.mAllUriCharacters)
    return;
  if (scan.mMayHaveDotSegment)
    text = collapseDotSegmentsOnce(text);
  if (text.empty())
    return;
  if (outer != nullptr) {
    parseChecked(std::move(text), *outer);
    return;
  }
  URIMaking making;
  parseChecked(std::move(text), making);
  making.finish();
}

void URIImpl::parseChecked(std::string text, URIMaking& making) {
  // Composite form: scheme ":" nested "!" entry path. Nesting goes to the left.
  const size_t colon = text.find(':');
  // Most texts hold no "!": the forward search tells so fastest.
  const size_t bang = text.find('!') == std::string::npos ? std::string::npos : text.rfind('!');
  if (colon != std::string::npos && bang != std::string::npos) {
    if (nestsTooDeep(text))
      return;
    if (bang > colon) {
      mNested = std::make_shared<URIImpl>(text.substr(colon + 1, bang - colon - 1), making);
      text.erase(colon + 1, bang - colon);
    } else {
      mNested = std::make_shared<URIImpl>(text.substr(colon + 1), making);
      text = text.substr(0, colon) + ":" + text.substr(bang + 1);
    }
  }
  // A text that is not composite is the URI's text as it stands: it goes to
  // the batch before the grammar runs, so that its shard's line, which
  // another core most likely wrote last, is on its way meanwhile.
  const bool textAdded = !mNested;
  if (textAdded) {
    making.reserve(2 * text.size() + 1);
    const size_t start = making.mBuffer.size();
    appendWide(making.mBuffer, text);
    making.mLastText = BufferSpan{start, making.mBuffer.size() - start};
    making.mBatch.add(mText, making.mLastText.in(making.mBuffer));
  }
  mParsed = parseWithGrammar(std::move(text));
  extractComponents(making, textAdded);
}

void URIImpl::extractComponents(URIMaking& making, bool textAdded) {
  const UriParseResult& parsed = mParsed;
  mValid = parsed.mRanges.mValid;
  if (mValid && parsed.raw(&UriRanges::mScheme) == "file") {
    std::string_view path = parsed.raw(&UriRanges::mPath);
    mValid = !path.empty() && path[0] == '/';
  }
  const bool composite = isComposite();
  const BufferSpan nestedText = composite ? making.mLastText : BufferSpan{};
  // Each text the tables must find in a shard goes to the batch as soon as
  // it is decoded, so that the shard's line is on its way while the others
  // are. Decoded components are no longer than their raw parts together,
  // and the text is at most the parsed text, the nested one and a "!": in
  // this room the buffer does not move under the texts waiting in the batch.
  making.reserve(textAdded ? parsed.mText.size() : 2 * parsed.mText.size() + nestedText.mSize + 1);
  DecodeBuffer& buffer = making.mBuffer;
  InternBatch& batch = making.mBatch;
  if (!textAdded) {
    const BufferSpan text = appendText(parsed, composite ? &nestedText : nullptr, buffer);
    batch.add(mText, text.in(buffer));
    making.mLastText = text;
  }
  if (!mValid)
    return;
  const bool escapes = parsed.mText.find('%') != std::string::npos;
  const BufferSpan scheme = appendComponent(parsed.raw(&UriRanges::mScheme), escapes, buffer);
  const BufferSpan authority = appendComponent(parsed.raw(&UriRanges::mHost), escapes, buffer);
  batch.add(mAuthority, authority.in(buffer));
  BufferSpan path = appendComponent(parsed.raw(&UriRanges::mPath), escapes, buffer);
  // "/C:/data/a.obj" is held as "C:/data/a.obj".
  if (path.mSize >= 3 && buffer[path.mStart + 2] == L':') {
    ++path.mStart;
    --path.mSize;
  }
  batch.add(mPath, path.in(buffer), InternTable::Paths);
  const BufferSpan query = appendComponent(parsed.raw(&UriRanges::mQuery), escapes, buffer);
  batch.add(mQuery, query.in(buffer));
  const BufferSpan fragment = appendComponent(parsed.raw(&UriRanges::mFragment), escapes, buffer);
  batch.add(mFragment, fragment.in(buffer));
  // Schemes and extensions come from small sets that most URIs share, found
  // without a shard: last, while the lines of the batch's shards arrive.
  mScheme = InternedWString::common(scheme.in(buffer));
  mExtension = InternedWString::common(filename::extensionView(path.in(buffer)));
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
