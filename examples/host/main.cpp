//===- examples/host/main.cpp - vrd-example: a small host -----------------===//
//
// Generates a rule package over footprints with the shared core, the way a
// host program does: start the runtime with its plug-ins, open the package,
// pick its rule file and start rule, build initial shapes, generate into a
// folder, report what was written.
//
//===----------------------------------------------------------------------===//
#include "Footprints.h"
#include "ShiftedCallbacks.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/RuleFileInfo.h"
#include "vrd/Status.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns the command line into one or more generate calls and prints a listing of the output
// folder. main parses the arguments into an Options value, which run then only reads; problems
// found on the way are thrown as Failure and become a message and an exit code in main. run
// settles package, rule, footprints, texture and encoder options before it creates the output
// folder, so a mistake in those leaves no folder behind. Library objects are held by Owned locals,
// while the raw pointer arrays passed to the library borrow from them and from strings that must
// stay alive.
const char* const kProgram = "vrd-example";
const wchar_t* const kErrorLog = L"generate-errors.txt";
const wchar_t* const kDefaultTexture = L"assets/example.png";
const std::vector<std::wstring> kDefaultEncoders = {L"com.ostrell.vrd.codecs.OBJEncoder",
                                                    L"com.ostrell.vrd.core.SRLPrintEncoder",
                                                    L"com.ostrell.vrd.core.SRLReportEncoder",
                                                    L"com.ostrell.vrd.core.SRLErrorEncoder"};

// A failure that ends the program: "<what>: <reason>" and its exit code.
struct Failure {
  // 2 marks a command-line mistake and makes main print the usage text as well; 1 is used for the
  // other failures.
  int exitCode;
  std::string what;
  std::string reason;
};

