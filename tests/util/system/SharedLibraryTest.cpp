//===- tests/util/system/SharedLibraryTest.cpp - Loading and probing ------===//
#include "util/system/SharedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <elf.h>
#include <stdlib.h>

namespace {

using util::ModuleHandle;

std::wstring widenAscii(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The text loadLibrary throws, or "<loaded>" (after unloading) when it succeeds.
std::string loadError(const std::wstring& path, int mode) {
  try {
    ModuleHandle module = util::loadLibrary(path, mode);
    util::unloadLibrary(module);
    return "<loaded>";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

std::string loadError(const std::string& path, int mode) {
  return loadError(widenAscii(path), mode);
}

std::string functionError(ModuleHandle module, const char* name) {
  try {
    return util::getLibraryFunction(module, name) != nullptr ? "<found>" : "<null>";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// A temporary folder and a marker file that the test libraries' static
// constructors append to (through VRD_TEST_MARKER_FILE).
class SharedLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-library-XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    mDir = pattern;
    mMarker = mDir + "/marker.txt";
    ::setenv("VRD_TEST_MARKER_FILE", mMarker.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VRD_TEST_MARKER_FILE");
    std::filesystem::remove_all(mDir);
  }

  std::string marker() const {
    std::vector<unsigned char> bytes = readFile(mMarker);
    return std::string(bytes.begin(), bytes.end());
  }

  std::string mDir;
  std::string mMarker;
};

// Test that a missing file fails in both modes with the loader's own text.
TEST_F(SharedLibraryTest, MissingPathFailsWithTheLoaderText) {
  const std::string path = mDir + "/missing.so";
  for (int mode : {0, 1})
    EXPECT_EQ("error while loading library '" + path + "': " + path +
                  ": cannot open shared object file: No such file or directory",
              loadError(path, mode))
        << "mode " << mode;
  EXPECT_EQ("error while loading library '': : cannot open shared object file: No such file or directory",
            loadError(std::wstring(), 1));
}

// Test that modes other than probe and load fail without opening the file.
TEST_F(SharedLibraryTest, OtherModesFail) {
  for (int mode : {2, -1, 256})
    EXPECT_EQ("error while loading library '" VRD_TEST_MARKER_LIBRARY "': invalid mode for dlopen()",
              loadError(VRD_TEST_MARKER_LIBRARY, mode))
        << "mode " << mode;
  EXPECT_EQ("", marker());
}

// Test that the probe runs no code of the library and the real load does.
TEST_F(SharedLibraryTest, ProbeRunsNoCodeButLoadDoes) {
  ModuleHandle probe = util::loadLibrary(widenAscii(VRD_TEST_MARKER_LIBRARY), 0);
  ASSERT_NE(nullptr, probe);
  EXPECT_NE(nullptr, util::getLibraryFunction(probe, "vrdTestAnswer"));
  util::unloadLibrary(probe);
  EXPECT_EQ(nullptr, probe);
  EXPECT_EQ("", marker());

  ModuleHandle loaded = util::loadLibrary(widenAscii(VRD_TEST_MARKER_LIBRARY), 1);
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ("marker\n", marker());
  auto answer = reinterpret_cast<int (*)()>(util::getLibraryFunction(loaded, "vrdTestAnswer"));
  EXPECT_EQ(42, answer());
  util::unloadLibrary(loaded);
  EXPECT_EQ(nullptr, loaded);
}

// Test that the probe loads no dependency, and that a library finds the one
// beside it through its $ORIGIN run path only.
TEST_F(SharedLibraryTest, DependenciesComeFromTheLibrarysRunPath) {
  for (const char* path : {VRD_TEST_NO_RPATH_LIBRARY, VRD_TEST_ORIGIN_LIBRARY}) {
    ModuleHandle probe = util::loadLibrary(widenAscii(path), 0);
    EXPECT_NE(nullptr, util::getLibraryFunction(probe, "vrdTestUsesDependency")) << path;
    util::unloadLibrary(probe);
  }
  EXPECT_EQ("", marker());

  // Before the other library has brought the dependency into the process.
  EXPECT_EQ("error while loading library '" VRD_TEST_NO_RPATH_LIBRARY
            "': libvrd_test_dependency.so: cannot open shared object file: No such file or directory",
            loadError(VRD_TEST_NO_RPATH_LIBRARY, 1));
  const char* searchPath = std::getenv("LD_LIBRARY_PATH");
  ModuleHandle loaded = util::loadLibrary(widenAscii(VRD_TEST_ORIGIN_LIBRARY), 1);
  EXPECT_EQ("dependency\n", marker());
  EXPECT_EQ(50, reinterpret_cast<int (*)()>(util::getLibraryFunction(loaded, "vrdTestUsesDependency"))());
  util::unloadLibrary(loaded);
  EXPECT_EQ(searchPath, std::getenv("LD_LIBRARY_PATH"));
}

// Test that the probe answers tokens for defined default-visible functions
// only, and the loader's text for every other name.
TEST_F(SharedLibraryTest, ProbeFindsDefaultVisibleFunctionsOnly) {
  ModuleHandle probe = util::loadLibrary(widenAscii(VRD_TEST_MARKER_LIBRARY), 0);
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"vrdTestAnswer", true},
      {"vrdTestWeak", true},
      {"vrdTestProtected", false},
      {"vrdTestHidden", false},
      {"vrdTestData", false},
      {"fopen", false},
      {"nope", false},
      {"", false},
      {"vrdTestAnswerX", false},
      {"vrdTestAnswe", false},
  };
  for (const Case& c : cases) {
    std::string expected = c.found ? "<found>"
                                   : std::string("error while loading function '") + c.name +
                                         "': " VRD_TEST_MARKER_LIBRARY ": undefined symbol: " + c.name;
    EXPECT_EQ(expected, functionError(probe, c.name)) << c.name;
  }
  EXPECT_NE(util::getLibraryFunction(probe, "vrdTestAnswer"), util::getLibraryFunction(probe, "vrdTestWeak"));
  util::unloadLibrary(probe);
}

// Test that a real load answers callable functions and the loader's text for
// an absent name.
TEST_F(SharedLibraryTest, LoadedLibraryAnswersCallableFunctions) {
  ModuleHandle loaded = util::loadLibrary(widenAscii(VRD_TEST_MARKER_LIBRARY), 1);
  EXPECT_EQ(7, reinterpret_cast<int (*)()>(util::getLibraryFunction(loaded, "vrdTestWeak"))());
  EXPECT_EQ("error while loading function 'nope': " VRD_TEST_MARKER_LIBRARY ": undefined symbol: nope",
            functionError(loaded, "nope"));
  util::unloadLibrary(loaded);
}

// Test that a library referencing a missing symbol passes the probe and fails
// the real load at once, not at the first call.
TEST_F(SharedLibraryTest, MissingSymbolPassesProbeButFailsLoad) {
  ModuleHandle probe = util::loadLibrary(widenAscii(VRD_TEST_UNRESOLVED_LIBRARY), 0);
  EXPECT_NE(nullptr, util::getLibraryFunction(probe, "vrdTestCallsMissing"));
  util::unloadLibrary(probe);
  EXPECT_EQ("error while loading library '" VRD_TEST_UNRESOLVED_LIBRARY "': " VRD_TEST_UNRESOLVED_LIBRARY
            ": undefined symbol: vrdTestMissingSymbol",
            loadError(VRD_TEST_UNRESOLVED_LIBRARY, 1));
}

// Test that unloading a null handle does nothing, and that a null handle has
// no functions.
TEST_F(SharedLibraryTest, NullHandles) {
  ModuleHandle none = nullptr;
  EXPECT_NO_THROW(util::unloadLibrary(none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ("error while loading function 'vrdTestAnswer': invalid handle", functionError(nullptr, "vrdTestAnswer"));
}

// Test that wide paths reach the file system as UTF-8 and come back so in texts.
TEST_F(SharedLibraryTest, NonAsciiPathsAreUtf8) {
  std::filesystem::copy_file(VRD_TEST_MARKER_LIBRARY, mDir + u8"/biblioth\u00e8que-\U0001F600.so");
  const std::wstring path = widenAscii(mDir) + L"/biblioth\u00e8que-\U0001F600.so";
  for (int mode : {0, 1}) {
    ModuleHandle module = util::loadLibrary(path, mode);
    EXPECT_NE(nullptr, util::getLibraryFunction(module, "vrdTestAnswer")) << "mode " << mode;
    util::unloadLibrary(module);
  }
  const std::string missing = mDir + u8"/\u00e9.so";
  EXPECT_EQ("error while loading library '" + missing + "': " + missing +
                ": cannot open shared object file: No such file or directory",
            loadError(widenAscii(mDir) + L"/\u00e9.so", 0));
}

// Test that the loader's text is cut to 255 bytes, never inside a UTF-8
// sequence, in both modes.
TEST_F(SharedLibraryTest, LoaderTextIsCutTo255Bytes) {
  // The path starts the loader's text: an ASCII folder, then "é"s, padded so
  // that byte 255 falls on the second byte of an "é".
  std::string folder = mDir + "/p/";
  if ((255 - folder.size()) % 2 == 0)
    folder.insert(folder.size() - 1, "x");
  if (folder.size() > 200)
    GTEST_SKIP() << "temporary folder path too long";
  std::string name;
  for (int i = 0; i < 120; ++i)
    name += u8"\u00e9";
  const std::string path = folder + name + ".so";
  const std::wstring widePath = widenAscii(folder) + std::wstring(120, L'\u00e9') + L".so";
  const std::string text = path + ": cannot open shared object file: No such file or directory";
  for (int mode : {0, 1})
    EXPECT_EQ("error while loading library '" + path + "': " + text.substr(0, 254), loadError(widePath, mode))
        << "mode " << mode;
}

// A shared library's bytes with typed access to its header, sections and
// dynamic symbols, for building damaged copies.
class ElfImage {
public:
  explicit ElfImage(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}

  std::vector<unsigned char>& bytes() { return mBytes; }
  Elf64_Ehdr header() const { return get<Elf64_Ehdr>(0); }
  void setHeader(const Elf64_Ehdr& header) { set(0, header); }
  Elf64_Shdr section(std::size_t i) const { return get<Elf64_Shdr>(header().e_shoff + i * sizeof(Elf64_Shdr)); }
  void setSection(std::size_t i, const Elf64_Shdr& section) { set(header().e_shoff + i * sizeof(Elf64_Shdr), section); }
  std::size_t dynsymIndex() const {
    for (std::size_t i = 0; i < header().e_shnum; ++i)
      if (section(i).sh_type == SHT_DYNSYM)
        return i;
    throw std::logic_error("no .dynsym");
  }
  /// The offset of the dynamic symbol named \p name.
  std::size_t symbolOffset(const std::string& name) const {
    Elf64_Shdr symbols = section(dynsymIndex());
    Elf64_Shdr strings = section(symbols.sh_link);
    for (std::size_t offset = symbols.sh_offset; offset < symbols.sh_offset + symbols.sh_size;
         offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol = get<Elf64_Sym>(offset);
      if (name == reinterpret_cast<const char*>(mBytes.data() + strings.sh_offset + symbol.st_name))
        return offset;
    }
    throw std::logic_error("no symbol " + name);
  }
  /// The largest name offset of a defined default-visible global function.
  std::size_t lastFunctionNameOffset() const {
    Elf64_Shdr symbols = section(dynsymIndex());
    std::size_t last = 0;
    for (std::size_t offset = symbols.sh_offset; offset < symbols.sh_offset + symbols.sh_size;
         offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol = get<Elf64_Sym>(offset);
      if (symbol.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(symbol.st_info) == STT_FUNC &&
          ELF64_ST_BIND(symbol.st_info) != STB_LOCAL && ELF64_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT)
        last = std::max<std::size_t>(last, symbol.st_name);
    }
    return last;
  }
  template <typename T> T get(std::size_t offset) const {
    T value;
    std::memcpy(&value, mBytes.data() + offset, sizeof(T));
    return value;
  }
  template <typename T> void set(std::size_t offset, const T& value) {
    std::memcpy(mBytes.data() + offset, &value, sizeof(T));
  }

private:
  std::vector<unsigned char> mBytes;
};

// Test that damaged, foreign and non-library files fail the probe with the
// loader's words.
TEST_F(SharedLibraryTest, ProbeRefusesMalformedFiles) {
  using Edit = std::function<void(ElfImage&)>;
  auto editHeader = [](auto change) {
    return Edit([change](ElfImage& image) {
      Elf64_Ehdr header = image.header();
      change(header);
      image.setHeader(header);
    });
  };
  auto editDynsym = [](auto change) {
    return Edit([change](ElfImage& image) {
      std::size_t index = image.dynsymIndex();
      Elf64_Shdr section = image.section(index);
      change(section);
      image.setSection(index, section);
    });
  };
  auto replaceWith = [](std::string text) {
    return Edit([text](ElfImage& image) { image.bytes().assign(text.begin(), text.end()); });
  };
  struct Case {
    const char* what;
    Edit edit;
    const char* text;
  };
  const std::string prose(200, 'a');
  const Case cases[] = {
      {"text", replaceWith("This is a text file, not a library.\n" + prose), "invalid ELF header"},
      {"short text", replaceWith("hi\n"), "file too short"},
      {"empty", replaceWith(""), "file too short"},
      {"32-bit", [](ElfImage& image) { image.bytes()[EI_CLASS] = ELFCLASS32; }, "wrong ELF class: ELFCLASS32"},
      {"big endian", [](ElfImage& image) { image.bytes()[EI_DATA] = ELFDATA2MSB; },
       "ELF file data encoding not little-endian"},
      {"ident version", [](ElfImage& image) { image.bytes()[EI_VERSION] = 0; },
       "ELF file version ident does not match current one"},
      {"OS ABI", [](ElfImage& image) { image.bytes()[EI_OSABI] = ELFOSABI_SOLARIS; }, "ELF file OS ABI invalid"},
      {"version", editHeader([](Elf64_Ehdr& h) { h.e_version = 2; }), "ELF file version does not match current one"},
      {"machine", editHeader([](Elf64_Ehdr& h) { h.e_machine = EM_ARM; }),
       "ELF file machine type does not match the host"},
      {"executable", editHeader([](Elf64_Ehdr& h) { h.e_type = ET_EXEC; }), "cannot dynamically load executable"},
      {"relocatable", editHeader([](Elf64_Ehdr& h) { h.e_type = ET_REL; }), "only ET_DYN and ET_EXEC can be loaded"},
      {"no sections", editHeader([](Elf64_Ehdr& h) { h.e_shoff = 0; }), "no section headers"},
      {"section entry size", editHeader([](Elf64_Ehdr& h) { h.e_shentsize = 40; }),
       "ELF file's shentsize not the expected size"},
      {"section count", editHeader([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; }), "file too short"},
      {"section offset", editHeader([](Elf64_Ehdr& h) { h.e_shoff = ~Elf64_Off(0) - 8; }), "file too short"},
      {"extended count",
       [](ElfImage& image) {
         Elf64_Shdr first = image.section(0);
         first.sh_size = 0x4000000000000000;
         image.setSection(0, first);
         Elf64_Ehdr header = image.header();
         header.e_shnum = 0;
         image.setHeader(header);
       },
       "file too short"},
      {"truncated", [](ElfImage& image) { image.bytes().resize(image.bytes().size() - 10); }, "file too short"},
      {"no dynsym", editDynsym([](Elf64_Shdr& s) { s.sh_type = SHT_PROGBITS; }), "no dynamic symbol table"},
      {"dynsym link", editDynsym([](Elf64_Shdr& s) { s.sh_link = 0xFFFF; }), "invalid dynamic symbol table"},
      {"dynsym link type", editDynsym([](Elf64_Shdr& s) { s.sh_link = 0; }), "invalid dynamic symbol table"},
      {"dynsym entry size", editDynsym([](Elf64_Shdr& s) { s.sh_entsize = 0; }), "invalid dynamic symbol table"},
      {"dynsym size", editDynsym([](Elf64_Shdr& s) { s.sh_size += 1; }), "invalid dynamic symbol table"},
      {"dynsym beyond the end", editDynsym([](Elf64_Shdr& s) { s.sh_size = sizeof(Elf64_Sym) << 58; }),
       "file too short"},
      {"dynsym offset", editDynsym([](Elf64_Shdr& s) { s.sh_offset = ~Elf64_Off(0) - 16; }), "file too short"},
      {"name offset",
       [](ElfImage& image) {
         std::size_t offset = image.symbolOffset("vrdTestAnswer");
         Elf64_Sym symbol = image.get<Elf64_Sym>(offset);
         symbol.st_name = 0x7FFFFFFF;
         image.set(offset, symbol);
       },
       "invalid dynamic symbol table"},
      {"unterminated name",
       [](ElfImage& image) {
         // Cut the names inside the exported function name that comes last.
         std::size_t strtab = image.section(image.dynsymIndex()).sh_link;
         Elf64_Shdr strings = image.section(strtab);
         strings.sh_size = image.lastFunctionNameOffset() + 3;
         image.setSection(strtab, strings);
       },
       "invalid dynamic symbol table"},
  };
  const std::string path = mDir + "/damaged.so";
  const std::vector<unsigned char> library = readFile(VRD_TEST_MARKER_LIBRARY);
  for (const Case& c : cases) {
    ElfImage image(library);
    c.edit(image);
    writeFile(path, image.bytes());
    EXPECT_EQ("error while loading library '" + path + "': " + path + ": " + c.text, loadError(path, 0)) << c.what;
  }
  EXPECT_EQ("error while loading library '" + mDir + "': " + mDir + ": cannot read file data: Is a directory",
            loadError(mDir, 0));
  EXPECT_EQ("", marker());
}

// Test that randomly damaged libraries either probe or fail with the loader's
// text, never crash or read outside what they hold (the sanitizer build checks).
TEST_F(SharedLibraryTest, ProbeSurvivesRandomDamage) {
  const std::vector<unsigned char> library = readFile(VRD_TEST_MARKER_LIBRARY);
  const ElfImage pristine(library);
  const Elf64_Shdr dynsym = pristine.section(pristine.dynsymIndex());
  const Elf64_Shdr dynstr = pristine.section(dynsym.sh_link);
  struct Range {
    std::size_t offset, size;
  };
  // Damage lands where the probe looks: header, section table, symbols, names.
  const Range ranges[] = {{0, sizeof(Elf64_Ehdr)},
                          {pristine.header().e_shoff, pristine.header().e_shnum * sizeof(Elf64_Shdr)},
                          {dynsym.sh_offset, dynsym.sh_size},
                          {dynstr.sh_offset, dynstr.sh_size}};
  const std::string path = mDir + "/random.so";
  const std::string prefix = "error while loading library '" + path + "': ";
  std::mt19937 random(20261216);
  int probed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<unsigned char> bytes = library;
    const Range& range = ranges[random() % std::size(ranges)];
    for (unsigned n = 1 + random() % 8; n > 0; --n)
      bytes[range.offset + random() % range.size] = static_cast<unsigned char>(random());
    if (random() % 5 == 0)
      bytes.resize(random() % bytes.size());
    writeFile(path, bytes);
    std::string result = loadError(path, 0);
    if (result == "<loaded>")
      ++probed;
    else
      ASSERT_EQ(prefix, result.substr(0, prefix.size())) << "round " << round;
  }
  EXPECT_GT(probed, 0);
  EXPECT_EQ("", marker());
}

} // namespace
