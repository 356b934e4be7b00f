//===- core/databackend/ResolveMapUnpacker.cpp - Entries copied into files ===//
#include "core/databackend/ResolveMapUnpacker.h"

#include "core/databackend/StreamBytes.h"
#include "core/uri/FileNameRules.h"
#include "util/MimeTypes.h"
#include "util/PathContainment.h"
#include "util/StringConversion.h"

#include "vrd/LogLevel.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>

namespace vrdx {

namespace {

bool isPlainNameCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_' ||
         c == L'.';
}

// Every character outside the plain set (and "/" when \p keepSlash) becomes
// "_".
std::wstring sanitize(std::wstring text, bool keepSlash) {
  for (wchar_t& c : text)
    if (!isPlainNameCharacter(c) && !(keepSlash && c == L'/'))
      c = L'_';
  return text;
}

std::wstring replaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A container nested in another becomes a folder whose name cannot clash
// with a file of the container's own name.
std::wstring flattenNestedExtension(std::wstring path) {
  const size_t slash = path.rfind(L'/');
  const size_t dot = path.rfind(L'.');
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
    path[dot] = L'_';
  else
    path += L'_';
  return path;
}

// "/" between the parts unless one side brings it already.
std::wstring joinRelative(const std::wstring& base, const std::wstring& relative) {
  if (base.empty() || base.back() == L'/' || base.back() == L':' || (!relative.empty() && relative.front() == L'/'))
    return base + relative;
  return base + L"/" + relative;
}

std::wstring insertBeforeExtension(const std::wstring& path, const std::wstring& suffix) {
  const std::wstring parent = filename::parentPath(path);
  const std::wstring stem = filename::baseName(path) + suffix + filename::extension(path);
  return parent.empty() ? stem : joinRelative(parent, stem);
}

std::string describeErrno() {
  return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

[[noreturn]] void failWithPath(vrd::Status status, const char* format, const std::filesystem::path& path) {
  const std::string text = path.string() + describeErrno();
  LogFwd<1, vrd::LOG_ERROR, LogFormatter>(format) % text;
  throw StatusException(status);
}

} // namespace

ResolveMapUnpacker::ResolveMapUnpacker(const wchar_t* unpackFolder)
    : mUnpackFolder(unpackFolder), mBuilder(nullptr, [](vrd::ResolveMapBuilder* b) { b->destroy(); }) {
  vrd::Status status = vrd::STATUS_OK;
  mBuilder.reset(vrd::ResolveMapBuilder::create(&status));
  if (!mBuilder)
    throw StatusException(status);
}

ResolveMapUnpacker::~ResolveMapUnpacker() = default;

void ResolveMapUnpacker::visitString(const wchar_t* key, const wchar_t* value) {
  if (value == nullptr)
    return;
  const std::shared_ptr<URI> file = unpackURI(URI::create(value));
  // The builder's verdict changes nothing: the file is there either way.
  (void)mBuilder->addEntry(key, file->wstring().c_str(), true);
}

std::shared_ptr<URI> ResolveMapUnpacker::unpackURI(const std::shared_ptr<URI>& source) {
  if (source) {
    const auto done = mExtracted.find(source->wstring());
    if (done != mExtracted.end())
      return done->second;
  }
  if (!source || !source->isValid()) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Cannot extract from invalid URI '%1%'.") % source;
    throw StatusException(vrd::STATUS_INVALID_URI);
  }

  const std::wstring relative = makeUnpackPath(source, 0);
  const std::filesystem::path folder(util::toUTF8FromUTF16(mUnpackFolder));
  const std::optional<std::filesystem::path> path = util::joinContained(folder, relative);
  if (!path) {
    errno = 0;
    failWithPath(vrd::STATUS_COULD_NOT_OPEN_FILE, "Cannot unpack to '%s': the path leaves the unpack folder.",
                 folder / util::toUTF8FromUTF16(relative));
  }
  extractToFile(source, *path);

  // percentEncode keeps "#" and "?", which would start a fragment or a
  // query inside the file's path.
  std::string encoded = URIUtils::percentEncode(path->generic_string());
  std::string text;
  text.reserve(encoded.size());
  for (char c : encoded)
    text += c == '#' ? std::string("%23") : c == '?' ? std::string("%3F") : std::string(1, c);
  const std::shared_ptr<URI> file = URIUtils::createFileURI(util::toUTF16FromUTF8(text));
  if (!file || !file->isValid()) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Failed to create a valid file URI for temporary file '%s'") %
        path->generic_string();
    throw StatusException(vrd::STATUS_INVALID_URI);
  }
  mExtracted.emplace(source->wstring(), file);
  return file;
}

