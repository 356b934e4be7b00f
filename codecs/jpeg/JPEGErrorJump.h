//===- codecs/jpeg/JPEGErrorJump.h - libjpeg errors as jumps back ---------===//
//
// libjpeg ends on a fatal error through its error manager's exit, which
// must not return. Ours formats the message and jumps back to the setjmp of
// the small C-style function that runs the library, which then reports the
// failure in C++ after the library's frames are gone.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_JPEG_JPEGERRORJUMP_H
#define VRD_CODECS_JPEG_JPEGERRORJUMP_H

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace jpeg {

/// A standard error manager with the jump target and the formatted message
/// of the last fatal error.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

/// Sets up \p error as a standard error manager whose fatal errors jump to
/// error.jump and whose warnings print nothing; answers it for the
/// library object's err field.
jpeg_error_mgr* installErrorJump(ErrorJump& error);

/// Tells \p info to keep the comment marker and APP0 to APP15 whole.
void saveAllMarkers(jpeg_decompress_struct& info);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPEGERRORJUMP_H
