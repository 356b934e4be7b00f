//===- codecs/common/OutputStreams.h - Streams over the host's callbacks ---===//
#ifndef VRD_CODECS_COMMON_OUTPUTSTREAMS_H
#define VRD_CODECS_COMMON_OUTPUTSTREAMS_H

#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <locale>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <type_traits>

namespace vrdx {
class StreamAdaptor;
class URI;
} // namespace vrdx

namespace common {

namespace detail {
/// Logs that the last write of a stream buffer failed (its owner let it go
/// without checking, so the loss must be seen somewhere).
void reportFailedLastWrite(vrd::Status status);

/// The callbacks' origin of a stream seek direction; throws
/// std::runtime_error "illegal seek direction" for any other value.
inline vrd::SimpleOutputCallbacks::SeekOrigin seekOrigin(std::ios_base::seekdir direction) {
  if (direction == std::ios_base::beg)
    return vrd::SimpleOutputCallbacks::SO_BEGIN;
  if (direction == std::ios_base::cur)
    return vrd::SimpleOutputCallbacks::SO_CURRENT;
  if (direction == std::ios_base::end)
    return vrd::SimpleOutputCallbacks::SO_END;
  throw std::runtime_error("illegal seek direction");
}
} // namespace detail

/// A stream buffer that drains into one output of the host's callbacks. The
/// handle stays the caller's: the buffer never closes it. Text reaches the
/// host as NUL-terminated pieces of at most BUFFER_CHARS - 1 characters; a
/// NUL written into the stream is dropped (it cannot travel inside such a
/// text). The byte form (CharT char) is the specialisation below.
template <typename CharT, int Mode> class SimpleOutputCallbackStreamBuf : public std::basic_streambuf<CharT> {
  static_assert(std::is_same<CharT, wchar_t>::value, "the stream buffer exists for wide text and for bytes only");

public:
  using Base = std::basic_streambuf<CharT>;
  using traits_type = typename Base::traits_type;
  using int_type = typename Base::int_type;
  using pos_type = typename Base::pos_type;
  using off_type = typename Base::off_type;

  /// 32 MiB of wide characters; one slot stays free for the terminating NUL.
  static constexpr size_t BUFFER_CHARS = 8388608;

  SimpleOutputCallbackStreamBuf(vrd::SimpleOutputCallbacks* callbacks, uint64_t handle)
      : mCallbacks(callbacks), mHandle(handle), mBuffer(new CharT[BUFFER_CHARS]) {
    this->setp(mBuffer.get(), mBuffer.get() + BUFFER_CHARS - 1);
  }
  SimpleOutputCallbackStreamBuf(const SimpleOutputCallbackStreamBuf&) = delete;
  SimpleOutputCallbackStreamBuf& operator=(const SimpleOutputCallbackStreamBuf&) = delete;

  ~SimpleOutputCallbackStreamBuf() override {
    if (!flushBuffer())
      detail::reportFailedLastWrite(mLastStatus);
  }

  /// Hands the buffered characters to the host; characters of a failed
  /// write are dropped, not kept for a retry. Answers whether every write
  /// succeeded.
  bool flushBuffer() {
    CharT* const begin = this->pbase();
    CharT* const end = this->pptr();
    if (begin == end)
      return true;
    *end = CharT();
    // A NUL stored by an ordinary put would end the host's text there and
    // lose the rest: hand over the NUL-free pieces one by one.
    bool ok = true;
    for (CharT* piece = begin; piece < end && ok;) {
      const CharT* nul = traits_type::find(piece, static_cast<size_t>(end - piece), CharT());
      CharT* const pieceEnd = nul != nullptr ? const_cast<CharT*>(nul) : end;
      if (pieceEnd != piece) {
        const vrd::Status status = mCallbacks->write(mHandle, piece);
        if (status != vrd::STATUS_OK) {
          mLastStatus = status;
          ok = false;
        }
      }
      piece = pieceEnd + 1;
    }
    this->setp(mBuffer.get(), mBuffer.get() + BUFFER_CHARS - 1);
    return ok;
  }

protected:
  int_type overflow(int_type c) override {
    if (!flushBuffer())
      return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()) && traits_type::to_char_type(c) != CharT()) {
      *this->pptr() = traits_type::to_char_type(c);
      this->pbump(1);
    }
    return traits_type::not_eof(c);
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
    (void)flushBuffer();
    const vrd::SimpleOutputCallbacks::SeekOrigin origin = detail::seekOrigin(direction);
    (void)mCallbacks->seek(mHandle, static_cast<int64_t>(offset), origin);
    return pos_type(static_cast<off_type>(mCallbacks->tell(mHandle)));
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode) override {
    (void)flushBuffer();
    (void)mCallbacks->seek(mHandle, static_cast<int64_t>(off_type(position)), vrd::SimpleOutputCallbacks::SO_BEGIN);
    return pos_type(static_cast<off_type>(mCallbacks->tell(mHandle)));
  }

  int sync() override { return flushBuffer() ? 0 : -1; }

