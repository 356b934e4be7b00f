//===- util/files/PathContainment.cpp - Output paths inside a base folder -===//
#include "util/PathContainment.h"

#include "util/StringConversion.h"

#include <string>
#include <system_error>
#include <vector>

namespace util {

// Resolves the name purely as text, without touching the disk. Both slash kinds separate segments
// on every platform. "a/../b" becomes b under base, while "a/../../b" climbs past the start and
// gives nullopt.
std::optional<std::filesystem::path> joinContained(const std::filesystem::path& base, std::string_view name) {
  if (name.find('\0') != std::string_view::npos)
    return std::nullopt;

  std::vector<std::string_view> segments;
  size_t start = 0;
  // The bound includes name.size(), so an empty name or a trailing separator yields one last empty
  // segment, which is dropped.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos)
      end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty())
        return std::nullopt;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }

  std::filesystem::path result = base;
  // A leading separator counts only when base is empty; with base "out", "/a" becomes "out/a".
  if (base.empty() && !name.empty() && (name.front() == '/' || name.front() == '\\'))
    result = "/";
  for (std::string_view segment : segments)
    result /= std::string(segment);
  return result;
}

std::optional<std::filesystem::path> joinContained(const std::filesystem::path& base, std::wstring_view name) {
  // The conversion ends the text at a NUL: test it first.
  if (name.find(L'\0') != std::wstring_view::npos)
    return std::nullopt;
  return joinContained(base, std::string_view(toOSNarrowFromUTF16(name)));
}

// Returns true at once if the path has no parent or the parent is already a directory. Otherwise
// base must exist, as it is not created here. File system errors end up in ec and become false.
bool createContainedParents(const std::filesystem::path& base, const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  std::error_code ec;
  if (parent.empty() || std::filesystem::is_directory(parent, ec))
    return true;
  if (base.empty() || !std::filesystem::is_directory(base, ec))
    return false;
  std::filesystem::create_directories(parent, ec);
  return !ec;
}

} // namespace util