// Encodes each wchar_t as one code point in UTF-8, choosing one to four bytes by its size. For
// example U+00E9 takes the two-byte branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29
// give 0xA9. Surrogate pairs are not combined, so this relies on wchar_t holding whole code
// points, as on Linux.
std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The reverse of narrow for UTF-8 text. The lead byte decides how many continuation bytes follow,
// and each of them adds six bits.
std::wstring wide(const std::string& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps only the payload bits of the lead byte: five for a two-byte sequence (0x3F >> 1 =
    // 0x1F), four for three bytes and three for four bytes.
    uint32_t u = extra == 0 ? c : c & (0x3F >> extra);
    ++i;
    // The second condition ends a sequence that is cut off at the end of the text, so no byte past
    // the end is read.
    for (; extra > 0 && i < text.size(); --extra, ++i)
      u = (u << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    out += static_cast<wchar_t>(u);
  }
  return out;
}

std::string statusText(vrd::Status status) {
  return vrd::getStatusDescription(status);
}

// Lets unique_ptr release library objects through their own destroy() instead of delete. The
// objects are often handled as pointers to const, so T may itself be const.
template <typename T> struct Destroyer {
  void operator()(T* object) const {
    if (object != nullptr)
      object->destroy();
  }
};
template <typename T> using Owned = std::unique_ptr<T, Destroyer<T>>;

// "--encoder-option ID:KEY=VALUE": one option of one encoder, typed by the
// encoder's default for KEY.
struct EncoderOption {
  std::wstring encoder;
  std::wstring key;
  std::string value;
  // The argument as typed, kept so that error messages can quote it exactly.
  std::string shown;
};

// Lots are built and generated this many at a time, so memory does not grow
// with the footprint file.
const size_t kDefaultBatchSize = 10000;
// A long, like the result of strtol it is compared with in parseArguments.
const long kMaxBatchSize = 10000000;

struct Options {
  // An empty path selects the package from the installed examples folder.
  fs::path package;
  std::wstring rule;
  std::wstring startRule;
  fs::path footprints;
  fs::path output = "vrd-example-output";
  std::vector<fs::path> plugins;
  // Any --encoder replaces the default list rather than adding to it, because the defaults are
  // used only while this is empty.
  std::vector<std::wstring> encoders;
  std::vector<EncoderOption> encoderOptions;
  // Starts with the default key, so an empty string can only come from --texture "" and means that
  // lots get neither uvs nor a texture.
  std::wstring texture = kDefaultTexture;
  int32_t threads = 0;
  size_t batchSize = kDefaultBatchSize;
  bool listEncoders = false;
  bool help = false;
};

void printUsage(std::ostream& out) {
  out << "usage: " << kProgram << " [options]\n"
      << "  --package FILE      rule package (.qbx or .zip); default: the shipped example.qbx\n"
      << "  --rule KEY          rule file key in the package; default: its only rule file\n"
      << "  --start-rule NAME   start rule; default: the rule file's start rule\n"
      << "  --footprints FILE   one WKT POLYGON per line (x, y in plan); default: the built-in footprint\n"
      << "  --output DIR        output folder; default: ./vrd-example-output\n"
      << "  --plugins DIR       plug-in folder (repeatable); default: the one installed beside the program\n"
      << "  --encoder ID        encoder to run (repeatable); default: the OBJ, print, report and error encoders\n"
      << "  --encoder-option ID:KEY=VALUE\n"
      << "                      an option of encoder ID (repeatable), e.g.\n"
      << "                      com.ostrell.vrd.codecs.OBJEncoder:memoryBudget=8\n"
      << "  --texture KEY       package texture laid over each footprint (\"\" for none); default: "
      << narrow(kDefaultTexture) << "\n"
      << "  --threads N         worker threads (0-1024); default 0\n"
      << "  --batch-size N      lots generated per call (1-" << kMaxBatchSize << "); default " << kDefaultBatchSize
      << ";\n"
      << "                      with more than one batch, batch K writes into the folder batch-K\n"
      << "  --list-encoders     list the encoder ids and stop\n"
      << "  --help              show this text\n"
      << "built-in footprint: " << example::defaultFootprintWKT() << "\n";
}

// Reads the arguments from left to right and throws at the first mistake, so an unknown option
// after --help is still an error. A repeated single-value option keeps its last value, while
// --plugins, --encoder and --encoder-option collect theirs.
Options parseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not treat the value as an
    // option. It must be called exactly once per option, which is why branches that need the text
    // twice store it first.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        throw Failure{2, arg, "needs a value"};
      return argv[++i];
    };
    if (arg == "--package") {
      options.package = value();
    } else if (arg == "--rule") {
      options.rule = wide(value());
    } else if (arg == "--start-rule") {
      options.startRule = wide(value());
    } else if (arg == "--footprints") {
      options.footprints = value();
    } else if (arg == "--output") {
      options.output = value();
    } else if (arg == "--plugins") {
      options.plugins.emplace_back(value());
    } else if (arg == "--encoder") {
      options.encoders.push_back(wide(value()));
    } else if (arg == "--encoder-option") {
      const std::string text = value();
      const size_t colon = text.find(':');
      // Splits at the first colon and at the first equals sign after it, so the value may itself
      // contain either character. "A:k=x=y" has colon 1 and equals 3, giving encoder "A", key "k"
      // and value "x=y".
      const size_t equals = colon == std::string::npos ? std::string::npos : text.find('=', colon + 1);
      // Rejects an empty ID, a missing separator and an empty key. An empty value is accepted
      // here; setTypedOption decides whether it suits the option's type.
      if (colon == 0 || equals == std::string::npos || equals == colon + 1)
        throw Failure{2, arg, "'" + text + "' is not ID:KEY=VALUE"};
      options.encoderOptions.push_back({wide(text.substr(0, colon)), wide(text.substr(colon + 1, equals - colon - 1)),
                                        text.substr(equals + 1), text});
    } else if (arg == "--batch-size") {
      const std::string text = value();
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      // *end catches trailing text such as "10x". The empty string needs its own test because
      // strtol stops at its terminator too. A number too large for long is clamped to LONG_MAX and
      // so fails the upper limit.
      if (text.empty() || *end != '\0' || n < 1 || n > kMaxBatchSize)
        throw Failure{2, arg, "'" + text + "' is not a number from 1 to " + std::to_string(kMaxBatchSize)};
      options.batchSize = static_cast<size_t>(n);
    } else if (arg == "--texture") {
      options.texture = wide(value());
    } else if (arg == "--threads") {
      const std::string text = value();
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || n < 0 || n > 1024)
        throw Failure{2, arg, "'" + text + "' is not a number from 0 to 1024"};
      options.threads = static_cast<int32_t>(n);
    } else if (arg == "--list-encoders") {
      options.listEncoders = true;
    } else if (arg == "--help") {
      options.help = true;
    } else {
      throw Failure{2, arg, "unknown option"};
    }
  }
  return options;
}