private:
  vrd::SimpleOutputCallbacks* mCallbacks;
  uint64_t mHandle;
  std::unique_ptr<CharT[]> mBuffer; // not zero-filled: only written slots are read
  vrd::Status mLastStatus = vrd::STATUS_OK;
};

/// The byte form: bytes reach the host's byte write unchanged (NULs
/// included), in pieces of at most bufferBytes - 1. Seeks and position
/// queries flush first and then ask the host, so binary writers that patch
/// what they wrote see the host's positions. A flush, seek or tell that
/// fails answers the standard failure position, so seekp and tellp set the
/// stream's failbit; the status of the first refused write is kept for the
/// owner to raise.
template <int Mode> class SimpleOutputCallbackStreamBuf<char, Mode> : public std::basic_streambuf<char> {
public:
  using Base = std::basic_streambuf<char>;
  using traits_type = Base::traits_type;
  using int_type = Base::int_type;
  using pos_type = Base::pos_type;
  using off_type = Base::off_type;

  /// 256 MiB: an archive up to that size reaches the host in one write
  /// unless its writer seeks.
  static constexpr size_t DEFAULT_BUFFER_BYTES = 268435456;

  /// Reserves \p bufferBytes (at least 2) without touching them: pages are
  /// committed only as output fills them.
  SimpleOutputCallbackStreamBuf(vrd::SimpleOutputCallbacks* callbacks, uint64_t handle,
                                size_t bufferBytes = DEFAULT_BUFFER_BYTES)
      : mCallbacks(callbacks), mHandle(handle), mBufferBytes(bufferBytes < 2 ? 2 : bufferBytes),
        mBuffer(new char[mBufferBytes]) {
    resetPutArea();
  }
  SimpleOutputCallbackStreamBuf(const SimpleOutputCallbackStreamBuf&) = delete;
  SimpleOutputCallbackStreamBuf& operator=(const SimpleOutputCallbackStreamBuf&) = delete;

  ~SimpleOutputCallbackStreamBuf() override {
    if (!flushBuffer())
      detail::reportFailedLastWrite(mLastStatus);
  }

  /// Hands the pending bytes to the host in one write; bytes of a failed
  /// write are dropped. Answers whether the write succeeded.
  bool flushBuffer() {
    const size_t pending = static_cast<size_t>(this->pptr() - this->pbase());
    if (pending == 0)
      return true;
    const vrd::Status status = mCallbacks->write(mHandle, reinterpret_cast<const uint8_t*>(this->pbase()), pending);
    resetPutArea();
    if (status == vrd::STATUS_OK)
      return true;
    mLastStatus = status;
    if (mFirstFailure == vrd::STATUS_OK)
      mFirstFailure = status;
    return false;
  }

  /// STATUS_OK, or the status of the first write, seek or tell the host refused.
  vrd::Status firstFailure() const { return mFirstFailure; }

protected:
  int_type overflow(int_type c) override {
    if (!flushBuffer())
      return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *this->pptr() = traits_type::to_char_type(c);
      this->pbump(1);
    }
    return traits_type::not_eof(c);
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
    const bool flushed = flushBuffer();
    const vrd::SimpleOutputCallbacks::SeekOrigin origin = detail::seekOrigin(direction);
    // Bytes dropped by the flush would leave a hole the writer then
    // patches around: the seek fails with them.
    if (!flushed)
      return failure();
    return seekAndTell(static_cast<int64_t>(offset), origin);
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode) override {
    if (!flushBuffer())
      return failure();
    return seekAndTell(static_cast<int64_t>(off_type(position)), vrd::SimpleOutputCallbacks::SO_BEGIN);
  }

  int sync() override { return flushBuffer() ? 0 : -1; }

