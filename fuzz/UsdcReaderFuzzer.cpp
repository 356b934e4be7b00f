//===- fuzz/UsdcReaderFuzzer.cpp - Crate files and USDZ packages ----------===//
//
// Input: the bytes of a crate file, and separately of a USDZ package. The
// crate reader gives a layer or throws usdio::Error; an accepted layer is
// written by the crate writer, read and written again, and the two files
// must be equal (bytes rather than layers: a NaN never equals itself). The
// package is opened as a layer through a resolver that holds the input in
// memory, and every entry's bytes are taken, read as a layer where the name
// says it is one.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/LayerReader.h"
#include "codecs/usd/usdio/PackagePaths.h"
#include "codecs/usd/usdio/ZipFile.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

class InputResolver final : public usdio::Resolver {
public:
  InputResolver(const uint8_t* data, size_t size)
      : mInput(std::make_shared<usdio::MemoryAsset>(std::string_view(reinterpret_cast<const char*>(data), size))) {}
  std::string createIdentifier(const std::string& assetPath, const std::string&) const override { return assetPath; }
  std::string createIdentifierForNewAsset(const std::string& assetPath, const std::string&) const override {
    return assetPath;
  }
  std::string resolve(const std::string& assetPath) const override { return assetPath; }
  std::string resolveForNewAsset(const std::string& assetPath) const override { return assetPath; }
  std::shared_ptr<usdio::Asset> openAsset(const std::string& resolvedPath) const override {
    return resolvedPath == "input.usdz" ? mInput : nullptr;
  }
  bool canWriteAssetToPath(const std::string&, std::string*) const override { return false; }
  std::shared_ptr<usdio::WritableAsset> openAssetForWrite(const std::string&, WriteMode) const override {
    return nullptr;
  }
  const std::shared_ptr<usdio::MemoryAsset>& input() const { return mInput; }

private:
  std::shared_ptr<usdio::MemoryAsset> mInput;
};

void crate(const uint8_t* data, size_t size) {
  usdio::Layer layer;
  try {
    layer = usdio::CrateReader::read(std::string_view(reinterpret_cast<const char*>(data), size), "input.usdc");
  } catch (const usdio::Error&) {
    return;
  }
  std::vector<uint8_t> written;
  try {
    written = usdio::CrateWriter::write(layer);
  } catch (const std::invalid_argument&) {
    // Time codes, which the writer's version cannot hold.
    return;
  }
  const std::string_view again(reinterpret_cast<const char*>(written.data()), written.size());
  if (usdio::CrateWriter::write(usdio::CrateReader::read(again, "again.usdc")) != written)
    __builtin_trap();
}

void package(const uint8_t* data, size_t size) {
  const InputResolver resolver(data, size);
  try {
    usdio::openLayer(resolver, "input.usdz");
  } catch (const usdio::Error&) {
  }
  try {
    const usdio::ZipFile zip = usdio::ZipFile::openBuffer(resolver.input()->getBuffer(), size, "input.usdz");
    for (const usdio::ZipFile::Entry& entry : zip.entries()) {
      try {
        const usdio::ZipFile::Bytes bytes = zip.bytes(entry);
        const std::string extension = usdio::layerExtension(entry.name);
        if (extension == "usd" || extension == "usda" || extension == "usdc")
          usdio::readLayer(bytes.data, bytes.size, usdio::joinPackageRelativePath("input.usdz", entry.name));
      } catch (const usdio::Error&) {
      }
    }
  } catch (const usdio::Error&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  crate(data, size);
  package(data, size);
  return 0;
}
