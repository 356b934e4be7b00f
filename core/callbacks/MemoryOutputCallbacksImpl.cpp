//===- core/callbacks/MemoryOutputCallbacksImpl.cpp - Outputs in memory ---===//
#include "vrd/MemoryOutputCallbacks.h"

#include "core/callbacks/HandlerCallbacks.h"
#include "core/callbacks/OutputText.h"
#include "core/xml/XMLWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrd {

namespace {

// Keeps each output as a block in memory, which callers read back by index. open appends a block
// and hands out its address as the handle; write, seek and tell work through that handle on the
// block's bytes and position, and close stores the initial-shape indices but leaves the block in
// the list. Blocks are freed only with the whole object. The mutex guards the list of blocks, not
// their contents, so the caller has to order the writes and reads of one block. Rule callbacks go
// to the handler inherited from HandlerCallbacks.
struct Block {
  std::vector<uint8_t> data;
  // Moved by seek without resizing data; the gap is filled with zeros only when bytes are written
  // there.
  size_t position = 0; // may lie beyond the end of data
  std::wstring encoderId;
  ContentType contentType = CT_UNDEFINED;
  std::unique_ptr<size_t[]> isIndices; // null until close
  size_t isIndexCount = 0;
  SimpleOutputCallbacks::StringEncoding encoding = SimpleOutputCallbacks::SE_NATIVE;
  std::wstring name;
};

class MemoryOutputCallbacksImpl final : public HandlerCallbacks<MemoryOutputCallbacks> {
public:
  // Blocks first, under the mutex, then the handler (it closes nothing).
  ~MemoryOutputCallbacksImpl() override {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mBlocks.clear();
    }
    mHandler.reset();
  }

  uint64_t open(const wchar_t* encoderId, ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode openMode, Status* stat) override;
  Status write(uint64_t handle, const uint8_t* data, size_t size) override;
  Status write(uint64_t handle, const wchar_t* text) override;
  Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) override;
  int64_t tell(uint64_t handle, Status* stat) override;
  Status close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) override;

  size_t getNumBlocks() const override;
  const uint8_t* getBlock(size_t blockIndex, size_t* size) const override;
  const wchar_t* getBlockEncoderId(size_t blockIndex) const override { return block(blockIndex).encoderId.c_str(); }
  ContentType getBlockContentType(size_t blockIndex) const override { return block(blockIndex).contentType; }
  const size_t* getBlockInitialShapeIndices(size_t blockIndex) const override {
    return block(blockIndex).isIndices.get();
  }
  size_t getBlockInitialShapeIndexCount(size_t blockIndex) const override { return block(blockIndex).isIndexCount; }
  const wchar_t* getBlockName(size_t blockIndex) const override { return block(blockIndex).name.c_str(); }

  char* toXML(char* result, size_t* resultSize, Status* stat) const override;

private:
  static Block& handleBlock(uint64_t handle) { return *reinterpret_cast<Block*>(handle); }
  // Needs blockIndex below getNumBlocks(). The reference outlives the lock because each Block is
  // its own allocation, so growing mBlocks moves only the pointers.
  const Block& block(size_t blockIndex) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return *mBlocks[blockIndex];
  }
  static Status writeBytes(Block& b, const uint8_t* data, size_t size);

  // Block records never move: a handle is a record's address.
  std::vector<std::unique_ptr<Block>> mBlocks;
  // Not recursive: getNumBlocks and block lock it, so neither may be called while it is held.
  // Mutable because the const getters lock it too.
  mutable std::mutex mMutex;
};

} // namespace

uint64_t MemoryOutputCallbacksImpl::open(const wchar_t* encoderId, ContentType contentType, const wchar_t* name,
                                         StringEncoding encoding, OpenMode /*openMode*/, Status* stat) {
  auto b = std::make_unique<Block>();
  b->encoderId = encoderId;
  b->contentType = contentType;
  b->encoding = encoding;
  b->name = name;
  const uint64_t handle = reinterpret_cast<uint64_t>(b.get());
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mBlocks.push_back(std::move(b));
  }
  if (stat != nullptr)
    *stat = STATUS_OK;
  return handle;
}

