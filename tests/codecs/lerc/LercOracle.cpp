//===- codecs/lerc/LercOracle.cpp - liblerc behind a command line ---------===//
//
// The reference LERC library, in a process of its own: it is never linked
// into a binary with our LERC code (both define LercNS classes). Reads one
// command per line on standard input and answers one line per command:
//
//   encode <version> <type> <cols> <rows> <bands> <nMasks> <maxError bits hex> <data> <mask|-> <out>
//   decode <type> <cols> <rows> <bands> <blob> <out data> <out mask|->
//   info <blob>
//   bench-encode <version> <type> <cols> <rows> <maxError bits hex> <data> <mask|-> <iterations>
//   bench-decode <type> <cols> <rows> <blob> <iterations>
//   bench-texture-decode <type> <cols> <rows> <blob> <iterations>
//
// Answers start with "ok" or "err <status>"; bench answers give seconds per
// call. bench-texture-decode times what the LERC texture decoder does around
// a decode: the blob copied, values and mask decoded into fresh buffers, then
// one band as floats with NaN for invalid pixels and the rows reversed. Files
// hold raw little-endian values and one byte per pixel for masks.
//
//===----------------------------------------------------------------------===//
#include <Lerc_c_api.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

static std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.insert(bytes.end(), block, block + in.gcount());
  return bytes;
}

static void writeBytes(const std::string& path, const unsigned char* bytes, size_t n) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

static double doubleFromHex(const std::string& hex) {
  const uint64_t bits = std::strtoull(hex.c_str(), nullptr, 16);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

static const int kTypeSizes[8] = {1, 1, 2, 2, 4, 4, 4, 8};

// \p buffer holding \p size zero bytes. Each command's buffers live on in
// their static vector, so their pages stay mapped: thousands of commands on
// fresh buffers of up to megabytes spent more time faulting pages in and
// clearing them than liblerc spent coding. liblerc's version-3 checksum
// covers blob bytes it leaves unwritten, so the encode buffer is cleared too.
static std::vector<unsigned char>& zeroed(std::vector<unsigned char>& buffer, size_t size) {
  buffer.assign(size, 0);
  return buffer;
}

static std::string runEncode(std::istringstream& args, bool bench) {
  int version, type, cols, rows, bands = 1, nMasks = 0, iterations = 1;
  std::string maxErrorHex, dataPath, maskPath, outPath;
  args >> version >> type >> cols >> rows;
  if (!bench)
    args >> bands >> nMasks;
  args >> maxErrorHex >> dataPath >> maskPath;
  if (bench)
    args >> iterations;
  else
    args >> outPath;
  const std::vector<unsigned char> data = readBytes(dataPath);
  std::vector<unsigned char> mask;
  if (maskPath != "-") {
    mask = readBytes(maskPath);
    if (bench)
      nMasks = 1;
  }
  const double maxError = doubleFromHex(maxErrorHex);
  const unsigned int capacity = static_cast<unsigned int>(data.size() * 2 + 4096 * static_cast<size_t>(bands));
  static std::vector<unsigned char> encoded;
  std::vector<unsigned char>& out = zeroed(encoded, capacity);
  unsigned int written = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) {
    const lerc_status status =
        lerc_encodeForVersion(data.data(), version, static_cast<unsigned int>(type), 1, cols, rows, bands, nMasks,
                              mask.empty() ? nullptr : mask.data(), maxError, out.data(), capacity, &written);
    if (status != 0)
      return "err " + std::to_string(status);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bench)
    return "ok " + std::to_string(seconds / iterations) + " " + std::to_string(written);
  writeBytes(outPath, out.data(), written);
  return "ok " + std::to_string(written);
}

