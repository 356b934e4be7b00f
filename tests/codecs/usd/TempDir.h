//===- tests/codecs/usd/TempDir.h - A private folder for written layers, the oracle scripts ===//
#ifndef VRD_TESTS_CODECS_USD_TEMPDIR_H
#define VRD_TESTS_CODECS_USD_TEMPDIR_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace usdtest {

/// Made with mkdtemp under the temp folder, removed with everything in it.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-usd-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const char* name) const { return (mPath / name).string(); }
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

/// Runs \p script on \p files with the oracle interpreter; answers its exit
/// status and its standard output and error together.
inline std::pair<int, std::string> runOracleScript(const char* script, const std::vector<std::string>& files) {
  std::string command = std::string(VRD_PYTHON3) + " " + script;
  for (const std::string& file : files)
    command += " '" + file + "'";
  command += " 2>&1";
  std::pair<int, std::string> result{-1, std::string()};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    result.second.append(buffer, n);
  result.first = pclose(pipe);
  return result;
}

/// "" when usda_grammar.py accepts every file of \p files, else its message.
inline std::string grammarRefusal(const std::vector<std::string>& files) {
  const std::pair<int, std::string> run = runOracleScript(VRD_USDA_GRAMMAR_SCRIPT, files);
  if (run.first == 0)
    return std::string();
  return run.second.empty() ? std::string("refused") : run.second;
}

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_TEMPDIR_H
