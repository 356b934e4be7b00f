//===- util/system/ElfProbe.cpp - Exported functions read from an ELF file ===//
#include "util/system/ElfProbe.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

#if defined(__x86_64__)
// Lists the functions a shared library exports by parsing its ELF file with plain reads.
// probeElfFunctions opens a ProbeFile, validates the header, loads the section headers, finds the
// dynamic symbol table with its linked string table, and collects the names that pass
// isExportedFunction. Failed checks go through one ProbeFailure, which throws with the path in
// front. Offsets and sizes taken from the file must pass holds() before read() allocates memory
// for them.
static constexpr Elf64_Half HOST_MACHINE = EM_X86_64;
#elif defined(__aarch64__)
static constexpr Elf64_Half HOST_MACHINE = EM_AARCH64;
#else
#error "unknown host machine: add its ELF e_machine value"
#endif

namespace {

// The probe's failure: the path, then a text in the dynamic loader's words.
class ProbeFailure {
public:
  explicit ProbeFailure(const std::string& path) : mPath(path) {}
  // Checks in this file have no return after a failure, so this call must leave by exception.
  [[noreturn]] void operator()(const std::string& text) const { throw std::runtime_error(mPath + ": " + text); }
  [[noreturn]] void withErrno(const char* text, int error) const {
    char buffer[256];
    // GNU strerror_r: answers a static text or one written into the buffer.
    (*this)(std::string(text) + ": " + strerror_r(error, buffer, sizeof buffer));
  }

private:
  // A reference, not a copy: the path string must outlive this object, as the parameter of
  // probeElfFunctions does.
  const std::string& mPath;
};

// Read-only descriptor closed on every path out of the probe.
class ProbeFile {
public:
  // The destructor does not run when a constructor throws, so a failure after open() has to close
  // the descriptor by hand before it is reported.
  ProbeFile(const std::string& path, const ProbeFailure& fail) : mFail(fail) {
    // O_NONBLOCK: a FIFO in a plug-in folder must not block the probe.
    mFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (mFd < 0)
      mFail.withErrno("cannot open shared object file", errno);
    struct stat st;
    // errno is saved at once because the close() below may overwrite it; 0 stands for a successful
    // fstat.
    int statError = ::fstat(mFd, &st) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
      ::close(mFd);
      if (statError != 0)
        mFail.withErrno("cannot stat shared object", statError);
      // A directory can be opened read-only without an error, so it is turned away here, with the
      // text that reading it would give.
      if (S_ISDIR(st.st_mode))
        mFail.withErrno("cannot read file data", EISDIR);
      mFail("not a regular file");
    }
    mSize = static_cast<uint64_t>(st.st_size);
  }
  // A copy would close the same descriptor a second time.
  ProbeFile(const ProbeFile&) = delete;
  ProbeFile& operator=(const ProbeFile&) = delete;
  ~ProbeFile() { ::close(mFd); }

  uint64_t size() const { return mSize; }

  /// Whether the byte range [offset, offset + length) lies inside the file.
  bool holds(uint64_t offset, uint64_t length) const { return offset <= mSize && length <= mSize - offset; }

  /// Reads a range that holds() accepted; a file that shrank meanwhile fails.
  std::vector<unsigned char> read(uint64_t offset, uint64_t length) const {
    std::vector<unsigned char> bytes(length);
    uint64_t done = 0;
    while (done < length) {
      // pread may deliver fewer bytes than asked for, so each pass continues at offset + done
      // until the whole range is there.
      ssize_t n = ::pread(mFd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        mFail.withErrno("cannot read file data", errno);
      // Zero means end of file; without this exit the loop would never finish, because done would
      // stop growing.
      if (n == 0)
        mFail("file too short");
      done += static_cast<uint64_t>(n);
    }
    return bytes;
  }

private:
  const ProbeFailure& mFail;
  int mFd = -1;
  uint64_t mSize = 0;
};

} // namespace

// Copies entry `index` of a table of T out of raw bytes (no casts onto the buffer).
template <typename T> static T entryAt(const std::vector<unsigned char>& table, uint64_t index) {
  T entry;
  // The index is not checked here, so callers must keep it below the table's entry count. Copying
  // also means that the bytes need not be aligned for T.
  std::memcpy(&entry, table.data() + index * sizeof(T), sizeof(T));
  return entry;
}

// The same checks, in the same order and words, as the dynamic loader's.
static Elf64_Ehdr readElfHeader(const ProbeFile& file, const ProbeFailure& fail) {
  if (file.size() < sizeof(Elf64_Ehdr))
    fail("file too short");
  Elf64_Ehdr header = entryAt<Elf64_Ehdr>(file.read(0, sizeof(Elf64_Ehdr)), 0);
  // The ident bytes come first because they tell the class and byte order, without which the wider
  // header fields have no certain meaning.
  const unsigned char* ident = header.e_ident;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0)
    fail("invalid ELF header");
  if (ident[EI_CLASS] != ELFCLASS64)
    fail("wrong ELF class: ELFCLASS32");
  if (ident[EI_DATA] != ELFDATA2LSB)
    fail("ELF file data encoding not little-endian");
  if (ident[EI_VERSION] != EV_CURRENT)
    fail("ELF file version ident does not match current one");
  if (ident[EI_OSABI] != ELFOSABI_SYSV && ident[EI_OSABI] != ELFOSABI_GNU)
    fail("ELF file OS ABI invalid");
  if (header.e_version != EV_CURRENT)
    fail("ELF file version does not match current one");
  if (header.e_machine != HOST_MACHINE)
    fail("ELF file machine type does not match the host");
  if (header.e_type == ET_EXEC)
    fail("cannot dynamically load executable");
  // Position-independent executables also carry ET_DYN, so they pass this test.
  if (header.e_type != ET_DYN)
    fail("only ET_DYN and ET_EXEC can be loaded");
  return header;
}

