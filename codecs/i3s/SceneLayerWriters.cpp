//===- codecs/i3s/SceneLayerWriters.cpp - Folder, package and gzip writers ===//
#include "codecs/i3s/SceneLayerWriters.h"

#include "codecs/common/GzipCompress.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace i3s {

namespace {

// Picks the log text by comparing `what` as a string: "open" and "write" have messages of their
// own, and any other word is reported as a failed close. It only logs; finish calls it directly
// where it throws an exception of its own.
void logOutputFailure(const char* what, const std::wstring& name) {
  if (std::strcmp(what, "open") == 0)
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to open file/block '%s'.") %
        std::wstring(I3S_ENCODER_ID) % name;
  else if (std::strcmp(what, "write") == 0)
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to write file/block '%s'.") %
        std::wstring(I3S_ENCODER_ID) % name;
  else
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to close file/block '%s'.") %
        std::wstring(I3S_ENCODER_ID) % name;
}

// Logs first and then throws, so the failure reaches the log even if a caller swallows the
// exception. `what` serves both as the selector of the log message and as the verb of the
// exception text: "write" with the name a/b.json gives "failed to write 'a/b.json'". The
// callback's status travels on unchanged in the exception.
[[noreturn]] void failOutput(const char* what, const std::wstring& name, vrd::Status status) {
  logOutputFailure(what, name);
  throw vrdx::StatusException(status, std::string("failed to ") + what + " '" + util::toUTF8FromUTF16(name) + "'");
}

// Results of logStats are dropped on purpose: a statistics record that is refused does not fail
// the output it belongs to.
void logRecords(vrd::SimpleOutputCallbacks& callbacks, uint64_t handle, const StatisticsRecords& records) {
  for (const StatisticsRecord& record : records)
    (void)callbacks.logStats(handle, record.initialShapeIndices.data(), record.initialShapeIndices.size(),
                             record.contentType, record.attributes.get());
}

// One output of the callbacks: open, write, the records, close. A failing
// step is logged and ends in its status; the handle is closed on every path.
void writeOutput(vrd::SimpleOutputCallbacks& callbacks, const std::wstring& name,
                 vrd::SimpleOutputCallbacks::StringEncoding encoding, const uint8_t* data, uint64_t size,
                 const StatisticsRecords& records) {
  // Starts as OK because open reports its outcome through the pointer, while its return value is
  // the handle.
  vrd::Status status = vrd::STATUS_OK;
  const uint64_t handle = callbacks.open(I3S_ENCODER_ID, vrd::CT_GEOMETRY, name.c_str(), encoding,
                                         vrd::SimpleOutputCallbacks::REPLACE, &status);
  if (status != vrd::STATUS_OK)
    failOutput("open", name, status);
  status = callbacks.write(handle, data, static_cast<size_t>(size));
  // The handle is open by now, so it has to be closed before failOutput throws. The result of that
  // close is ignored, which keeps the status of the failed write as the one reported.
  if (status != vrd::STATUS_OK) {
    (void)callbacks.close(handle, nullptr, 0);
    failOutput("write", name, status);
  }
  // The records refer to the handle, so they must go out after the data is written and before
  // close ends the handle's use.
  logRecords(callbacks, handle, records);
  status = callbacks.close(handle, nullptr, 0);
  if (status != vrd::STATUS_OK)
    failOutput("close", name, status);
}

// Compresses in memory, so input and result are both held at once.
std::vector<uint8_t> gzipped(const uint8_t* data, uint64_t size) {
  // The length is handed on as int32_t, so 2,147,483,647 bytes is the largest input accepted; one
  // byte more would no longer fit the cast below. The check concerns the uncompressed size.
  if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("a scene-layer file to compress exceeds 2 GiB");
  std::vector<uint8_t> compressed;
  common::gzipCompress(data, static_cast<int32_t>(size), compressed);
  return compressed;
}

// Gives the number and the system's text together, for example "28 (No space left on device)" for
// ENOSPC on Linux.
std::string errnoText(int error) {
  return std::to_string(error) + " (" + std::strerror(error) + ")";
}

} // namespace

// --- the folder writer --------------------------------------------------------

FileSystemWriter::FileSystemWriter(std::wstring prefix, vrd::SimpleOutputCallbacks& callbacks, bool writeLog)
    : mPrefix(std::move(prefix)), mCallbacks(callbacks), mWriteLog(writeLog) {}

// Nothing to prepare or complete here: each write opens and closes an output of its own, so a file
// is finished as soon as its call returns.
void FileSystemWriter::begin() {}

