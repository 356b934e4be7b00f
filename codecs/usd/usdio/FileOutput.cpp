//===- codecs/usd/usdio/FileOutput.cpp - Whole files written at once ------===//
#include "codecs/usd/usdio/FileOutput.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace usdio {

void writeWholeFile(const std::string& path, const void* data, size_t size) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file)
    throw std::runtime_error("cannot create '" + path + "'");
  const bool written = std::fwrite(data, 1, size, file.get()) == size;
  // A failed close loses buffered bytes too: it is a failed write.
  if (!written || std::fclose(file.release()) != 0)
    throw std::runtime_error("cannot write '" + path + "'");
}

} // namespace usdio