private:
  static pos_type failure() { return pos_type(off_type(-1)); }

  void resetPutArea() { this->setp(mBuffer.get(), mBuffer.get() + mBufferBytes - 1); }

  pos_type seekAndTell(int64_t offset, vrd::SimpleOutputCallbacks::SeekOrigin origin) {
    vrd::Status status = mCallbacks->seek(mHandle, offset, origin);
    if (status != vrd::STATUS_OK) {
      noteFailure(status);
      return failure();
    }
    status = vrd::STATUS_OK;
    const int64_t position = mCallbacks->tell(mHandle, &status);
    if (status != vrd::STATUS_OK || position < 0) {
      noteFailure(status != vrd::STATUS_OK ? status : vrd::STATUS_UNSPECIFIED_ERROR);
      return failure();
    }
    return pos_type(static_cast<off_type>(position));
  }

  void noteFailure(vrd::Status status) {
    if (mFirstFailure == vrd::STATUS_OK)
      mFirstFailure = status;
  }

  vrd::SimpleOutputCallbacks* mCallbacks;
  uint64_t mHandle;
  size_t mBufferBytes;
  std::unique_ptr<char[]> mBuffer; // not zero-filled: only written bytes are read
  vrd::Status mLastStatus = vrd::STATUS_OK;
  vrd::Status mFirstFailure = vrd::STATUS_OK;
};

/// A standard output stream over the host's callbacks, numbers in the
/// classic locale whatever the host's global locale is. Destruction
/// flushes; owners that need to know whether everything arrived flush and
/// check the state before. The caller closes the handle afterwards.
template <typename CharT, int Mode> class SimpleOutputCallbackOStream : public std::basic_ostream<CharT> {
public:
  SimpleOutputCallbackOStream(vrd::SimpleOutputCallbacks* callbacks, uint64_t handle)
      : std::basic_ostream<CharT>(nullptr), mBuffer(callbacks, handle) {
    this->rdbuf(&mBuffer);
    this->imbue(std::locale::classic());
  }
  SimpleOutputCallbackOStream(const SimpleOutputCallbackOStream&) = delete;
  SimpleOutputCallbackOStream& operator=(const SimpleOutputCallbackOStream&) = delete;

  SimpleOutputCallbackStreamBuf<CharT, Mode>& buffer() { return mBuffer; }

private:
  SimpleOutputCallbackStreamBuf<CharT, Mode> mBuffer;
};

/// The byte stream over the host's callbacks, with the buffer size its
/// writer needs (the Alembic archive the default 256 MiB).
template <int Mode> class SimpleOutputCallbackOStream<char, Mode> : public std::basic_ostream<char> {
public:
  SimpleOutputCallbackOStream(vrd::SimpleOutputCallbacks* callbacks, uint64_t handle,
                              size_t bufferBytes = SimpleOutputCallbackStreamBuf<char, Mode>::DEFAULT_BUFFER_BYTES)
      : std::basic_ostream<char>(nullptr), mBuffer(callbacks, handle, bufferBytes) {
    this->rdbuf(&mBuffer);
  }
  SimpleOutputCallbackOStream(const SimpleOutputCallbackOStream&) = delete;
  SimpleOutputCallbackOStream& operator=(const SimpleOutputCallbackOStream&) = delete;

  SimpleOutputCallbackStreamBuf<char, Mode>& buffer() { return mBuffer; }

private:
  SimpleOutputCallbackStreamBuf<char, Mode> mBuffer;
};

/// An input stream on a URI's bytes, opened through the stream adaptor that
/// handles the URI (nested resources: a texture inside a model file). The
/// stream goes back to its adaptor on destruction.
class AdaptorStream {
public:
  /// Throws what the extension manager throws when no adaptor handles the
  /// URI, and vrdx::StatusException 8 (after an error log line) when the
  /// adaptor cannot open it.
  explicit AdaptorStream(const std::shared_ptr<vrdx::URI>& uri);
  ~AdaptorStream();
  AdaptorStream(const AdaptorStream&) = delete;
  AdaptorStream& operator=(const AdaptorStream&) = delete;

  std::istream& stream() { return *mStream; }

private:
  std::shared_ptr<vrdx::StreamAdaptor> mAdaptor;
  std::istream* mStream = nullptr;
};

} // namespace common

#endif // VRD_CODECS_COMMON_OUTPUTSTREAMS_H
