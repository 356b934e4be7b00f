//===- PathContainmentTest.cpp - Output paths kept inside a base folder ---===//
#include "util/PathContainment.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Test that names join lexically and that every name leaving the base is refused.
TEST(PathContainment, JoinsInsideAndRefusesEscapes) {
  struct Case {
    const char* base;
    const char* name;
    const char* expected; // null: refused
  };
  const Case cases[] = {
      {"X", "a.obj", "X/a.obj"},
      {"X", "/a.obj", "X/a.obj"},
      {"X", "sub/a.obj", "X/sub/a.obj"},
      {"X", "sub\\a.obj", "X/sub/a.obj"},
      {"X/", "a.obj", "X/a.obj"},
      {"X", "\\\\a//./b\\", "X/a/b"},
      {"X", "sub/../a.obj", "X/a.obj"},
      {"X", "a/b/../../c", "X/c"},
      {"X", "sub/..", "X"},
      {"X", "", "X"},
      {"X", "..a/b..", "X/..a/b.."},
      {"X", "../x", nullptr},
      {"X", "sub/../../x", nullptr},
      {"X", "/../x", nullptr},
      {"X", "..\\x", nullptr},
      {"X", "..", nullptr},
      {"", "a.obj", "a.obj"},
      {"", "/tmp/a.obj", "/tmp/a.obj"},
      {"", "\\tmp\\a.obj", "/tmp/a.obj"},
      {"", "../a.obj", nullptr},
      {"", "/../a.obj", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<fs::path> joined = util::joinContained(fs::path(c.base), std::string_view(c.name));
    if (c.expected == nullptr) {
      EXPECT_FALSE(joined) << c.base << " + " << c.name << " gave " << joined->string();
    } else {
      ASSERT_TRUE(joined) << c.base << " + " << c.name;
      EXPECT_EQ(joined->string(), c.expected) << c.base << " + " << c.name;
    }
  }
}

// Test that wide names are joined as UTF-8 and that an embedded NUL is refused in both forms.
TEST(PathContainment, WideNamesAndEmbeddedNul) {
  const std::optional<fs::path> wide = util::joinContained(fs::path("X"), std::wstring_view(L"d\u00E9/\U0001F600.png"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->string(), "X/d\xC3\xA9/\xF0\x9F\x98\x80.png");
  EXPECT_FALSE(util::joinContained(fs::path("X"), std::wstring_view(L"a\0/../../x", 10)));
  EXPECT_FALSE(util::joinContained(fs::path("X"), std::string_view("a\0b", 3)));
}

class PathContainmentFolder : public ::testing::Test {
protected:
  vrdtest::TempFolder mTemp{"vrd-contained-"};
  const fs::path mDir = mTemp.path();
};

// Test that missing folders are created inside an existing base and nothing at all for a missing base.
TEST_F(PathContainmentFolder, CreatesParentsOnlyUnderAnExistingBase) {
  const fs::path base = mDir / "out";
  fs::create_directory(base);
  EXPECT_TRUE(util::createContainedParents(base, *util::joinContained(base, std::string_view("a/b/c.obj"))));
  EXPECT_TRUE(fs::is_directory(base / "a" / "b"));
  EXPECT_FALSE(fs::exists(base / "a" / "b" / "c.obj"));
  EXPECT_TRUE(util::createContainedParents(base, *util::joinContained(base, std::string_view("top.obj"))));

  const fs::path missing = mDir / "missing";
  EXPECT_FALSE(util::createContainedParents(missing, *util::joinContained(missing, std::string_view("a/b.obj"))));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(util::createContainedParents(fs::path(), fs::path("vrd-never-created/x.obj")));
  EXPECT_FALSE(fs::exists("vrd-never-created"));
}

} // namespace