std::wstring ResolveMapUnpacker::makeUnpackPath(const std::shared_ptr<URI>& uri, uint32_t depth) {
  if (!uri->isComposite()) {
    if (depth == 0) {
      LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Cannot unpack non-composite URI '%1%'") % uri->string();
      throw StatusException(vrd::STATUS_INVALID_URI);
    }
    // The container file at the bottom of the nesting.
    return filename::fileName(uri->getPath());
  }

  std::wstring base = makeUnpackPath(uri->getNestedURI(), depth + 1);
  std::wstring entry = replaceAll(sanitize(uri->getPath(), true), L"/.", L"/_");
  if (depth > 0)
    entry = flattenNestedExtension(std::move(entry));
  base = joinRelative(base, entry);

  if (uri->hasQuery())
    base = insertBeforeExtension(base, L"_" + sanitize(uri->getQuery(), false));
  if (uri->hasFragment()) {
    base = insertBeforeExtension(base, L"_" + sanitize(uri->getFragment(), false));
    const std::wstring mimeType = uri->getFragmentValue(L"mimetype");
    if (!mimeType.empty())
      base = filename::removeExtension(base) + util::toUTF16FromUTF8(util::mimeTypeToFileExtension(mimeType));
  }

  if (depth > 0)
    return base;
  const std::wstring extension = filename::extension(base);
  return makeUniqueName(base.substr(0, base.size() - extension.size())) + extension;
}

std::wstring ResolveMapUnpacker::makeUniqueName(const std::wstring& path) {
  const std::wstring name = path.empty() ? std::wstring(L"unnamed") : path;
  const auto used = mUsedNames.find(name);
  if (used == mUsedNames.end()) {
    mUsedNames.emplace(name, 1);
    return name;
  }
  for (uint32_t n = used->second;; ++n) {
    std::wstring candidate = name + L"_" + std::to_wstring(n);
    if (mUsedNames.count(candidate) == 0) {
      mUsedNames[name] = n + 1;
      mUsedNames.emplace(candidate, 1);
      return candidate;
    }
  }
}

void ResolveMapUnpacker::extractToFile(const std::shared_ptr<URI>& uri, const std::filesystem::path& path) {
  const std::filesystem::path folder(util::toUTF8FromUTF16(mUnpackFolder));
  util::createContainedParents(folder, path);

  const std::shared_ptr<StreamAdaptor> adaptor = ExtensionManager::instance().createStreamAdaptor(uri);
  std::istream* stream = adaptor->createStream(uri);
  if (stream == nullptr) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Cannot extract '%1%': no stream could be opened.") % uri;
    throw StatusException(vrd::STATUS_FILE_READ_FAILED);
  }
  const DataBackend::StreamReturn giveBack(*adaptor, stream);

  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    failWithPath(vrd::STATUS_COULD_NOT_OPEN_FILE, "Could not open file '%s' for writing.", path);
  bool written = true;
  if (std::streambuf* buffer = stream->rdbuf()) {
    char chunk[64 * 1024];
    try {
      for (std::streamsize got; written && (got = buffer->sgetn(chunk, sizeof(chunk))) > 0;)
        written = std::fwrite(chunk, 1, static_cast<size_t>(got), file) == static_cast<size_t>(got);
    } catch (...) {
      std::fclose(file);
      throw;
    }
  }
  if (!written) {
    const int error = errno;
    std::fclose(file);
    errno = error;
    failWithPath(vrd::STATUS_FILE_WRITE_FAILED, "Could not write to file '%s'.", path);
  }
  if (stream->bad()) {
    std::fclose(file);
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Cannot extract '%1%': reading the stream failed.") % uri;
    throw StatusException(vrd::STATUS_FILE_READ_FAILED);
  }
  errno = 0;
  if (std::fclose(file) != 0)
    failWithPath(vrd::STATUS_COULD_NOT_CLOSE_FILE, "Could not close file '%s'.", path);
}

const vrd::ResolveMap* ResolveMapUnpacker::createResolveMapAndReset() {
  vrd::Status status = vrd::STATUS_OK;
  const vrd::ResolveMap* map = mBuilder->createResolveMapAndReset(&status);
  if (map == nullptr)
    throw StatusException(status);
  return map;
}

} // namespace vrdx
