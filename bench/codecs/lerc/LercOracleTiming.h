//===- bench/codecs/lerc/LercOracleTiming.h - liblerc timed in its own process ===//
//
// liblerc defines LercNS classes as our LERC library does, so it runs only
// inside the tests' oracle program (VRD_LERC_ORACLE, empty when liblerc-dev
// is missing); its bench commands time themselves and answer seconds per
// call.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_CODECS_LERC_LERCORACLETIMING_H
#define VRD_BENCH_CODECS_LERC_LERCORACLETIMING_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace lercbench {

/// A private folder for the files the oracle's commands name.
class OracleRun {
public:
  OracleRun() {
    char dir[] = "/tmp/vrd-lerc-bench-XXXXXX";
    if (mkdtemp(dir) != nullptr)
      mDir = dir;
  }
  ~OracleRun() {
    if (!mDir.empty())
      std::filesystem::remove_all(mDir);
  }
  OracleRun(const OracleRun&) = delete;
  OracleRun& operator=(const OracleRun&) = delete;

  /// Whether the oracle program and the folder exist.
  bool usable() const {
    const std::string oracle = VRD_LERC_ORACLE;
    return !mDir.empty() && !oracle.empty() && access(oracle.c_str(), X_OK) == 0;
  }

  /// The path of \p name in the folder.
  std::string path(const std::string& name) const { return mDir + "/" + name; }

  /// Writes \p bytes to \p name and answers its path.
  std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }

  /// Runs \p commands (one per line) and answers the seconds of the last
  /// "ok <seconds>" answer, 0 when there is none.
  double lastSeconds(const std::string& commands) const {
    if (!usable())
      return 0;
    const std::string input = path("commands");
    std::ofstream(input) << commands;
    FILE* pipe = popen(("'" + std::string(VRD_LERC_ORACLE) + "' < '" + input + "'").c_str(), "r");
    double seconds = 0;
    if (pipe != nullptr) {
      char line[256];
      while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::strncmp(line, "ok ", 3) == 0)
          seconds = std::strtod(line + 3, nullptr); // the oracle answers in the C locale
      pclose(pipe);
    }
    return seconds;
  }

private:
  std::string mDir;
};

} // namespace lercbench

#endif // VRD_BENCH_CODECS_LERC_LERCORACLETIMING_H