// The installed layout is bin/, lib/vrd-plugins/, share/vrd/examples/; the
// build tree keeps plug-ins in plugins/ beside bin/.
fs::path programFolder() {
  std::error_code error;
  // The link names the running executable, so the folder is found independently of the working
  // directory and of how the program was started.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error)
    throw Failure{1, "/proc/self/exe", error.message()};
  return self.parent_path();
}

// Prefers the installed layout over the build tree. If neither folder exists, the installed path
// is still returned.
fs::path defaultPlugins(const fs::path& bin) {
  for (const fs::path& candidate : {bin / ".." / "lib" / "vrd-plugins", bin / ".." / "plugins"})
    if (fs::is_directory(candidate))
      return fs::weakly_canonical(candidate);
  return fs::weakly_canonical(bin / ".." / "lib" / "vrd-plugins");
}

std::wstring fileURI(const fs::path& path) {
  static const char* const hex = "0123456789ABCDEF";
  std::string text = "file:";
  // The path is made absolute and freed of "." and ".." before encoding. The loop variable is
  // unsigned because isalnum is undefined for negative values, which the bytes of non-ASCII names
  // would have as signed char.
  for (unsigned char c : fs::absolute(path).lexically_normal().string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      text += static_cast<char>(c);
    } else {
      // Other bytes are written as two hex digits, high half first: a space, 0x20, becomes "%20".
      text += '%';
      text += hex[c >> 4];
      text += hex[c & 15];
    }
  }
  return wide(text);
}

// The footprints of --footprints (or the built-in one), read a batch at a
// time. The whole file is checked when the source is made, so a bad line
// stops the program before anything is generated.
class FootprintSource {
public:
  explicit FootprintSource(const Options& options) : mPath(options.footprints) {
    if (mPath.empty()) {
      mCount = 1;
      return;
    }
    // First pass: parses each footprint only to validate and count it, discarding the result. run
    // needs the count up front to work out the number of batches.
    open();
    example::Footprint ignored;
    while (next(ignored))
      ++mCount;
    if (mCount == 0)
      throw Failure{1, mPath.string(), "no footprints"};
    // The first pass ended at the end of the file, so the file is opened afresh; next() then
    // delivers the first footprint again.
    open();
  }

  size_t count() const { return mCount; }

  // The next footprint into \p footprint; false after the last.
  bool next(example::Footprint& footprint) {
    if (mPath.empty()) {
      if (mBuiltInRead)
        return false;
      footprint = example::parsePolygonWKT(example::defaultFootprintWKT());
      mBuiltInRead = true;
      return true;
    }
    std::string line;
    while (std::getline(mIn, line)) {
      // Counted before the blank-line test, so that the number in an error message matches the
      // line in the file.
      ++mLine;
      // The carriage return is included because getline leaves it at the end of lines in CRLF
      // files, where a blank line would otherwise reach the parser.
      if (line.find_first_not_of(" \t\r") == std::string::npos)
        continue;
      try {
        footprint = example::parsePolygonWKT(line);
      } catch (const std::invalid_argument& e) {
        throw Failure{1, mPath.string() + ":" + std::to_string(mLine), e.what()};
      }
      return true;
    }
    // getline fails both at the end of the file and on a read error; only the latter sets the bad
    // bit, so a broken read is not taken for the last footprint.
    if (mIn.bad())
      throw Failure{1, mPath.string(), "cannot read the footprint file"};
    return false;
  }

private:
  void open() {
    mIn = std::ifstream(mPath);
    if (!mIn)
      throw Failure{1, mPath.string(), "cannot read the footprint file"};
    // Belongs with the fresh stream: without the reset, line numbers in the second pass would
    // continue from the first.
    mLine = 0;
  }

  fs::path mPath;
  std::ifstream mIn;
  size_t mLine = 0;
  size_t mCount = 0;
  bool mBuiltInRead = false;
};

