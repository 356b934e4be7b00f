//===- adaptors/FileSystemAdaptor.cpp - Streams on plain files ------------===//
#include "adaptors/FileSystemAdaptor.h"

#include "adaptors/URITests.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>

void OwnedStreamAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

std::istream* FileSystemAdaptor::createStream(const std::shared_ptr<vrdx::URI>& uri) const {
  const std::string path = narrowPathOf(nativePathOf(*uri));
  if (holdsNul(path))
    throw std::invalid_argument("URI does not represent an existing file: " + shownPathOf(path));
  // status() throws for failures other than a missing path.
  const std::filesystem::file_status status = std::filesystem::status(path);
  if (!std::filesystem::exists(status))
    throw std::invalid_argument("URI does not represent an existing file: " + path);
  auto* stream = new std::ifstream(path, std::ios::in | std::ios::binary);
  // Linux opens a folder for reading and fails only at the first read; the
  // caller expects the stream to be failed from the start.
  if (std::filesystem::is_directory(status))
    stream->setstate(std::ios::failbit);
  return stream;
}