void FileSystemWriter::finish() {}

// Failure shows as an exception from writeOutput, never as false. The prefix is joined to the path
// as it is, with no separator added.
bool FileSystemWriter::writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) {
  writeOutput(mCallbacks, mPrefix + path, vrd::SimpleOutputCallbacks::SE_UTF8,
              reinterpret_cast<const uint8_t*>(text.data()), text.size(), records);
  return true;
}

// The compress flag is ignored and the bytes are stored as given; compression happens only when a
// GZipWriter wraps this writer.
uint64_t FileSystemWriter::writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool /*compress*/,
                                       const StatisticsRecords& records) {
  writeOutput(mCallbacks, mPrefix + path, vrd::SimpleOutputCallbacks::SE_NATIVE, data, size, records);
  return size;
}

// --- the gzip writer ----------------------------------------------------------

GZipWriter::GZipWriter(std::unique_ptr<Writer> inner) : mInner(std::move(inner)) {}

void GZipWriter::begin() {
  mInner->begin();
}

void GZipWriter::finish() {
  mInner->finish();
}

bool GZipWriter::getWriteLog() const {
  return mInner->getWriteLog();
}

// Text is compressed unconditionally, unlike binary data. The result goes to the inner
// writeBinary, not writeText, because it is no longer text, and compress is false so that a
// wrapped GZipWriter would not compress it again or add a second ".gz".
bool GZipWriter::writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) {
  const std::vector<uint8_t> compressed = gzipped(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return mInner->writeBinary(path + L".gz", compressed.data(), compressed.size(), false, records) == compressed.size();
}

uint64_t GZipWriter::writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                                 const StatisticsRecords& records) {
  // Data not marked for compression keeps its path without the ".gz" suffix.
  if (!compress)
    return mInner->writeBinary(path, data, size, false, records);
  const std::vector<uint8_t> compressed = gzipped(data, size);
  // The count returned is the inner writer's, so for compressed data it is the compressed size and
  // not `size`.
  return mInner->writeBinary(path + L".gz", compressed.data(), compressed.size(), false, records);
}

// --- the package writer -------------------------------------------------------

// The temporary file (created exclusively, removed with this object) and the
// archive written through its descriptor.
struct PackageWriter::Archive {
  // Stays empty until the file exists and is emptied again once finish has deleted it; the
  // destructor unlinks only a non-empty path.
  std::string path;
  int fd = -1;
  // Set when a read or write stops early and handed to minizip by error(). Successful calls leave
  // it as it was.
  int lastError = 0;
  zipFile zip = nullptr;

  // The order matters: zipClose still writes the archive's directory through the descriptor, so
  // the descriptor is closed after it and the file unlinked last. The handle is non-null here only
  // when a package was begun and never finished.
  ~Archive() {
    if (zip != nullptr)
      (void)zipClose(zip, nullptr);
    if (fd >= 0)
      (void)::close(fd);
    if (!path.empty())
      (void)::unlink(path.c_str());
  }

  // minizip's 64-bit file functions over the descriptor. They never throw:
  // they answer minizip's error values and keep errno for the message.
  static voidpf ZCALLBACK open(voidpf opaque, const void*, int) { return opaque; }
  // Repeats because a single read may deliver fewer bytes than asked or be interrupted by a
  // signal. The leading :: is needed throughout this struct, whose own static functions hide the
  // system calls of the same names.
  static uLong ZCALLBACK read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& a = *static_cast<Archive*>(stream);
    uLong done = 0;
    while (done < size) {
      const ssize_t n = ::read(a.fd, static_cast<char*>(buffer) + done, size - done);
      if (n < 0 && errno == EINTR)
        continue;
      // The end of the file is no error: it leaves lastError at 0 and shows only in the short
      // count.
      if (n <= 0) {
        a.lastError = n < 0 ? errno : 0;
        break;
      }
      done += static_cast<uLong>(n);
    }
    return done;
  }
  static uLong ZCALLBACK write(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto& a = *static_cast<Archive*>(stream);
    uLong done = 0;
    while (done < size) {
      const ssize_t n = ::write(a.fd, static_cast<const char*>(buffer) + done, size - done);
      if (n < 0 && errno == EINTR)
        continue;
      // A write that makes no progress sets no errno, so it is recorded as a full disk; otherwise
      // the short count would come with an error value of 0. Stopping here also keeps the loop
      // from spinning.
      if (n <= 0) {
        a.lastError = n < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<uLong>(n);
    }
    return done;
  }
  // The all-ones value is how minizip expects a failed tell to be reported.
  static ZPOS64_T ZCALLBACK tell(voidpf, voidpf stream) {
    const off_t at = ::lseek(static_cast<Archive*>(stream)->fd, 0, SEEK_CUR);
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
  }
  // minizip wants 0 for success, not the new position that lseek returns. An origin that is
  // neither start nor end counts as relative to the current position.
  static long ZCALLBACK seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    const int whence = origin == ZLIB_FILEFUNC_SEEK_SET   ? SEEK_SET
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_CUR;
    return ::lseek(static_cast<Archive*>(stream)->fd, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
  }
  // The descriptor stays open: finish reads the package back through it.
  static int ZCALLBACK close(voidpf, voidpf) { return 0; }
  static int ZCALLBACK error(voidpf, voidpf stream) { return static_cast<Archive*>(stream)->lastError; }
};