static std::string runDecode(std::istringstream& args, bool bench) {
  int type, cols, rows, bands = 1, iterations = 1;
  std::string blobPath, dataPath, maskPath;
  args >> type >> cols >> rows;
  if (!bench)
    args >> bands;
  args >> blobPath;
  if (bench)
    args >> iterations;
  else
    args >> dataPath >> maskPath;
  if (type < 0 || type > 7)
    return "err type";
  const std::vector<unsigned char> blob = readBytes(blobPath);
  const size_t pixels = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  static std::vector<unsigned char> values, validity;
  std::vector<unsigned char>& data = zeroed(values, pixels * static_cast<size_t>(bands) * kTypeSizes[type]);
  std::vector<unsigned char>& mask = zeroed(validity, pixels);
  const bool wantMask = bench || maskPath != "-";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) {
    const lerc_status status = lerc_decode(blob.data(), static_cast<unsigned int>(blob.size()), wantMask ? 1 : 0,
                                           wantMask ? mask.data() : nullptr, 1, cols, rows, bands,
                                           static_cast<unsigned int>(type), data.data());
    if (status != 0)
      return "err " + std::to_string(status);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bench)
    return "ok " + std::to_string(seconds / iterations);
  writeBytes(dataPath, data.data(), data.size());
  if (wantMask)
    writeBytes(maskPath, mask.data(), mask.size());
  return "ok";
}

template <typename T>
static void toFlippedFloats(const unsigned char* elements, const unsigned char* valid, int cols, int rows, float* out) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int j = 0; j < rows; ++j) {
    const size_t source = static_cast<size_t>(j) * cols;
    float* target = out + static_cast<size_t>(rows - 1 - j) * cols;
    for (int c = 0; c < cols; ++c) {
      T value;
      std::memcpy(&value, elements + (source + c) * sizeof(T), sizeof(T));
      target[c] = valid[source + c] != 0 ? static_cast<float>(value) : nan;
    }
  }
}

static std::string runTextureDecodeBench(std::istringstream& args) {
  int type, cols, rows, iterations = 1;
  std::string blobPath;
  args >> type >> cols >> rows >> blobPath >> iterations;
  if (type != 1 && type != 2 && type != 6)
    return "err type";
  const std::vector<unsigned char> blob = readBytes(blobPath);
  const size_t pixels = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) {
    const std::vector<unsigned char> copy(blob);
    std::vector<unsigned char> data(pixels * kTypeSizes[type]);
    std::vector<unsigned char> mask(pixels);
    const lerc_status status = lerc_decode(copy.data(), static_cast<unsigned int>(copy.size()), 1, mask.data(), 1, cols,
                                           rows, 1, static_cast<unsigned int>(type), data.data());
    if (status != 0)
      return "err " + std::to_string(status);
    std::unique_ptr<float[]> out(new float[pixels]);
    if (type == 1)
      toFlippedFloats<uint8_t>(data.data(), mask.data(), cols, rows, out.get());
    else if (type == 2)
      toFlippedFloats<int16_t>(data.data(), mask.data(), cols, rows, out.get());
    else
      toFlippedFloats<float>(data.data(), mask.data(), cols, rows, out.get());
    volatile float sink = out[pixels / 2];
    (void)sink;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return "ok " + std::to_string(seconds / iterations);
}

static std::string runInfo(std::istringstream& args) {
  std::string blobPath;
  args >> blobPath;
  const std::vector<unsigned char> blob = readBytes(blobPath);
  unsigned int info[11] = {};
  double ranges[3] = {};
  const lerc_status status = lerc_getBlobInfo(blob.data(), static_cast<unsigned int>(blob.size()), info, ranges, 11, 3);
  if (status != 0)
    return "err " + std::to_string(status);
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  out << "ok";
  for (unsigned int v : info)
    out << ' ' << v;
  for (double v : ranges)
    out << ' ' << v;
  return out.str();
}

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream args(line);
    args.imbue(std::locale::classic());
    std::string command;
    args >> command;
    std::string answer;
    if (command == "encode" || command == "bench-encode")
      answer = runEncode(args, command == "bench-encode");
    else if (command == "decode" || command == "bench-decode")
      answer = runDecode(args, command == "bench-decode");
    else if (command == "bench-texture-decode")
      answer = runTextureDecodeBench(args);
    else if (command == "info")
      answer = runInfo(args);
    else
      answer = "err unknown command";
    std::cout << answer << '\n' << std::flush;
  }
  return 0;
}
