#include "codecs/common/StreamReading.h"
#include "codecs/common/TexturePixelLimit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace {

// A stream that claims \p claimed bytes at its end but holds \p bytes.
class ClaimingBuffer : public std::streambuf {
public:
  ClaimingBuffer(std::string bytes, std::streamoff claimed) : mBytes(std::move(bytes)), mClaimed(claimed) {
    setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
  }

protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir == std::ios_base::end)
      return pos_type(mClaimed + off);
    if (dir == std::ios_base::cur && off == 0)
      return pos_type(gptr() - eback());
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    if (pos < 0 || pos > static_cast<std::streamoff>(mBytes.size()))
      return pos_type(off_type(-1));
    setg(eback(), eback() + pos, egptr());
    return pos;
  }

private:
  std::string mBytes;
  std::streamoff mClaimed;
};

TEST(StreamReading, ReadsWhatArrivesWhateverTheStreamClaims) {
  std::string large(300000, 'x');
  large[123456] = 'y';
  struct Case {
    std::string bytes;
    std::streamoff claimed;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"abc", std::streamoff(1) << 40}, // a header's declared size
      {"abc", 0},                       // a size the stream cannot state
      {large, 10},                      // more than claimed: keeps growing
      {large, static_cast<std::streamoff>(large.size())},
  };
  for (const Case& c : cases) {
    ClaimingBuffer buffer(c.bytes, c.claimed);
    std::istream stream(&buffer);
    const std::vector<uint8_t> read = common::readWholeStream(stream);
    EXPECT_EQ(std::string(read.begin(), read.end()), c.bytes) << c.claimed;
  }
  std::istringstream partly("0123456789");
  partly.ignore(4);
  const std::vector<uint8_t> rest = common::readWholeStream(partly);
  EXPECT_EQ(std::string(rest.begin(), rest.end()), "456789");
}

// A stream that hands out one byte per refill and never holds the rest.
class TricklingBuffer : public std::streambuf {
public:
  explicit TricklingBuffer(std::string bytes) : mBytes(std::move(bytes)) {}

protected:
  int_type underflow() override {
    if (mNext == mBytes.size())
      return traits_type::eof();
    setg(&mBytes[mNext], &mBytes[mNext], &mBytes[mNext] + 1);
    ++mNext;
    return traits_type::to_int_type(*gptr());
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir == std::ios_base::end && off == 0)
      return pos_type(static_cast<off_type>(mBytes.size()));
    if (dir == std::ios_base::cur && off == 0)
      return pos_type(static_cast<off_type>(mNext));
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override { return pos; }

private:
  std::string mBytes;
  size_t mNext = 0;
};

// Test that only a buffer holding every remaining byte is viewed, in place,
// and that nothing is consumed either way.
TEST(StreamReading, ViewsOnlyStreamsWhoseBufferHoldsTheRest) {
  const auto viewed = [](std::istream& stream) {
    const common::StreamBytes view = common::viewBufferedStream(stream);
    return std::string(reinterpret_cast<const char*>(view.data), view.size);
  };
  std::istringstream whole("abc");
  EXPECT_EQ("abc", viewed(whole));
  EXPECT_EQ('a', whole.get());

  std::istringstream partly("0123456789");
  partly.ignore(4);
  const common::StreamBytes rest = common::viewBufferedStream(partly);
  EXPECT_EQ("456789", std::string(reinterpret_cast<const char*>(rest.data), rest.size));
  EXPECT_EQ('4', partly.get());

  TricklingBuffer trickling("abcdef");
  std::istream tricklingStream(&trickling);
  tricklingStream.ignore(1);
  EXPECT_EQ("", viewed(tricklingStream));
  const std::vector<uint8_t> read = common::readWholeStream(tricklingStream);
  EXPECT_EQ("bcdef", std::string(read.begin(), read.end()));

  std::istringstream empty;
  EXPECT_EQ("", viewed(empty));
}

TEST(TexturePixelLimit, RefusesMoreThanTheLimitWithoutOverflow) {
  EXPECT_EQ(common::MAX_TEXTURE_PIXELS, 268435456u);
  const std::vector<std::tuple<uint64_t, uint64_t, std::string>> cases = {
      {16384, 16384, ""},
      {0, 100000, ""},
      {268435456, 1, ""},
      {16384, 16385, "image of 16384 x 16385 pixels exceeds the limit of 268435456 pixels"},
      {100000, 100000, "image of 100000 x 100000 pixels exceeds the limit of 268435456 pixels"},
      {uint64_t(1) << 33, uint64_t(1) << 33,
       "image of 8589934592 x 8589934592 pixels exceeds the limit of 268435456 pixels"},
  };
  for (const auto& [w, h, text] : cases)
    EXPECT_EQ(common::describeExcessTextureSize(w, h), text) << w << " x " << h;
}

} // namespace
