//===- codecs/jpeg/JPEGErrorJump.cpp - libjpeg errors as jumps back -------===//
#include "codecs/jpeg/JPEGErrorJump.h"

namespace jpeg {

namespace {

extern "C" void jumpBackOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Warnings of corrupt data are the caller's to report; the library's
// default would print them on the standard error stream.
extern "C" void keepQuiet(j_common_ptr) {}

} // namespace

jpeg_error_mgr* installErrorJump(ErrorJump& error) {
  jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
  manager->error_exit = &jumpBackOnError;
  manager->output_message = &keepQuiet;
  error.message[0] = '\0';
  return manager;
}

void saveAllMarkers(jpeg_decompress_struct& info) {
  jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
  for (int n = 0; n < 16; ++n)
    jpeg_save_markers(&info, JPEG_APP0 + n, 0xFFFF);
}

} // namespace jpeg
