//===- codecs/obj/OBJTextReader.cpp - Tokens and lines of OBJ and MTL text ===//
#include "codecs/obj/OBJTextReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace obj {

// A block is 262144 characters. Tokens and lines may be longer, since parts from several blocks
// are collected in mToken or mLine.
static constexpr size_t BLOCK_SIZE = 1 << 18;

// The reader pulls from the stream's buffer directly, so the end is tracked in mAtEnd and not in
// the stream's own state. The stream must outlive the reader, which keeps only a pointer to its
// buffer.
OBJTextReader::OBJTextReader(std::istream& stream) : mSource(stream.rdbuf()), mAtEnd(!stream.good()) {
  if (mSource == nullptr)
    mAtEnd = true;
}

// Answers whether an unread character is available. The block is replaced only once it is used up,
// which also ends the life of views into it. The end shows only when a read delivers nothing, so
// good() can still be true just after the last character was consumed.
bool OBJTextReader::fill() {
  if (mPosition < mSize)
    return true;
  if (mAtEnd)
    return false;
  if (mBuffer.empty())
    mBuffer.resize(BLOCK_SIZE);
  mPosition = 0;
  const std::streamsize got = mSource->sgetn(mBuffer.data(), static_cast<std::streamsize>(mBuffer.size()));
  mSize = got > 0 ? static_cast<size_t>(got) : 0;
  if (mSize == 0)
    mAtEnd = true;
  return mSize > 0;
}

// The white space after the token is left unread. A skipLine after a keyword that ends its line
// therefore stops at that line's feed and does not swallow the next line.
std::string_view OBJTextReader::readToken() {
  mToken.clear();
  for (;;) {
    if (!fill())
      return std::string_view();
    while (mPosition < mSize && isTextSpace(mBuffer[mPosition]))
      ++mPosition;
    if (mPosition < mSize)
      break;
  }
  for (;;) {
    const size_t start = mPosition;
    while (mPosition < mSize && !isTextSpace(mBuffer[mPosition]))
      ++mPosition;
    // Most tokens lie inside the block: answer them in place.
    if (mPosition < mSize && mToken.empty())
      return std::string_view(mBuffer.data() + start, mPosition - start);
    mToken.append(mBuffer.data() + start, mPosition - start);
    // A token that touches the end of the block may go on in the next one, so it is saved in
    // mToken before fill() overwrites the block.
    if (mPosition < mSize || !fill())
      return mToken;
    // The token ended exactly at the block's edge.
    if (isTextSpace(mBuffer[mPosition]))
      return mToken;
  }
}

void OBJTextReader::skipLine() {
  while (fill()) {
    const void* feed = std::memchr(mBuffer.data() + mPosition, '\n', mSize - mPosition);
    if (feed != nullptr) {
      mPosition = static_cast<size_t>(static_cast<const char*>(feed) - mBuffer.data()) + 1;
      return;
    }
    mPosition = mSize;
  }
}

void OBJTextReader::skipCharacter() {
  if (fill())
    ++mPosition;
}

// Only the line feed is removed; a carriage return before it stays in the result. A last line
// without a feed is still returned, with good() false afterwards. An empty result with good() true
// is a blank line.
std::string_view OBJTextReader::readPhysicalLine() {
  mLine.clear();
  while (fill()) {
    const char* start = mBuffer.data() + mPosition;
    const void* feed = std::memchr(start, '\n', mSize - mPosition);
    if (feed != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(feed) - start);
      mPosition += length + 1;
      if (mLine.empty())
        return std::string_view(start, length);
      mLine.append(start, length);
      return mLine;
    }
    mLine.append(start, mSize - mPosition);
    mPosition = mSize;
  }
  return mLine;
}

static std::string_view trimTrailing(std::string_view text) {
  while (!text.empty() && isTextSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string_view OBJTextReader::readLogicalLine() {
  std::string_view line = readPhysicalLine();
  while (!line.empty() && isTextSpace(line.front()))
    line.remove_prefix(1);
  line = trimTrailing(line);
  // At the end of the stream there is nothing to join, so a final backslash stays in the text.
  if (line.empty() || line.back() != '\\' || !good())
    return line;
  // A continuation: the view may point into the block, which the next read
  // replaces, so the logical line is collected in its own text.
  std::string joined(line);
  while (!joined.empty() && joined.back() == '\\' && good()) {
    // Nothing is put in place of the backslash: "1 2\" followed by "3" becomes "1 23", while a
    // blank at the start of the next line keeps the fields apart.
    joined.pop_back();
    joined.append(readPhysicalLine());
    // Trimming also drops a carriage return, so that a backslash in front of it is last again and
    // the loop sees the next continuation.
    joined.resize(trimTrailing(joined).size());
  }
  // readPhysicalLine clears mLine on each call, so the joined text can move there only after the
  // last read. The returned view needs it there, as the local string ends with this call.
  mLine = std::move(joined);
  return mLine;
}

// std::from_chars ignores the locale and skips neither leading white space nor a plus sign, so
// "+1" and an empty field both count as invalid.
double parseNumber(std::string_view field, const char* decoderName) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  (void)end;
  if (error != std::errc())
    throw std::system_error(std::make_error_code(error),
                            std::string(decoderName) + ": invalid number '" + std::string(field) + "'");
  // Infinities and NaN would reach coordinates and colours unchecked.
  if (!std::isfinite(value))
    throw std::runtime_error("illegal format");
  return value;
}

// All fields are split before the first is converted, so a line with too few fields throws with
// the output untouched. A bad number in a later field leaves the earlier values written.
void parseNumbers(std::string_view line, double* values, size_t count, const char* decoderName) {
  if (line.empty())
    throw std::runtime_error("illegal format");
  constexpr size_t MAX_COUNT = 4;
  std::string_view fields[MAX_COUNT];
  if (count > MAX_COUNT)
    throw std::invalid_argument("too many numbers wanted");
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    // The start passes the end only when the previous field had no separator after it. With three
    // numbers wanted, "1 2" fails here, while "1 2 " yields an empty third field that parseNumber
    // rejects.
    if (start > line.size())
      throw std::runtime_error("illegal format");
    size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t')
      ++end;
    fields[i] = line.substr(start, end - start);
    start = end + 1;
  }
  for (size_t i = 0; i < count; ++i)
    values[i] = parseNumber(fields[i], decoderName);
}

} // namespace obj
