//===- fuzz/UriFuzzer.cpp - URI text through creation and every accessor --===//
//
// Input: one mode byte, then the text. An even mode byte widens the bytes one
// per wchar_t; an odd one reads them as 32-bit wchar_t values. The URI and
// what the URI utilities derive from it are read through every accessor. A
// "zip", "qbx" or "sevenzip" URI without a valid archive URI also goes to the
// archive stream adaptors, which must refuse it without touching the disk.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "adaptors/ArchiveStreamAdaptors.h"

#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <map>
#include <stdexcept>

using vrdx::URI;
namespace URIUtils = vrdx::URIUtils;

// Reads everything a URI answers; the sum keeps the reads from being dropped.
static size_t readAll(const URI& uri) {
  size_t sum = uri.isValid() + uri.isFilePath() + uri.isComposite() + uri.hasQuery() + uri.hasFragment();
  sum += uri.wstring().size() + uri.string().size() + uri.getNativeString().size() + uri.getScheme().size();
  sum += uri.getAuthority().size() + uri.getPath().size() + uri.getBaseName().size() + uri.getExtension().size();
  sum += uri.getQuery().size() + uri.getFragment().size() + uri.getQueryValue(L"name").size();
  sum += uri.getFragmentValue(L"off").size();
  for (std::shared_ptr<URI> nested = uri.getNestedURI(); nested; nested = nested->getNestedURI())
    sum += nested->wstring().size() + nested->getPath().size();
  return sum;
}

// Runs \p derive and reads its result; a refusal with the documented
// invalid_argument is an answer, not a finding.
template <typename Derive> static size_t tryDerived(Derive derive) {
  try {
    const std::shared_ptr<URI> derived = derive();
    return derived ? readAll(*derived) : 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

// Only URIs that name no archive file: a fuzzed archive path could name any
// file of the machine.
static void openWithoutArchive(const std::shared_ptr<URI>& uri) {
  const std::wstring& scheme = uri->getScheme();
  if (scheme != L"zip" && scheme != L"qbx" && scheme != L"sevenzip")
    return;
  const std::shared_ptr<URI> archive = uri->getNestedURI();
  if (archive && archive->isValid())
    return;
  const SevenZipStreamAdaptor sevenZip;
  const ZipFileStreamAdaptor zip;
  for (const vrdx::StreamAdaptor* adaptor :
       {static_cast<const vrdx::StreamAdaptor*>(&sevenZip), static_cast<const vrdx::StreamAdaptor*>(&zip)}) {
    try {
      adaptor->destroyStream(adaptor->createStream(uri));
    } catch (const std::invalid_argument&) {
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::wstring text = (data[0] & 1) == 0 ? vrdfuzz::widenBytes(bytes) : vrdfuzz::bytesAsWideCharacters(bytes);

  const std::shared_ptr<URI> uri = URI::create(text);
  volatile size_t sink = readAll(*uri);
  openWithoutArchive(uri);
  const std::wstring part = text.substr(0, 16);
  sink = sink + tryDerived([&] { return URIUtils::replaceFilename(uri, part); });
  sink = sink + tryDerived([&] { return URIUtils::replaceExtension(uri, part); });
  sink = sink + tryDerived([&] { return URIUtils::addQuery(uri, part, part); });
  sink = sink + tryDerived([&] { return URIUtils::addQuery(uri, part); });
  sink = sink + tryDerived([&] {
           return URIUtils::addFragment(uri, std::map<std::wstring, std::wstring>{{part, L"v"}});
         });
  sink = sink + tryDerived([&] { return URIUtils::addFragment(uri, part); });
  sink = sink + tryDerived([&] { return URIUtils::removeQuery(uri); });
  sink = sink + tryDerived([&] { return URIUtils::removeFragment(uri); });
  sink = sink + tryDerived([&] { return URIUtils::createCompositeURI(uri, L"zip", L"/" + part, part, L""); });
  sink = sink + tryDerived([&] { return URIUtils::createFileURI(text); });
  sink = sink + tryDerived([&] { return URIUtils::createBuiltinURI(text); });
  sink = sink + URIUtils::percentEncode(text).size() + URIUtils::percentDecode(std::string(bytes)).size();
  try {
    // Only reads the numbers back; the address is never dereferenced.
    const uint8_t* address = nullptr;
    uint64_t length = 0;
    URIUtils::parseMemoryURI(uri, address, length);
    sink = sink + static_cast<size_t>(length);
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  static_cast<void>(sink);
  return 0;
}