// Answers the raw section header table and sets count to its number of entries, which is at least
// 1 on return.
static std::vector<unsigned char> readSectionHeaders(const ProbeFile& file, const Elf64_Ehdr& header,
                                                     const ProbeFailure& fail, uint64_t& count) {
  if (header.e_shoff == 0)
    fail("no section headers");
  if (header.e_shentsize != sizeof(Elf64_Shdr))
    fail("ELF file's shentsize not the expected size");
  count = header.e_shnum;
  if (count == 0) {
    // Extended numbering: the real count sits in the first header's sh_size.
    if (!file.holds(header.e_shoff, sizeof(Elf64_Shdr)))
      fail("file too short");
    count = entryAt<Elf64_Shdr>(file.read(header.e_shoff, sizeof(Elf64_Shdr)), 0).sh_size;
    if (count == 0)
      fail("no section headers");
  }
  // The division comes first so that the product cannot overflow: with 64-byte headers a count of
  // 2^58 would multiply to 2^64, wrap to 0 and be accepted by holds().
  if (count > file.size() / sizeof(Elf64_Shdr) || !file.holds(header.e_shoff, count * sizeof(Elf64_Shdr)))
    fail("file too short");
  return file.read(header.e_shoff, count * sizeof(Elf64_Shdr));
}

// SHN_UNDEF marks a symbol that the library needs from elsewhere rather than defines. Data
// objects, STT_GNU_IFUNC symbols and hidden or protected functions do not count either.
static bool isExportedFunction(const Elf64_Sym& symbol) {
  unsigned bind = ELF64_ST_BIND(symbol.st_info);
  return symbol.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK) &&
         ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && ELF64_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT;
}

ExportedFunctions probeElfFunctions(const std::string& path) {
  ProbeFailure fail(path);
  ProbeFile file(path, fail);
  Elf64_Ehdr header = readElfHeader(file, fail);

  uint64_t sectionCount = 0;
  std::vector<unsigned char> sections = readSectionHeaders(file, header, fail, sectionCount);
  // The search stops at the first section of type SHT_DYNSYM; reaching sectionCount means there is
  // none.
  uint64_t dynsymIndex = 0;
  while (dynsymIndex < sectionCount && entryAt<Elf64_Shdr>(sections, dynsymIndex).sh_type != SHT_DYNSYM)
    ++dynsymIndex;
  if (dynsymIndex == sectionCount)
    fail("no dynamic symbol table");
  Elf64_Shdr dynsym = entryAt<Elf64_Shdr>(sections, dynsymIndex);
  // The order of the tests matters: sh_link must be known to lie inside the section table before
  // entryAt uses it as an index.
  if (dynsym.sh_entsize != sizeof(Elf64_Sym) || dynsym.sh_size % sizeof(Elf64_Sym) != 0 ||
      dynsym.sh_link >= sectionCount || entryAt<Elf64_Shdr>(sections, dynsym.sh_link).sh_type != SHT_STRTAB)
    fail("invalid dynamic symbol table");
  Elf64_Shdr dynstr = entryAt<Elf64_Shdr>(sections, dynsym.sh_link);
  // Both ranges are checked before either table is read, so an oversized sh_size fails here
  // instead of asking for a huge buffer.
  if (!file.holds(dynsym.sh_offset, dynsym.sh_size) || !file.holds(dynstr.sh_offset, dynstr.sh_size))
    fail("file too short");

  std::vector<unsigned char> symbols = file.read(dynsym.sh_offset, dynsym.sh_size);
  std::vector<unsigned char> strings = file.read(dynstr.sh_offset, dynstr.sh_size);
  // A table that holds just the null entry gives an empty set: 24 bytes / 24 = 1 entry, so the
  // loop ends at i = 1.
  ExportedFunctions exported;
  // Entry 0 is the reserved null symbol.
  for (uint64_t i = 1; i < dynsym.sh_size / sizeof(Elf64_Sym); ++i) {
    Elf64_Sym symbol = entryAt<Elf64_Sym>(symbols, i);
    if (!isExportedFunction(symbol))
      continue;
    // This must precede the memchr below, whose length strings.size() - st_name would otherwise
    // wrap around.
    if (symbol.st_name >= strings.size())
      fail("invalid dynamic symbol table");
    const char* name = reinterpret_cast<const char*>(strings.data()) + symbol.st_name;
    // The name has to end inside the string table; a missing NUL would let it run past the buffer.
    const void* end = std::memchr(name, '\0', strings.size() - symbol.st_name);
    if (end == nullptr)
      fail("invalid dynamic symbol table");
    // The set keeps one copy of a name that occurs more than once, for example under two symbol
    // versions.
    exported.emplace(name, static_cast<const char*>(end) - name);
  }
  return exported;
}

} // namespace util
