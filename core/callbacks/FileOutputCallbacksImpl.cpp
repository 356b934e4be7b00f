//===- core/callbacks/FileOutputCallbacksImpl.cpp - Outputs into files ----===//
#include "vrd/FileOutputCallbacks.h"

#include "core/callbacks/HandlerCallbacks.h"
#include "core/callbacks/OutputText.h"
#include "core/xml/XMLWriter.h"

#include "util/PathContainment.h"
#include "util/StringConversion.h"
#include "vrdx/LogFormatter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <system_error>

namespace vrd {

// Writes each output into its own file under a base directory, while rule callbacks go to the
// handler inherited from HandlerCallbacks. open checks the name, creates the file, writes any
// byte-order mark and puts the record into mOpen; the record's address becomes the handle. write,
// seek and tell turn the handle straight back into the record, so they need one that open returned
// and close has not yet taken. close removes the record from the map and closes the file. The
// mutex covers the map alone, not the stdio calls.
static_assert(SEEK_SET == SimpleOutputCallbacks::SO_BEGIN && SEEK_CUR == SimpleOutputCallbacks::SO_CURRENT &&
                  SEEK_END == SimpleOutputCallbacks::SO_END,
              "seek origins are handed to fseeko as they are");
static_assert(sizeof(off_t) == 8, "outputs beyond 2 GiB need a 64-bit off_t");

namespace {

// Owns its open file: freeing the record closes it.
struct FileRecord {
  FileRecord(FILE* f, SimpleOutputCallbacks::StringEncoding e) : file(f), encoding(e) {}
  ~FileRecord() {
    if (file != nullptr)
      std::fclose(file);
  }
  FileRecord(const FileRecord&) = delete;
  FileRecord& operator=(const FileRecord&) = delete;

  // Set to null by close, which calls fclose itself to see its result; the destructor then does
  // nothing.
  FILE* file;
  SimpleOutputCallbacks::StringEncoding encoding;
};

class FileOutputCallbacksImpl final : public HandlerCallbacks<FileOutputCallbacks> {
public:
  explicit FileOutputCallbacksImpl(const wchar_t* baseDir)
      : mBaseDir(checkedBaseDir(baseDir)), mBasePath(util::toOSNarrowFromUTF16(mBaseDir)) {}

  // The handler goes first (it closes nothing); files still open are closed
  // with their records.
  ~FileOutputCallbacksImpl() override {
    // mHandler is a base-class member, so without this reset it would be destroyed only after
    // mOpen and the other members of this class.
    mHandler.reset();
    mOpen.clear();
  }

  uint64_t open(const wchar_t* encoderId, ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode openMode, Status* stat) override;
  Status write(uint64_t handle, const uint8_t* data, size_t size) override;
  Status write(uint64_t handle, const wchar_t* text) override;
  Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) override;
  int64_t tell(uint64_t handle, Status* stat) override;
  Status close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) override;
  char* toXML(char* result, size_t* resultSize, Status* stat) const override;

private:
  // Runs before the std::wstring is built, since constructing one from a null pointer is
  // undefined. The throw reaches createWithHandler, which turns it into a status and a null
  // result.
  static const wchar_t* checkedBaseDir(const wchar_t* baseDir) {
    if (baseDir == nullptr)
      throw std::invalid_argument("baseDir must not be null");
    return baseDir;
  }
  static FileRecord* record(uint64_t handle) { return reinterpret_cast<FileRecord*>(handle); }

  // Declared before mBasePath, which the constructor converts from it; members are initialised in
  // declaration order.
  const std::wstring mBaseDir;
  const std::filesystem::path mBasePath;
  // Keyed by handle (the record's address), so close finds the record it
  // frees without reading through the handle.
  std::map<uint64_t, std::unique_ptr<FileRecord>> mOpen;
  std::mutex mMutex;
};

} // namespace

static const char* errnoText(int error, char* buffer, size_t size) {
  return strerror_r(error, buffer, size);
}

static Status failOpen(Status status, Status* stat) {
  if (stat != nullptr)
    *stat = status;
  return status;
}

