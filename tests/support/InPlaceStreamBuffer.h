//===- support/InPlaceStreamBuffer.h - A stream buffer over bytes in place -===//
#ifndef VRD_TESTS_SUPPORT_INPLACESTREAMBUFFER_H
#define VRD_TESTS_SUPPORT_INPLACESTREAMBUFFER_H

#include <ios>
#include <streambuf>
#include <string>

namespace vrdtest {

/// A seekable stream buffer over bytes that stay where they are, as the data
/// backend hands a decoder the bytes of a memory URI: nothing is copied, and
/// several buffers may read one block at once. The bytes outlive the buffer.
class InPlaceStreamBuffer : public std::streambuf {
public:
  explicit InPlaceStreamBuffer(const std::string& bytes) {
    char* start = const_cast<char*>(bytes.data());
    setg(start, start, start + bytes.size());
  }

protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    char* target = (dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr()) + off;
    if (target < eback() || target > egptr())
      return pos_type(off_type(-1));
    setg(eback(), target, egptr());
    return pos_type(target - eback());
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override {
    return seekoff(off_type(pos), std::ios_base::beg, mode);
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_INPLACESTREAMBUFFER_H
