//===- codecs/fbx/fbxio/Stream.cpp - The byte stream of imports and exports ===//
#include "codecs/fbx/fbxio/Stream.h"

namespace fbxio {

char* Stream::readLine(char* buffer, size_t maxSize) {
  if (buffer == nullptr || maxSize == 0)
    return nullptr;
  size_t count = 0;
  while (count + 1 < maxSize) {
    char c;
    if (read(&c, 1) != 1)
      break;
    buffer[count++] = c;
    if (c == '\n')
      break;
  }
  buffer[count] = '\0';
  return count == 0 ? nullptr : buffer;
}

} // namespace fbxio