// Answers a handle, or 0 on failure with the reason in stat. Since a handle is the address of a
// live record, it is never 0.
uint64_t FileOutputCallbacksImpl::open(const wchar_t* /*encoderId*/, ContentType /*contentType*/, const wchar_t* name,
                                       StringEncoding encoding, OpenMode openMode, Status* stat) {
  if (name == nullptr) {
    vrdx::LogFormatter(LOG_ERROR, std::string("Could not open file (nullptr ptr)"));
    failOpen(STATUS_COULD_NOT_OPEN_FILE, stat);
    return 0;
  }
  const std::optional<std::filesystem::path> path = util::joinContained(mBasePath, std::wstring_view(name));
  if (!path) {
    vrdx::LogFormatter(LOG_ERROR, std::string("Could not open file '%s': the name leaves the base directory '%s'")) %
        name % mBaseDir;
    failOpen(STATUS_COULD_NOT_OPEN_FILE, stat);
    return 0;
  }
  // A failure here is left to fopen below, which reports it with its error.
  util::createContainedParents(mBasePath, *path);

  const bool ifNotExisting = openMode == IF_NOT_EXISTING;
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is missing also counts as
  // existing. If the query itself fails, exists answers false and fopen decides.
  if (ifNotExisting && std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
    failOpen(STATUS_FILE_ALREADY_EXISTS, stat);
    return 0;
  }
  // "x": a file that appears between the test above and the open is still
  // not replaced.
  FILE* file = std::fopen(path->c_str(), ifNotExisting ? "wbx" : "wb");
  if (file == nullptr) {
    // Saved at once, because later calls such as the logging may change errno.
    const int error = errno;
    if (ifNotExisting && error == EEXIST) {
      failOpen(STATUS_FILE_ALREADY_EXISTS, stat);
      return 0;
    }
    char buffer[256];
    vrdx::LogFormatter(LOG_ERROR, std::string("Could not open file '%s', error = %d ('%s')")) % path->string() % error %
        errnoText(error, buffer, sizeof(buffer));
    failOpen(STATUS_COULD_NOT_OPEN_FILE, stat);
    return 0;
  }
  auto rec = std::make_unique<FileRecord>(file, encoding);
  const std::string_view bom = outputByteOrderMark(encoding);
  // On a short write the early return destroys rec, which closes the file; nothing has entered
  // mOpen yet.
  if (!bom.empty() && std::fwrite(bom.data(), 1, bom.size(), file) < bom.size()) {
    const int error = errno;
    char buffer[256];
    vrdx::LogFormatter(LOG_ERROR, std::string("Could not write to file '%s', error = %d ('%s')")) % path->string() %
        error % errnoText(error, buffer, sizeof(buffer));
    failOpen(STATUS_FILE_WRITE_FAILED, stat);
    return 0;
  }
  // Taken before the move below empties rec; moving the unique_ptr leaves the record at the same
  // address.
  const uint64_t handle = reinterpret_cast<uint64_t>(rec.get());
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen.emplace(handle, std::move(rec));
  }
  if (stat != nullptr)
    *stat = STATUS_OK;
  return handle;
}

Status FileOutputCallbacksImpl::write(uint64_t handle, const uint8_t* data, size_t size) {
  if (size == 0)
    return STATUS_OK;
  // A full count only means stdio accepted the bytes. Buffered data may still fail to reach the
  // disk, which shows up in a later call or in close.
  return std::fwrite(data, 1, size, record(handle)->file) < size ? STATUS_FILE_WRITE_FAILED : STATUS_OK;
}

Status FileOutputCallbacksImpl::write(uint64_t handle, const wchar_t* text) {
  FileRecord* rec = record(handle);
  const std::string bytes = encodeOutputText(text != nullptr ? text : L"", rec->encoding);
  if (bytes.empty())
    return STATUS_OK;
  return std::fwrite(bytes.data(), 1, bytes.size(), rec->file) < bytes.size() ? STATUS_FILE_WRITE_FAILED : STATUS_OK;
}

Status FileOutputCallbacksImpl::seek(uint64_t handle, int64_t offset, SeekOrigin origin) {
  return fseeko(record(handle)->file, static_cast<off_t>(offset), static_cast<int>(origin)) != 0
             ? STATUS_FILE_SEEK_FAILED
             : STATUS_OK;
}

int64_t FileOutputCallbacksImpl::tell(uint64_t handle, Status* stat) {
  // The position counts the byte-order mark: right after opening an SE_UTF16 output it is 2. On
  // failure ftello's -1 is returned together with the failed status.
  const off_t position = ftello(record(handle)->file);
  if (stat != nullptr)
    *stat = position < 0 ? STATUS_FILE_TELL_FAILED : STATUS_OK;
  return static_cast<int64_t>(position);
}

Status FileOutputCallbacksImpl::close(uint64_t handle, const size_t* /*isIndices*/, size_t /*isIndicesCount*/) {
  std::unique_ptr<FileRecord> rec;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Looked up by value, so a handle that is not in the map is refused without being
    // dereferenced.
    const auto it = mOpen.find(handle);
    if (it == mOpen.end())
      return STATUS_COULD_NOT_CLOSE_FILE;
    rec = std::move(it->second);
    mOpen.erase(it);
  }
  // The record leaves the map under the lock, but fclose runs outside it, so a slow flush does not
  // hold up other opens and closes.
  FILE* file = rec->file;
  rec->file = nullptr;
  return std::fclose(file) != 0 ? STATUS_COULD_NOT_CLOSE_FILE : STATUS_OK;
}

char* FileOutputCallbacksImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  return callbacksToXML(
      "`anonymous-namespace'::FileOutputCallbacksImpl::toXML", "FileOutputCallbacks",
      [this](std::ostream& os) { writeXMLAttributeString(os, L"baseDir", mBaseDir.c_str()); }, result, resultSize,
      stat);
}

FileOutputCallbacks* FileOutputCallbacks::create(const wchar_t* baseDir, StringEncoding encoding,
                                                 const wchar_t* generateErrorLogName, Status* stat) {
  return createWithHandler<FileOutputCallbacksImpl>("vrd::FileOutputCallbacks::create", encoding, generateErrorLogName,
                                                    stat, baseDir);
}

} // namespace vrd
