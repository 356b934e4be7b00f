//===- bench/codecs/alembic/MemoryBuffer.h - A reused in-memory stream ----===//
#ifndef VRD_BENCH_CODECS_ALEMBIC_MEMORYBUFFER_H
#define VRD_BENCH_CODECS_ALEMBIC_MEMORYBUFFER_H

#include <algorithm>
#include <cstddef>
#include <streambuf>
#include <vector>

namespace abcbench {

// A growable in-memory buffer that keeps its storage between runs, so that
// both sides pay for copying the bytes and not for reallocating.
class MemoryBuffer : public std::streambuf {
public:
  void rewind() { mSize = mPosition = 0; }

protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t end = mPosition + static_cast<std::size_t>(n);
    if (end > mBytes.size())
      mBytes.resize(end);
    std::copy(s, s + n, mBytes.data() + mPosition);
    mPosition = end;
    mSize = std::max(mSize, end);
    return n;
  }
  int_type overflow(int_type c) override {
    if (c == traits_type::eof())
      return traits_type::not_eof(c);
    const char byte = static_cast<char>(c);
    xsputn(&byte, 1);
    return c;
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? mPosition : mSize;
    mPosition = static_cast<std::size_t>(base + off);
    return pos_type(static_cast<off_type>(mPosition));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

private:
  std::vector<char> mBytes;
  std::size_t mSize = 0;
  std::size_t mPosition = 0;
};

} // namespace abcbench

#endif