// A key from --rule is only checked for being in the package. Without one, the package must hold
// exactly one rule file; with several, the user has to choose.
std::wstring chooseRule(const Options& options, const vrd::ResolveMap& map) {
  if (!options.rule.empty()) {
    if (map.getString(options.rule.c_str()) == nullptr)
      throw Failure{1, "--rule", "the package has no key '" + narrow(options.rule) + "'"};
    return options.rule;
  }
  size_t count = 0;
  // The first call, without a buffer, asks for the number of keys; the second fills an array of
  // that size.
  map.findSRBKeys(nullptr, &count);
  std::vector<const wchar_t*> keys(count);
  map.findSRBKeys(keys.data(), &count);
  if (count == 0)
    throw Failure{1, "package", "holds no rule file"};
  if (count > 1) {
    // Compares the text of the keys; sorting the bare pointers would order them by address and
    // make the message vary.
    std::sort(keys.begin(), keys.end(), [](const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b) < 0; });
    std::string list;
    for (size_t i = 0; i < count && i < keys.size(); ++i)
      list += (i == 0 ? "" : ", ") + narrow(keys[i]);
    throw Failure{1, "package", "holds several rule files (" + list + "); choose one with --rule"};
  }
  return keys[0];
}

// The rule marked as start rule, named as the runtime expects it
// ("Default$Lot").
std::wstring findStartRule(const std::wstring& ruleURI) {
  vrd::Status status = vrd::STATUS_OK;
  // A null result is the sign of failure; status is used only for the message.
  const Owned<const vrd::RuleFileInfo> info(vrd::createRuleFileInfo(ruleURI.c_str(), nullptr, &status));
  if (info == nullptr)
    throw Failure{1, "rule file", statusText(status)};
  for (size_t i = 0; i < info->getNumRules(); ++i) {
    const vrd::RuleFileInfo::Entry* rule = info->getRule(i);
    // The first rule carrying the annotation wins. Its name is copied into the returned wstring
    // before info is destroyed at the end of the function.
    for (size_t a = 0; a < rule->getNumAnnotations(); ++a)
      if (std::wstring(rule->getAnnotation(a)->getName()) == L"$StartRule")
        return rule->getName();
  }
  throw Failure{1, "rule file", "has no start rule; name one with --start-rule"};
}

// Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty string,
// not an error.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorts the names so that the list in the error message does not depend on the order in which the
// map returns its keys.
std::string joinKeys(const vrd::AttributeMap& map) {
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i)
    names.push_back(narrow(keys[i]));
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Sets \p option on \p builder with the type the encoder's default for its
// key has.
void setTypedOption(vrd::AttributeMapBuilder& builder, const vrd::AttributeMap& defaults, const EncoderOption& option) {
  const std::string what = "--encoder-option " + option.shown;
  // The defaults serve as the list of known options, so a misspelt key stops here with the valid
  // names.
  if (!defaults.hasKey(option.key.c_str()))
    throw Failure{1, what, "unknown option; known: " + joinKeys(defaults)};
  const char* const text = option.value.c_str();
  char* end = nullptr;
  vrd::Status status = vrd::STATUS_OK;
  switch (defaults.getType(option.key.c_str())) {
  case vrd::Attributable::PT_BOOL:
    if (option.value != "true" && option.value != "false")
      throw Failure{1, what, "'" + option.value + "' is not true or false"};
    status = builder.setBool(option.key.c_str(), option.value == "true");
    break;
  case vrd::Attributable::PT_INT: {
    // strtol does not clear errno on success, so an old ERANGE would otherwise reject a good
    // number.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // The explicit bounds matter where long has 64 bits: 3000000000 parses without ERANGE but
    // exceeds INT32_MAX, 2147483647, and would not fit the cast.
    if (option.value.empty() || *end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
      throw Failure{1, what, "'" + option.value + "' is not a 32-bit integer"};
    status = builder.setInt(option.key.c_str(), static_cast<int32_t>(n));
    break;
  }
  case vrd::Attributable::PT_FLOAT: {
    const double x = std::strtod(text, &end);
    if (option.value.empty() || *end != '\0')
      throw Failure{1, what, "'" + option.value + "' is not a number"};
    status = builder.setFloat(option.key.c_str(), x);
    break;
  }
  case vrd::Attributable::PT_STRING: status = builder.setString(option.key.c_str(), wide(option.value).c_str()); break;
  default: throw Failure{1, what, "options that hold lists cannot be set here"};
  }
  if (status != vrd::STATUS_OK)
    throw Failure{1, what, statusText(status)};
}

int run(const Options& options) {
  const fs::path bin = programFolder();
  const std::vector<fs::path> plugins =
      options.plugins.empty() ? std::vector<fs::path>{defaultPlugins(bin)} : options.plugins;
  // Owns the text that pluginPaths points into. The pointers are collected in a second loop, once
  // the vector has stopped growing, because a reallocation could move the strings.
  std::vector<std::wstring> pluginFolders;
  for (const fs::path& folder : plugins)
    pluginFolders.push_back(wide(folder.string()));
  std::vector<const wchar_t*> pluginPaths;
  for (const std::wstring& folder : pluginFolders)
    pluginPaths.push_back(folder.c_str());
  vrd::Status status = vrd::STATUS_OK;
  // Declared before the other library objects in run and therefore destroyed after them, since
  // locals are destroyed in reverse order.
  const Owned<const vrd::Object> runtime(vrd::init(pluginPaths.data(), pluginPaths.size(), vrd::LOG_WARNING, &status));
  if (runtime == nullptr)
    throw Failure{1, "init", statusText(status)};

  // Needs the runtime but no package, so it is handled before the package is opened.
  if (options.listEncoders) {
    size_t size = 0;
    vrd::listEncoderIds(nullptr, &size);
    // The extra zero element guarantees a terminator after the list, whose ids are then split at
    // semicolons.
    std::vector<wchar_t> ids(size + 1, L'\0');
    vrd::listEncoderIds(ids.data(), &size, &status);
    std::wstringstream list(ids.data());
    for (std::wstring id; std::getline(list, id, L';');)
      std::cout << narrow(id) << "\n";
    return 0;
  }

  const fs::path package = options.package.empty()
                               ? fs::weakly_canonical(bin / ".." / "share" / "vrd" / "examples" / "example.qbx")
                               : options.package;
  if (!std::ifstream(package, std::ios::binary))
    throw Failure{1, package.string(), "cannot read the package"};
  const std::wstring packageURI = fileURI(package);
  const Owned<const vrd::ResolveMap> map(vrd::createResolveMap(packageURI.c_str(), nullptr, &status));
  if (map == nullptr)
    throw Failure{1, package.string(), statusText(status)};

  const std::wstring ruleKey = chooseRule(options, *map);
  // The key is known to exist: chooseRule either looked it up or took it from the package's own
  // list of rule files.
  const std::wstring ruleURI = map->getString(ruleKey.c_str());
  const std::wstring startRule = options.startRule.empty() ? findStartRule(ruleURI) : options.startRule;
  std::cout << "package:    " << package.string() << "\n"
            << "rule file:  " << narrow(ruleKey) << "\n"
            << "start rule: " << narrow(startRule) << "\n";
  FootprintSource footprints(options);
  if (!options.texture.empty() && map->getString(options.texture.c_str()) == nullptr)
    throw Failure{1, "--texture", "the package has no key '" + narrow(options.texture) + "'"};

  // Encoders and their options completed with the defaults.
  const std::vector<std::wstring> encoders = options.encoders.empty() ? kDefaultEncoders : options.encoders;
  // An option for an encoder outside the list would otherwise be dropped silently, because the
  // loop below visits only encoders that run.
  for (const EncoderOption& option : options.encoderOptions)
    if (std::find(encoders.begin(), encoders.end(), option.encoder) == encoders.end())
      throw Failure{1, "--encoder-option " + option.shown, "encoder '" + narrow(option.encoder) + "' is not run"};
  const Owned<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
  // An empty map with two uses: it asks encoders for their plain defaults and stands for "no
  // attributes" on each initial shape.
  const Owned<const vrd::AttributeMap> noOptions(empty->createAttributeMap());
  // Parallel to encoders: entry i holds the completed options of encoder i.
  std::vector<Owned<const vrd::AttributeMap>> validated;
  for (const std::wstring& id : encoders) {
    const Owned<const vrd::EncoderInfo> info(vrd::createEncoderInfo(id.c_str(), &status));
    if (info == nullptr) {
      size_t size = 0;
      vrd::listEncoderIds(nullptr, &size);
      std::vector<wchar_t> ids(size + 1, L'\0');
      vrd::listEncoderIds(ids.data(), &size);
      throw Failure{1, "--encoder " + narrow(id), "unknown encoder; known: " + narrow(ids.data())};
    }
    const vrd::AttributeMap* defaults = nullptr;
    status = info->createValidatedOptionsAndStates(noOptions.get(), &defaults);
    if (status != vrd::STATUS_OK)
      throw Failure{1, "--encoder " + narrow(id), statusText(status)};
    // Takes ownership as soon as the call has succeeded. The defaults also supply the option types
    // for setTypedOption.
    Owned<const vrd::AttributeMap> chosen(defaults);
    const Owned<vrd::AttributeMapBuilder> given(vrd::AttributeMapBuilder::create());
    bool anyGiven = false;
    for (const EncoderOption& option : options.encoderOptions) {
      if (option.encoder != id)
        continue;
      setTypedOption(*given, *chosen, option);
      anyGiven = true;
    }
    // A second round completes the given options with the encoder's remaining ones. Without any
    // given option, the defaults from the first round are used as they are.
    if (anyGiven) {
      const Owned<const vrd::AttributeMap> givenMap(given->createAttributeMap());
      const vrd::AttributeMap* completed = nullptr;
      status = info->createValidatedOptionsAndStates(givenMap.get(), &completed);
      if (status != vrd::STATUS_OK)
        throw Failure{1, "--encoder " + narrow(id), statusText(status)};
      chosen.reset(completed);
    }
    validated.push_back(std::move(chosen));
  }

  std::error_code error;
  fs::create_directories(options.output, error);
  if (error || !fs::is_directory(options.output))
    throw Failure{1, options.output.string(), error ? error.message() : "is not a folder"};
  // canonical requires an existing path, so it comes after the folder has been created.
  const fs::path output = fs::canonical(options.output);
  fs::path errorLog = output / narrow(kErrorLog);

  // One initial shape per footprint. The cache lets them share one decoded
  // texture, so the model carries one material instead of one per footprint.
  const Owned<vrd::CacheObject> cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  const Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create(&status));
  if (builder == nullptr)
    throw Failure{1, "initial shapes", statusText(status)};
  const wchar_t* const textureKeys[] = {options.texture.c_str()};

  const Owned<vrd::AttributeMapBuilder> generateOptions(vrd::AttributeMapBuilder::create());
  (void)generateOptions->setInt(L"numberWorkerThreads", options.threads);
  const Owned<const vrd::AttributeMap> generateMap(generateOptions->createAttributeMap());
  // ids and encoderOptions borrow from encoders and validated, which stay unchanged from here on,
  // and must match entry by entry.
  std::vector<const wchar_t*> ids;
  std::vector<const vrd::AttributeMap*> encoderOptions;
  for (size_t i = 0; i < encoders.size(); ++i) {
    ids.push_back(encoders[i].c_str());
    encoderOptions.push_back(validated[i].get());
  }

  // Each batch is one generate call into a folder of its own: the encoders
  // name their files the same in every call. Initial-shape indices and names
  // count across batches, so the batches hold what one call over every lot
  // would write.
  const size_t batches = (footprints.count() + options.batchSize - 1) / options.batchSize;
  const size_t digits = std::to_string(batches).size();
  // Counts lots over the whole run and is not reset between batches; names, indices and the
  // callback offset derive from it.
  size_t lot = 0;
  for (size_t batch = 1; batch <= batches && status == vrd::STATUS_OK; ++batch) {
    fs::path folder = output;
    if (batches > 1) {
      const std::string number = std::to_string(batch);
      // Pads to the width of the largest number, so that names sort in batch order: with 12
      // batches the second folder is "batch-02". A single batch writes straight into the output
      // folder.
      folder /= "batch-" + std::string(digits - number.size(), '0') + number;
      fs::create_directories(folder, error);
      if (error)
        throw Failure{1, folder.string(), error.message()};
    }
    // Owned by this iteration, so the shapes of one batch are released before the next is built.
    std::vector<Owned<const vrd::InitialShape>> shapes;
    example::Footprint f;
    // The size test must come first: next() consumes a footprint, so calling it on a full batch
    // would lose that lot.
    for (size_t n = 0; n < options.batchSize && footprints.next(f); ++n, ++lot) {
      // The sizes are element counts of the arrays, so the vertex size is the number of doubles,
      // three per vertex.
      status = builder->setGeometry(f.vertices.data(), f.vertices.size(), f.indices.data(), f.indices.size(),
                                    f.faceCounts.data(), f.faceCounts.size(), f.holes.data(), f.holes.size());
      // Names count from 1 while lot counts from 0: lot 0 is "footprint 1".
      const std::wstring name = L"footprint " + std::to_wstring(lot + 1);
      if (status == vrd::STATUS_OK && !options.texture.empty()) {
        // Every face, holes included, shows texture 0 through uv set 0.
        example::addPlanarUVs(f);
        status = builder->setUVs(f.uvs.data(), f.uvs.size(), f.uvIndices.data(), f.uvIndices.size(),
                                 f.faceCounts.data(), f.faceCounts.size(), 0);
        // One entry per face, each 0, the index of the only key in textureKeys.
        const std::vector<uint32_t> faceTextures(f.faceCounts.size(), 0);
        if (status == vrd::STATUS_OK)
          status = builder->resolveTextures(textureKeys, 1, faceTextures.data(), faceTextures.size(), map.get(),
                                            cache.get());
      }
      if (status == vrd::STATUS_OK)
        status = builder->setAttributes(ruleURI.c_str(), startRule.c_str(), static_cast<int32_t>(lot), name.c_str(),
                                        noOptions.get(), map.get());
      // Each step above runs only while status is still OK, so after a failure the shape stays
      // null and the message shows the first step that went wrong.
      const vrd::InitialShape* shape =
          status == vrd::STATUS_OK ? builder->createInitialShapeAndReset(&status) : nullptr;
      if (shape == nullptr)
        throw Failure{1, narrow(name), statusText(status)};
      shapes.emplace_back(shape);
    }

    const std::wstring base = wide(folder.string());
    const Owned<vrd::FileOutputCallbacks> callbacks(
        vrd::FileOutputCallbacks::create(base.c_str(), vrd::SimpleOutputCallbacks::SE_UTF8, kErrorLog, &status));
    if (callbacks == nullptr)
      throw Failure{1, folder.string(), statusText(status)};
    std::vector<const vrd::InitialShape*> shapePointers;
    for (const auto& shape : shapes)
      shapePointers.push_back(shape.get());
    // lot has already moved past this batch, so subtracting its size gives its first index. After
    // the second batch of 10, lot is 20 and the offset 10, so local index 3 is reported as 13.
    example::ShiftedCallbacks batchCallbacks(*callbacks, lot - shapes.size());
    status = vrd::generate(shapePointers.data(), shapePointers.size(), nullptr, ids.data(), ids.size(),
                           encoderOptions.data(), &batchCallbacks, cache.get(), nullptr, nullptr, generateMap.get());
    // The loop condition ends the run after this batch; the final message then points to the log
    // in its folder.
    if (status != vrd::STATUS_OK)
      errorLog = folder / narrow(kErrorLog);
  }
  std::cout << "status:     " << statusText(status) << "\n"
            << "output:     " << output.string() << "\n";

  // Files written, by name, and the rule outputs among them.
  std::vector<fs::path> files;
  // Recursive, so that files in the batch folders are listed too.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(output))
    if (entry.is_regular_file())
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files)
    std::cout << "  " << file.lexically_relative(output).string() << " (" << fs::file_size(file) << " bytes)\n";
  for (const fs::path& file : files) {
    // The error log is never printed, only listed, and empty files would give a heading with
    // nothing below it.
    if (file.filename() == narrow(kErrorLog) || fs::file_size(file) == 0)
      continue;
    if (file.extension() == ".txt") {
      std::cout << "--- " << file.lexically_relative(output).string() << "\n" << readText(file);
    }
  }
  // Thrown only after the listing, so that a failed run still shows what is in the output folder.
  if (status != vrd::STATUS_OK)
    throw Failure{1, "generate", statusText(status) + " (see " + errorLog.string() + ")"};
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parseArguments(argc, argv);
    if (options.help) {
      printUsage(std::cout);
      return 0;
    }
    // Failure does not derive from std::exception, so it needs the handler of its own below. The
    // second handler covers library exceptions, such as those of the filesystem calls made without
    // an error_code.
    return run(options);
  } catch (const Failure& failure) {
    std::cerr << kProgram << ": " << failure.what << ": " << failure.reason << "\n";
    if (failure.exitCode == 2)
      printUsage(std::cerr);
    return failure.exitCode;
  } catch (const std::exception& e) {
    std::cerr << kProgram << ": error: " << e.what() << "\n";
    return 1;
  }
}
