//===- codecs/fbx/fbxio/Importer.cpp - Reads an FBX file into a scene ------===//
#include "codecs/fbx/fbxio/Importer.h"

#include "codecs/fbx/fbxio/AsciiReader.h"
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/FormatError.h"
#include "codecs/fbx/fbxio/SceneReader.h"

#include <algorithm>
#include <cstring>

namespace fbxio {

namespace {

// Loads a whole stream into memory, checks that the bytes are a supported FBX form and version,
// then parses them into a scene. Importer::initialize must succeed before importScene, which works
// on the bytes kept in mBytes and no longer needs the stream. Failures return false with a text in
// mStatus.
constexpr size_t READ_CHUNK = 1 << 20;

std::string asciiVersionProblem(std::string_view bytes) {
  // "; FBX 6.1.0 project file" and the like: name the version.
  const size_t at = bytes.find("; FBX ");
  // The prefix is six characters long, so at + 6 is the major version digit. For "; FBX 6.1.0
  // project file" that digit is '6' and the five characters from it give "6.1.0"; a 7 passes
  // without complaint.
  if (at != std::string_view::npos && at + 6 < bytes.size() && bytes[at + 6] >= '1' && bytes[at + 6] <= '6')
    return "ASCII FBX " + std::string(bytes.substr(at + 6, 5)) + " files are not supported (7.1 to 7.7 are)";
  return {};
}

} // namespace

std::string readWholeStream(Stream& stream) {
  int64_t length = -1;
  const int64_t start = stream.position();
  stream.seek(0, SeekOrigin::End);
  // The length stays -1 when seeking to the end fails, and the loop then reads full chunks until
  // one comes back short.
  if (stream.error() == 0)
    length = stream.position();
  // Errors from probing the length or restoring the position are dropped, so they are not mistaken
  // for read errors later.
  stream.clearError();
  stream.setPosition(start >= 0 ? start : 0);
  stream.clearError();
  std::string bytes;
  while (true) {
    size_t want = READ_CHUNK;
    if (length >= 0) {
      // Counts from the starting position: with length 100 and start 40, 60 bytes are wanted, and
      // the next pass finds 0 left and stops.
      const int64_t left = length - static_cast<int64_t>(bytes.size()) - std::max<int64_t>(start, 0);
      if (left <= 0)
        break;
      want = static_cast<size_t>(std::min<int64_t>(left, READ_CHUNK));
    }
    const size_t before = bytes.size();
    bytes.resize(before + want);
    const size_t got = stream.read(bytes.data() + before, want);
    // Trims the buffer to what arrived; the min keeps a count larger than the request from growing
    // it.
    bytes.resize(before + std::min(got, want));
    if (got < want)
      break;
  }
  return bytes;
}

void scanVideos(Stream& stream, const VideoHandler& handler) {
  scanVideos(readWholeStream(stream), handler);
}

bool Importer::initialize(Stream& stream, int fileFormat, const IOSettings* settings) {
  // Cleared first, so a failed call cannot leave importScene working from an earlier success.
  mInitialized = false;
  mWarnings.clear();
  if (fileFormat != -1 && fileFormat != 0) {
    mStatus = "unknown file format id " + std::to_string(fileFormat);
    return false;
  }
  if (settings != nullptr)
    mImportAnimation = settings->getBool(IOSettings::IMPORT_ANIMATION);
  if (!stream.open(nullptr)) {
    mStatus = "the stream could not be opened";
    return false;
  }
  mBytes = readWholeStream(stream);
  mForm = detectForm(mBytes);
  if (mForm == FileForm::NotFbx) {
    mStatus = "the data is neither binary nor ASCII FBX";
    return false;
  }
  if (mForm == FileForm::Binary) {
    // Must precede the memcpy below, which reads four version bytes after the magic.
    if (mBytes.size() < BINARY_HEADER_SIZE) {
      mStatus = "binary FBX header is truncated";
      return false;
    }
    std::memcpy(&mVersion, mBytes.data() + BINARY_MAGIC.size(), 4);
    if (mVersion < MIN_READ_VERSION || mVersion > MAX_READ_VERSION) {
      mStatus = "binary FBX version " + std::to_string(mVersion) + " is not supported (7100 to 7700 are)";
      return false;
    }
  } else if (std::string problem = asciiVersionProblem(mBytes.substr(0, 256)); !problem.empty()) {
    mStatus = problem;
    return false;
  }
  mStatus.clear();
  mInitialized = true;
  return true;
}

bool Importer::importScene(Scene& scene) {
  if (!mInitialized) {
    mStatus = "the importer is not initialized";
    return false;
  }
  try {
    const Document document = readDocument(mBytes);
    mVersion = document.version;
    readScene(document, scene, mImportAnimation);
    // Replaces earlier warnings: the reader's come first, then the scene's.
    mWarnings = document.warnings;
    mWarnings.insert(mWarnings.end(), scene.warnings().begin(), scene.warnings().end());
    // Runs after the scene is filled but still inside the try, so a FormatError thrown by the
    // callback also makes the import fail.
    if (mEmbedded)
      for (const auto& video : scene.videos())
        if (video->hasContent)
          mEmbedded({video->fileName, video->relativeFileName, video->content, true});
  } catch (const FormatError& error) {
    mStatus = error.what();
    return false;
  }
  return true;
}

} // namespace fbxio
