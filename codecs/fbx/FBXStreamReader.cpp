//===- codecs/fbx/FBXStreamReader.cpp - The importer's view of an istream --===//
#include "codecs/fbx/FBXStreamReader.h"

#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

namespace fbx {

namespace {

// Lets the FBX importer read from a standard input stream, which reports the end of data through
// sticky flags. A short read sets those flags, and until they are cleared the stream refuses to
// move or tell its position. The seeking methods therefore clear them first, and the length
// measured at construction stands in for the lost position.
constexpr const char* READER_DESCRIPTION = "FBX (*.fbx)";

} // namespace

FBXStreamReader::FBXStreamReader(std::istream& stream, const fbxio::Manager& manager) : mStream(stream) {
  mStream.seekg(0, std::ios::end);
  mLength = static_cast<int64_t>(mStream.tellg());
  mStream.seekg(0, std::ios::beg);
  mReaderId = manager.ioPluginRegistry().findReaderIdByDescription(READER_DESCRIPTION);
}

bool FBXStreamReader::open(void*) {
  // Flags left by an earlier use would make the seek fail, so they go first.
  mStream.clear();
  mStream.seekg(0, std::ios::beg);
  if (mStream.fail())
    return false;
  mState = fbxio::StreamState::Open;
  return true;
}

bool FBXStreamReader::close() {
  mState = fbxio::StreamState::Closed;
  return true;
}

size_t FBXStreamReader::write(const void*, size_t size) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
      "FBXStreamReader::Write Should write %1% bytes. Returned zero as this is a reader.") %
      static_cast<uint64_t>(size);
  return 0;
}

size_t FBXStreamReader::read(void* buffer, size_t size) {
  mStream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  // A short read returns what was there: 64-byte reads of 100 bytes give 64, then 36.
  return static_cast<size_t>(mStream.gcount());
}

bool FBXStreamReader::clearEndOfFile() {
  if (!mStream.eof())
    return false;
  mStream.clear();
  return true;
}

void FBXStreamReader::seek(int64_t offset, fbxio::SeekOrigin origin) {
  // Failures other than the end of data are left standing, and the seek then has no effect.
  const bool atEnd = clearEndOfFile();
  switch (origin) {
  case fbxio::SeekOrigin::Begin: mStream.seekg(offset, std::ios::beg); return;
  case fbxio::SeekOrigin::Current:
    // The stream's own position is not to be trusted after a short read.
    if (atEnd && mLength >= 0)
      mStream.seekg(mLength + offset, std::ios::beg);
    else
      mStream.seekg(offset, std::ios::cur);
    return;
  case fbxio::SeekOrigin::End: mStream.seekg(offset, std::ios::end); return;
  }
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("FBXStreamReader::Seek Bad argument for relative waypoint.");
}

int64_t FBXStreamReader::position() const {
  const int64_t at = static_cast<int64_t>(mStream.tellg());
  // tellg answers -1 on a failed stream; at the end of data the recorded length replaces it.
  if (at >= 0)
    return at;
  return mStream.eof() ? mLength : at;
}

void FBXStreamReader::setPosition(int64_t position) {
  clearEndOfFile();
  mStream.seekg(position, std::ios::beg);
}

int FBXStreamReader::error() const {
  // A read past the end counts as an error until the flags are cleared.
  return mStream.fail() ? 1 : 0;
}

void FBXStreamReader::clearError() {
  mStream.clear();
}

} // namespace fbx
