//===- codecs/alembic/AbcWalk.h - Archives read back by the walker --------===//
//
// Runs tests/codecs/alembic/abc_walk.py on archive bytes and answers its
// JSON tree, and a stream buffer that fails on purpose.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_ALEMBIC_ABCWALK_H
#define VRD_TESTS_CODECS_ALEMBIC_ABCWALK_H

#include "support/PythonOracle.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

namespace vrdtest {

inline nlohmann::json walkArchive(const std::string& bytes) {
  std::ifstream script(VRD_ABC_WALK_SCRIPT, std::ios::binary);
  std::stringstream text;
  text << script.rdbuf();
  return nlohmann::json::parse(runPython(text.str(), bytes));
}

/// The bytes of the annotated hex file data/\p name, turned into bytes by
/// hex_to_bytes.py.
inline std::string handWrittenArchive(const std::string& name) {
  const std::string dir = VRD_ABC_TEST_DIR;
  return runPython("import sys\nsys.path.insert(0, '" + dir + "')\nsys.argv = ['hex', '" + dir + "/data/" + name +
                   "']\nimport hex_to_bytes\nhex_to_bytes.main()\n");
}

/// \p size bytes at \p data as lower-case hex, as the walker prints samples.
inline std::string hexOf(const void* data, std::size_t size) {
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(data)[i]);
    hex += two;
  }
  return hex;
}

/// The property named \p name among \p properties of a walked compound.
inline const nlohmann::json& walkedProperty(const nlohmann::json& properties, const std::string& name) {
  for (const auto& property : properties)
    if (property.at("name") == name)
      return property;
  throw std::runtime_error("no property " + name);
}

/// A seekable in-memory buffer whose writes fail once \p writeLimit bytes
/// went in, and whose seeks fail when \p failSeeks is set.
class FailingBuffer : public std::streambuf {
public:
  FailingBuffer(std::size_t writeLimit, bool failSeeks) : mLimit(writeLimit), mFailSeeks(failSeeks) {}

  std::string mBytes;

protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize done = 0;
    for (; done < n; ++done)
      if (overflow(static_cast<unsigned char>(s[done])) == traits_type::eof())
        break;
    return done;
  }
  int_type overflow(int_type c) override {
    if (c == traits_type::eof())
      return traits_type::not_eof(c);
    if (mWritten >= mLimit)
      return traits_type::eof();
    ++mWritten;
    if (mPosition == mBytes.size())
      mBytes.push_back(static_cast<char>(c));
    else
      mBytes[mPosition] = static_cast<char>(c);
    ++mPosition;
    return c;
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir == std::ios_base::cur && off == 0)
      return pos_type(static_cast<off_type>(mPosition));
    if (mFailSeeks)
      return pos_type(off_type(-1));
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? mPosition : mBytes.size();
    mPosition = static_cast<std::size_t>(base + off);
    return pos_type(static_cast<off_type>(mPosition));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

private:
  std::size_t mLimit;
  bool mFailSeeks;
  std::size_t mWritten = 0;
  std::size_t mPosition = 0;
};

} // namespace vrdtest

#endif