std::time_t PackageWriter::now() {
  return std::time(nullptr);
}

PackageWriter::PackageWriter(std::wstring outputName, vrd::SimpleOutputCallbacks& callbacks, bool writeLog, Clock clock)
    : mOutputName(std::move(outputName)), mCallbacks(callbacks), mWriteLog(writeLog), mClock(std::move(clock)) {}

// Defined here, where Archive is a complete type, as the owning pointer needs to delete it.
// Destroying a writer between begin and finish removes the temporary file and sends nothing to the
// callbacks.
PackageWriter::~PackageWriter() = default;

// Empty before begin and again after finish, since finish takes the archive away.
std::string PackageWriter::getTemporaryPath() const {
  return mArchive != nullptr ? mArchive->path : std::string();
}

// A second begin discards an unfinished package together with its file. The new archive is built
// in a local and stored only at the end, so any failure cleans up after itself and leaves the
// writer as if not begun.
void PackageWriter::begin() {
  mArchive.reset();
  auto archive = std::make_unique<Archive>();
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error)
    folder = "/tmp";
  std::string pattern = (folder / "vrd-slpk-XXXXXX").string();
  // mkstemp replaces the six X in place, so `pattern` holds the real name afterwards. The path is
  // recorded only after success, so that the destructor never unlinks a file that was not created.
  archive->fd = ::mkstemp(pattern.data());
  if (archive->fd < 0)
    throw std::runtime_error("Error opening zip file '" + pattern + "'.");
  archive->path = pattern;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = &Archive::open;
  functions.zread_file = &Archive::read;
  functions.zwrite_file = &Archive::write;
  functions.ztell64_file = &Archive::tell;
  functions.zseek64_file = &Archive::seek;
  functions.zclose_file = &Archive::close;
  functions.zerror_file = &Archive::error;
  // The open callback returns this pointer as the stream, which is how the other callbacks reach
  // the Archive. Moving the unique_ptr later does not move the object, so the address stays valid.
  functions.opaque = archive.get();
  // The path is only a formality here: the open callback ignores it and the archive goes through
  // the descriptor mkstemp opened.
  archive->zip = zipOpen2_64(archive->path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (archive->zip == nullptr)
    throw std::runtime_error("Error opening zip file '" + archive->path + "'.");
  mArchive = std::move(archive);
}

uint64_t PackageWriter::writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool /*compress*/,
                                    const StatisticsRecords& records) {
  if (mArchive == nullptr || mArchive->zip == nullptr)
    throw std::logic_error("PackageWriter used outside begin and finish");
  zip_fileinfo info{};
  // The clock is asked once per entry, so entries of one package may carry different times.
  const std::time_t time = mClock();
  std::tm local{};
  (void)localtime_r(&time, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // std::tm counts years from 1900, so 124 becomes 2024. The month needs no shift, as both
  // structures count it from 0.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  // Bit 11: the entry name is UTF-8.
  constexpr uLong UTF8_NAME = 1u << 11;
  const std::string name = util::toUTF8FromUTF16(path);
  // Method and level 0 store the entry without compression, whatever the caller's flag says. The
  // zip64 choice has to be made from the size now, because the entry's local header is written
  // before its data.
  if (zipOpenNewFileInZip4_64(mArchive->zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, UTF8_NAME,
                              needsZip64(size) ? 1 : 0) != ZIP_OK)
    throw std::runtime_error("Error while opening file in zipfile");
  // zipWriteInFileInZip takes an unsigned count: larger entries go in parts.
  constexpr uint64_t PART = 1u << 30;
  // An entry of 2.5 GiB goes in parts of 1, 1 and 0.5 GiB. With size 0 the loop does not run and
  // an empty entry results.
  for (uint64_t done = 0; done < size;) {
    const auto part = static_cast<unsigned>(std::min(PART, size - done));
    if (zipWriteInFileInZip(mArchive->zip, data + done, part) != ZIP_OK) {
      (void)zipCloseFileInZip(mArchive->zip);
      throw std::runtime_error("Error while writing into file in zipfile");
    }
    done += part;
  }
  if (zipCloseFileInZip(mArchive->zip) != ZIP_OK)
    throw std::runtime_error("Error while closing file in the zipfile");
  // An entry has no callback handle of its own, and the package is opened at the callbacks only in
  // finish, so the records are logged under handle 0.
  logRecords(mCallbacks, 0, records);
  return size;
}

bool PackageWriter::writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) {
  return writeBinary(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, records) == text.size();
}

