//===- codecs/collada/ColladaNames.cpp - COLLADA names, ids and first run -===//
#include "codecs/collada/ColladaNames.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace collada {

ColladaNamePreparator::NamespaceInfo::~NamespaceInfo() = default;

ColladaNamePreparator::~ColladaNamePreparator() = default;

vrdx::NamePreparator::NamespaceInfoPtr ColladaNamePreparator::newColladaNamespace() {
  return std::make_shared<NamespaceInfo>();
}

namespace {

bool isColladaNameCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

} // namespace

void ColladaNamePreparator::uniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const {
  auto* names =
      nameSpace != nullptr && nameSpace->getKind() == 1 ? dynamic_cast<NamespaceInfo*>(nameSpace.get()) : nullptr;
  if (names == nullptr) {
    vrdx::DefaultNamePreparator::uniquify(name, entityKind, nameSpace);
    return;
  }
  for (wchar_t& c : name)
    if (!isColladaNameCharacter(c))
      c = L'_';
  std::wstring result = name.empty() ? std::wstring(L"unnamed") : name;
  if (!name.empty()) {
    // Box12 counts on from Box; a name of digits only stays as it is.
    size_t digits = 0;
    while (digits < result.size() && result[result.size() - 1 - digits] >= L'0' &&
           result[result.size() - 1 - digits] <= L'9')
      ++digits;
    if (digits > 0 && digits < result.size())
      result.resize(result.size() - digits);
  }
  auto& map = names->mNames;
  const auto found = map.find(result);
  if (found != map.end()) {
    int32_t counter = found->second;
    std::wstring formed;
    do {
      formed = result + std::to_wstring(counter);
      ++counter;
    } while (map.count(formed) != 0);
    // The look-up above may not survive the insertion below.
    map[result] = counter;
    result = formed;
  }
  map.emplace(result, 1);
  name = result;
}

std::string IDSource::nextId() {
  std::string id = mPrefix + std::to_string(mCounter);
  ++mCounter;
  return id;
}

void sanitizeText(std::string& text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '&')
      c = '_';
  }
}

namespace {

constexpr uint32_t IN_PROGRESS = 1;
constexpr uint32_t FINISHED = 3;

std::atomic<uint32_t>& guardState() {
  static std::atomic<uint32_t> state{0};
  return state;
}

std::atomic<std::thread::id>& firstRunThread() {
  static std::atomic<std::thread::id> thread{std::thread::id()};
  return thread;
}

} // namespace

FirstRunGuard::FirstRunGuard() {
  std::atomic<uint32_t>& state = guardState();
  mSeen = state.fetch_or(IN_PROGRESS);
  if (mSeen == 0) {
    firstRunThread().store(std::this_thread::get_id());
    return;
  }
  if (mSeen == FINISHED || firstRunThread().load() == std::this_thread::get_id())
    return;
  while (state.load() != FINISHED) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    std::this_thread::sleep_until(until);
  }
}

FirstRunGuard::~FirstRunGuard() {
  if (mSeen != FINISHED)
    guardState().store(FINISHED);
}

void FirstRunGuard::resetForTest() {
  firstRunThread().store(std::thread::id());
  guardState().store(0);
}

} // namespace collada
