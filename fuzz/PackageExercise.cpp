//===- fuzz/PackageExercise.cpp - One package through the adaptors plug-in ===//
#include "PackageExercise.h"

#include "adaptors/ArchiveStreamAdaptors.h"
#include "adaptors/ResolveMapProviders.h"
#include "adaptors/SevenZipArchive.h"
#include "adaptors/ZipArchive.h"

#include "util/StringConversion.h"
#include "vrd/Log.h"
#include "vrd/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace vrdfuzz {

namespace {

// Archive work refuses damaged input with these two documented types: the
// 7z reader's "error while reading 7zip archive: …" and the adaptors' and the
// URI utilities' invalid_argument.
template <typename Work> void tolerateDocumentedFailures(Work work) {
  // Types derived from the two are caught as well, such as std::system_error. Anything else,
  // std::bad_alloc or std::out_of_range for instance, passes through to the caller and ends the
  // run.
  try {
    work();
  } catch (const std::invalid_argument&) {
  } catch (const std::runtime_error&) {
  }
}

// Whether \p uri names an item of the package \p package itself, so reading it
// never reaches another file of the machine.
bool isItemOf(const vrdx::URI& uri, const vrdx::URI& package) {
  // The null test comes before the dereferences. A nested URI that is itself composite, an archive
  // inside an archive, is turned down. The comparison is by text, so another spelling of the same
  // path does not match and the entry is skipped.
  const std::shared_ptr<vrdx::URI> nested = uri.getNestedURI();
  return uri.isComposite() && nested && !nested->isComposite() && nested->wstring() == package.wstring();
}

// Opens and closes the item without reading from the stream, which goes back to the adaptor that
// made it. A refusal is caught here, so it ends this item and not the caller's loop.
void readItem(const vrdx::StreamAdaptor& adaptor, const std::shared_ptr<vrdx::URI>& uri) {
  tolerateDocumentedFailures([&] {
    std::istream* stream = adaptor.createStream(uri);
    adaptor.destroyStream(stream);
  });
}

} // namespace

void exercisePackage(PackageKind kind, const std::filesystem::path& path) {
  // The static initializer runs on the first call only, so later inputs do not set the level
  // again.
  static const bool silenced = vrd::setLogLevel(vrd::LOG_NONE) == vrd::STATUS_OK;
  static_cast<void>(silenced);
  // Encoded first, so that characters of the path that have a meaning in a URI are not parsed as
  // such. This runs outside the tolerant wrapper: an exception here reaches the caller.
  const std::shared_ptr<vrdx::URI> package =
      vrdx::URIUtils::createFileURI(vrdx::URIUtils::percentEncode(path.wstring()));
  const SevenZipStreamAdaptor sevenZipAdaptor;
  const ZipFileStreamAdaptor zipAdaptor;
  // Without the cast the two arms would be sibling classes with no common type. The reference
  // binds to one of the locals above, which live until the function returns.
  const vrdx::StreamAdaptor& adaptor =
      kind == PackageKind::SevenZip ? static_cast<const vrdx::StreamAdaptor&>(sevenZipAdaptor) : zipAdaptor;

  tolerateDocumentedFailures([&] {
    const vrd::ResolveMap* map = kind == PackageKind::SevenZip ? SevenZipResolveMapProvider().createResolveMap(package)
                                                               : ZipFileResolveMapProvider().createResolveMap(package);
    // Leaves the lambda only; the listing below still runs.
    if (map == nullptr)
      return;
    size_t count = 0;
    const wchar_t* const* keys = map->getKeys(&count);
    for (size_t i = 0; i < count; ++i) {
      const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(map->getString(keys[i]));
      // The keys come from the map, so each URI is checked before the adaptor may open it.
      if (isItemOf(*uri, *package))
        readItem(adaptor, uri);
    }
    // The map is a raw pointer released by hand, after the last use of its keys.
    map->destroy();
  });

  // Second pass, independent of the map: items are reached by their listed names. A failed listing
  // leaves the vector empty, through a caught exception for 7z and through an empty result for
  // ZIP.
  std::vector<std::string> items;
  if (kind == PackageKind::SevenZip) {
    tolerateDocumentedFailures([&] { items = listSevenZipFileItems(path.wstring()); });
  } else if (const auto names = listZipEntries(path.string())) {
    items = *names;
  }
  const std::wstring scheme = kind == PackageKind::SevenZip ? vrdx::URI::SCHEME_QBX : vrdx::URI::SCHEME_ZIP;
  for (const std::string& item : items) {
    const std::wstring name = vrdx::URIUtils::percentEncode(util::toUTF16FromUTF8(item));
    // The composite URI is built inside the wrapper too, so a name it refuses costs one item. An
    // item "a.obj" is asked for as "/a.obj" under the scheme of the package kind.
    tolerateDocumentedFailures(
        [&] { readItem(adaptor, vrdx::URIUtils::createCompositeURI(package, scheme, L"/" + name, L"", L"")); });
  }
}

std::string packArchive(PackageKind kind, const std::vector<std::pair<std::string, std::string_view>>& items) {
  std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  if (kind == PackageKind::SevenZip) {
    archive_write_set_format_7zip(writer.get());
    archive_write_set_format_option(writer.get(), "7zip", "compression", "store");
  } else {
    archive_write_set_format_zip(writer.get());
  }
  // libarchive does not grow a memory buffer, so the room is estimated up front: fixed space plus
  // a surcharge per item. One item "a.obj" of 10 bytes gives 4096 + 5 + 10 + 512 = 4623. Running
  // out makes a write or the close fail, which throws.
  size_t total = 4096;
  for (const auto& item : items)
    total += item.first.size() + item.second.size() + 512;
  std::string buffer(total, '\0');
  size_t used = 0;
  if (archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error("cannot open the archive writer");
  for (const auto& [name, bytes] : items) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The size has to be known before the header is written, since libarchive cuts data off at the
    // declared size.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    // ARCHIVE_WARN counts as a failure too, and so does a short write.
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(writer.get(), bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
      throw std::runtime_error(std::string("cannot write an archive item: ") + archive_error_string(writer.get()));
  }
  // Closing writes the archive's directory, so the count in used is final only afterwards and the
  // resize has to follow.
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    throw std::runtime_error("cannot close the archive writer");
  buffer.resize(used);
  return buffer;
}

} // namespace vrdfuzz