void PackageWriter::finish() {
  if (mArchive == nullptr || mArchive->zip == nullptr)
    throw std::logic_error("PackageWriter finished without begin");
  // The archive goes, file and all, whatever happens below.
  const std::unique_ptr<Archive> archive = std::move(mArchive);
  const int closed = zipClose(archive->zip, nullptr);
  // zipClose releases the handle even when it reports an error, so it is cleared before the check;
  // the destructor would otherwise close it a second time.
  archive->zip = nullptr;
  if (closed != ZIP_OK)
    throw std::runtime_error("Error in closing zip file with path '" + archive->path +
                             "'. zipClose errno: " + std::to_string(closed));
  const std::string& path = archive->path;
  // Writing left the descriptor's position away from the start, and the copy below reads from
  // wherever it stands.
  if (::lseek(archive->fd, 0, SEEK_SET) < 0)
    throw std::runtime_error("Error while reading temporary zip file '" + path +
                             "' to callbacks. Errno: " + errnoText(errno));

  vrd::Status status = vrd::STATUS_OK;
  const uint64_t handle =
      mCallbacks.open(I3S_ENCODER_ID, vrd::CT_GEOMETRY, mOutputName.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
                      vrd::SimpleOutputCallbacks::REPLACE, &status);
  // Nothing is open at the callbacks yet, so there is no handle to close. The status ends up in
  // the message text of a runtime_error, not in a StatusException.
  if (status != vrd::STATUS_OK) {
    logOutputFailure("open", mOutputName);
    throw std::runtime_error("Error when opening output file. Name: " + util::toUTF8FromUTF16(mOutputName) +
                             ", Status: " + std::to_string(status));
  }
  // Allocated once and not cleared: every byte handed on was read first.
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[COPY_CHUNK]);
  try {
    for (;;) {
      size_t filled = 0;
      // Fills the chunk completely before handing it on, so a short read in mid-file is not
      // mistaken for the end.
      while (filled < COPY_CHUNK) {
        const ssize_t n = ::read(archive->fd, buffer.get() + filled, COPY_CHUNK - filled);
        if (n < 0 && errno == EINTR)
          continue;
        if (n < 0)
          throw std::runtime_error("Error while reading temporary zip file '" + path +
                                   "' to callbacks. Errno: " + errnoText(errno));
        if (n == 0)
          break;
        filled += static_cast<size_t>(n);
      }
      status = mCallbacks.write(handle, buffer.get(), filled);
      if (status != vrd::STATUS_OK) {
        logOutputFailure("write", mOutputName);
        throw std::runtime_error("Couldn't write to callbacks. File handle: " + std::to_string(handle) +
                                 ", Status: " + std::to_string(status));
      }
      // The end of the file shows as a short chunk; a full chunk is followed
      // by one more read, which may find nothing (a last write of 0 bytes).
      if (filled < COPY_CHUNK)
        break;
    }
  } catch (...) {
    (void)mCallbacks.close(handle, nullptr, 0);
    // Reached by read and write failures alike, after the handle is closed; the close status is
    // dropped in favour of the first error.
    throw;
  }
  status = mCallbacks.close(handle, nullptr, 0);
  if (status != vrd::STATUS_OK)
    failOutput("close", mOutputName, status);
  // The output is already complete at this point, so a failure here concerns only the leftover
  // file. As the path is still set, the destructor tries the removal once more.
  if (::unlink(path.c_str()) != 0)
    throw std::runtime_error("Error while deleting temporary zip file '" + path + "'. Please delete manually.");
  // Keeps the destructor from unlinking the name again, when it might already belong to a newer
  // file.
  archive->path.clear();
}

} // namespace i3s