// A position sought far beyond the end may ask for more memory than there
// is: that answers 2 instead of throwing through the callbacks.
Status MemoryOutputCallbacksImpl::writeBytes(Block& b, const uint8_t* data, size_t size) {
  // Stands ahead of the resize, so an empty write far beyond the end does not grow the block, and
  // memcpy is not reached with a null pointer and size 0.
  if (size == 0)
    return STATUS_OK;
  try {
    // Tests by subtraction, because position + size could wrap to a small number and pass the size
    // test below.
    if (b.position > std::numeric_limits<size_t>::max() - size)
      throw std::length_error("block position out of range");
    const size_t end = b.position + size;
    // Position 10 and size 4 on 3 stored bytes give end = 14: bytes 3 to 9 become zero and the
    // data lands in 10 to 13. A write inside the block overwrites and keeps the tail. If resize
    // throws, data and position stay as they were.
    if (end > b.data.size())
      b.data.resize(end, 0);
  } catch (const std::length_error&) {
    return STATUS_OUT_OF_MEM;
  } catch (const std::bad_alloc&) {
    return STATUS_OUT_OF_MEM;
  }
  std::memcpy(b.data.data() + b.position, data, size);
  b.position += size;
  return STATUS_OK;
}

Status MemoryOutputCallbacksImpl::write(uint64_t handle, const uint8_t* data, size_t size) {
  return writeBytes(handleBlock(handle), data, size);
}

Status MemoryOutputCallbacksImpl::write(uint64_t handle, const wchar_t* text) {
  Block& b = handleBlock(handle);
  // No byte-order mark is put in front, also for SE_UTF16: the block holds just the encoded text.
  const std::string bytes = encodeOutputText(text != nullptr ? text : L"", b.encoding);
  return writeBytes(b, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Status MemoryOutputCallbacksImpl::seek(uint64_t handle, int64_t offset, SeekOrigin origin) {
  Block& b = handleBlock(handle);
  int64_t from = 0;
  // Any origin other than SO_END and SO_BEGIN counts from the current position.
  if (origin == SO_END)
    from = static_cast<int64_t>(b.data.size());
  else if (origin != SO_BEGIN)
    from = static_cast<int64_t>(b.position);
  int64_t target = 0;
  // With 100 bytes stored, SO_END and -10 give 90, while -101 gives -1 and fails. The position is
  // untouched on failure; a target past the end is accepted.
  if (__builtin_add_overflow(from, offset, &target) || target < 0)
    return STATUS_FILE_SEEK_FAILED;
  b.position = static_cast<size_t>(target);
  return STATUS_OK;
}

int64_t MemoryOutputCallbacksImpl::tell(uint64_t handle, Status* stat) {
  if (stat != nullptr)
    *stat = STATUS_OK;
  return static_cast<int64_t>(handleBlock(handle).position);
}

Status MemoryOutputCallbacksImpl::close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) {
  Block& b = handleBlock(handle);
  // The caller's array is copied, so it need not outlive the call. Even a count of 0 leaves a
  // non-null pointer, which tells a closed block from an open one.
  std::unique_ptr<size_t[]> indices(new size_t[isIndicesCount]);
  if (isIndicesCount > 0)
    std::copy_n(isIndices, isIndicesCount, indices.get());
  b.isIndices = std::move(indices);
  b.isIndexCount = isIndicesCount;
  return STATUS_OK;
}

size_t MemoryOutputCallbacksImpl::getNumBlocks() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mBlocks.size();
}

const uint8_t* MemoryOutputCallbacksImpl::getBlock(size_t blockIndex, size_t* size) const {
  const Block& b = block(blockIndex);
  if (size != nullptr)
    *size = b.data.size();
  // Null for an empty block. The pointer goes stale once a later write makes data grow.
  return b.data.empty() ? nullptr : b.data.data();
}

char* MemoryOutputCallbacksImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  return callbacksToXML(
      "`anonymous-namespace'::MemoryOutputCallbacksImpl::toXML", "MemoryOutputCallbacks",
      [this](std::ostream& os) { writeXMLAttributeInt(os, L"numberOfBlocks", static_cast<int32_t>(getNumBlocks())); },
      result, resultSize, stat);
}

MemoryOutputCallbacks* MemoryOutputCallbacks::create(StringEncoding encoding, const wchar_t* generateErrorLogName,
                                                     Status* stat) {
  return createWithHandler<MemoryOutputCallbacksImpl>("vrd::MemoryOutputCallbacks::create", encoding,
                                                      generateErrorLogName, stat);
}

} // namespace vrd
