//===- codecs/fbx/FBXUtils.cpp - The files embedded in FBX files ----------===//
#include "codecs/fbx/FBXUtils.h"

#include "codecs/common/OutputStreams.h"
#include "codecs/fbx/EmbeddedFileFinder.h"
#include "codecs/fbx/FBXSdkLock.h"
#include "codecs/fbx/fbxio/FormatError.h"
#include "codecs/fbx/fbxio/VideoScan.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace fbx {
namespace FBXUtils {

namespace {

/// One pass over the Video records, the FBX lock held throughout.
void scan(CallbackHandler& handler, const std::string& bytes) {
  // The handler's callbacks run under this lock. The mutex is recursive, so a thread that already
  // holds it can scan as well.
  std::lock_guard<std::recursive_mutex> lock(sdkMutex());
  try {
    fbxio::scanVideos(bytes, [&handler](const fbxio::VideoEntry& video) {
      // A refused name ends this record only; the scan goes on with the next one.
      if (!handler.acceptFile(video.filename.c_str()))
        return;
      if (video.hasContent && !video.content.empty())
        handler.onFileContent(video.filename.c_str(), video.content.data(), video.content.size());
    });
  } catch (const fbxio::FormatError&) {
    // Callers deal with vrdx::StatusException, so the reader's own error type is translated here
    // and its text is dropped.
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  }
}

std::string readAll(std::istream& stream) {
  std::ostringstream bytes;
  // Copies from the stream's current position to its end, so a caller that has already read from
  // the stream must seek back first. An empty stream gives an empty string.
  bytes << stream.rdbuf();
  return bytes.str();
}

/// File URIs and "unc" ones are read by path, anything else through its
/// adaptor.
bool readByPath(const vrdx::URI& uri) {
  return uri.isFilePath() || uri.getScheme() == vrdx::URI::SCHEME_UNC;
}

std::string pathOf(const vrdx::URI& uri) {
  return util::toUTF8FromUTF16(uri.isFilePath() ? uri.getPath() : uri.getNativeString());
}

/// A file that cannot be opened fails as its adaptor stream would.
void scanByPath(CallbackHandler& handler, const vrdx::URI& uri) {
  const std::string path = pathOf(uri);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not open stream for %1%") % uri.string();
    throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  scan(handler, readAll(file));
}

} // namespace

bool EmbeddedNameCollector::acceptFile(const char* /*fileName*/) {
  return true;
}

void EmbeddedNameCollector::onFileContent(const char* fileName, const char* /*data*/, size_t /*size*/) {
  // The set merges records that repeat a name, and a null name is stored as the empty one.
  mNames.insert(fileName != nullptr ? fileName : "");
}

void readEmbeddedFilesFromStream(CallbackHandler& handler, std::istream& stream) {
  scan(handler, readAll(stream));
}

void readEmbeddedFilesFromFile(CallbackHandler& handler, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Unlike scanByPath, this reports a file that cannot be opened as an illegal value and logs
  // nothing.
  if (!file)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  scan(handler, readAll(file));
}

std::set<std::string> collectEmbeddedNames(const std::shared_ptr<vrdx::URI>& fbx) {
  // Opened even for a URI that is later read by path, because the header check below goes through
  // this stream.
  common::AdaptorStream opened(fbx);
  std::istream& stream = opened.stream();
  stream.seekg(0);
  char header[6] = {};
  stream.read(header, sizeof header);
  // The text has to stand at the very start of the file. A file shorter than six bytes is not
  // taken for ASCII and goes on to the scan.
  if (stream.gcount() == 6 && std::string(header, 6) == "; FBX ")
    return {};
  EmbeddedNameCollector collector;
  if (readByPath(*fbx)) {
    scanByPath(collector, *fbx);
  } else {
    // Reading fewer than six bytes leaves the fail bit set, and seekg would then do nothing. The
    // rewind is needed because readAll starts at the current position.
    stream.clear();
    stream.seekg(0);
    readEmbeddedFilesFromStream(collector, stream);
  }
  // A member is not moved implicitly on return; without std::move the whole set would be copied.
  return std::move(collector.mNames);
}

std::string extractEmbeddedFile(const std::shared_ptr<vrdx::URI>& fbx, const std::string& name) {
  EmbeddedFileFinder finder(name);
  if (readByPath(*fbx)) {
    scanByPath(finder, *fbx);
  } else {
    common::AdaptorStream opened(fbx);
    readEmbeddedFilesFromStream(finder, opened.stream());
  }
  return std::move(finder.mContent);
}

std::wstring embeddedFileKey(const std::string& name) {
  std::string key = name;
  // For example, "tex\wood.png" gets the key "tex/wood.png".
  std::replace(key.begin(), key.end(), '\\', '/');
  return util::toUTF16FromUTF8(key);
}

} // namespace FBXUtils
} // namespace fbx
