//===- codecs/jpeg/JPEGHeaderProbe.cpp - What a JPEG stream's header holds ===//
#include "codecs/jpeg/JPEGHeaderProbe.h"

#include "codecs/jpeg/JPEGErrorJump.h"

#include <cstring>

namespace jpeg {

namespace {

// Answers one yes-or-no question about a JPEG in memory: the public functions differ only in the
// Question they hand to probe, which runs the library and destroys its object before returning an
// answer.
enum class Question { READABLE, HAS_APP1, APP0_FIRST };

bool answerFromHeader(jpeg_decompress_struct& info, Question question) {
  switch (question) {
  // A fatal error here jumps to the setjmp in probe, so it never reaches this return; no scanline
  // is read.
  case Question::READABLE: return jpeg_start_decompress(&info) == TRUE;
  case Question::HAS_APP1:
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
      if (marker->marker == JPEG_APP0 + 1)
        return true;
    return false;
  // The list keeps stream order, so a comment marker ahead of APP0 answers false.
  case Question::APP0_FIRST: return info.marker_list != nullptr && info.marker_list->marker == JPEG_APP0;
  }
  return false;
}

// No C++ object with a destructor lives between setjmp and the library calls:
// a fatal error jumps back over them.
bool probe(const uint8_t* data, size_t size, Question question) {
  if (data == nullptr || size == 0)
    return false;
  jpeg_decompress_struct info;
  // Zeroed so that the destroy after a jump finds null pointers even if creation itself failed.
  std::memset(&info, 0, sizeof(info));
  ErrorJump error;
  info.err = installErrorJump(error);
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  // Must precede jpeg_read_header, as the library otherwise discards these markers and marker_list
  // stays empty.
  saveAllMarkers(info);
  const bool answer = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && answerFromHeader(info, question);
  // Frees the marker list too, hence the answer is taken first.
  jpeg_destroy_decompress(&info);
  return answer;
}

} // namespace

bool isReadableJPEG(const uint8_t* data, size_t size) {
  return probe(data, size, Question::READABLE);
}

bool hasAPP1Marker(const uint8_t* data, size_t size) {
  return probe(data, size, Question::HAS_APP1);
}

bool startsWithAPP0Marker(const uint8_t* data, size_t size) {
  return probe(data, size, Question::APP0_FIRST);
}

} // namespace jpeg
