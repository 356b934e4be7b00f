//===- codecs/unreal/ds/MeshFile.cpp - The mesh file of one mesh element --===//
#include "codecs/unreal/ds/MeshFile.h"

#include "codecs/unreal/ds/Mesh.h"

#include "util/StringConversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace unreal::ds {

namespace {

// Arrays go to the file as their bytes: the file is little-endian, as this
// machine is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "mesh files are written little-endian");

constexpr char MAGIC[8] = {'V', 'R', 'D', 'S', 'M', 'E', 'S', 'H'};
constexpr uint32_t VERSION = 1;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class Output {
public:
  explicit Output(std::FILE* file) : mFile(file) {}
  void bytes(const void* data, std::size_t size) {
    if (mOk && size != 0 && std::fwrite(data, 1, size, mFile) != size) {
      mOk = false;
      mErrno = errno;
    }
  }
  void u8(uint8_t value) { bytes(&value, 1); }
  void u32(uint32_t value) { bytes(&value, 4); }
  template <typename T> void array(const std::vector<T>& values) { bytes(values.data(), values.size() * sizeof(T)); }
  void text(const std::string& utf8) {
    u32(static_cast<uint32_t>(utf8.size()));
    bytes(utf8.data(), utf8.size());
  }
  bool ok() const { return mOk; }
  int error() const { return mErrno; }

private:
  std::FILE* mFile;
  bool mOk = true;
  int mErrno = 0;
};

void writeLevel(Output& out, const FDatasmithMesh& mesh) {
  out.u32(static_cast<uint32_t>(mesh.GetVerticesCount()));
  out.array(mesh.vertices());
  out.u32(static_cast<uint32_t>(mesh.GetFacesCount()));
  out.array(mesh.faces());
  out.u8(mesh.HasNormals() ? 1 : 0);
  if (mesh.HasNormals())
    out.array(mesh.normals());
  out.u8(mesh.HasVertexColors() ? 1 : 0);
  if (mesh.HasVertexColors()) {
    std::vector<uint8_t> bytes;
    bytes.reserve(4 * mesh.colors().size());
    for (const FColor& c : mesh.colors())
      bytes.insert(bytes.end(), {c.B, c.G, c.R, c.A});
    out.array(bytes);
  }
  out.u32(static_cast<uint32_t>(mesh.GetUVChannelsCount()));
  for (int32_t channel = 0; channel < mesh.GetUVChannelsCount(); ++channel) {
    out.u32(static_cast<uint32_t>(mesh.GetUVCount(channel)));
    out.array(mesh.uvs(channel));
    out.array(mesh.faceUVs(channel));
  }
}

} // namespace

std::string writeMeshFile(const std::filesystem::path& path, const std::wstring& name, const FDatasmithMesh& mesh,
                          const FDatasmithMesh* collisionMesh, uint32_t lightmapMode) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file)
    return "cannot open " + path.string() + ": " + std::strerror(errno);
  std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
  Output out(file.get());
  out.bytes(MAGIC, sizeof MAGIC);
  out.u32(VERSION);
  out.text(util::toUTF8FromUTF16(name));
  out.u32(lightmapMode);
  out.u32(static_cast<uint32_t>(1 + mesh.GetLODsCount()));
  writeLevel(out, mesh);
  for (int32_t i = 0; i < mesh.GetLODsCount(); ++i)
    writeLevel(out, mesh.GetLOD(i));
  const uint8_t collision = collisionMesh == nullptr ? 0 : collisionMesh == &mesh ? 1 : 2;
  out.u8(collision);
  if (collision == 2)
    writeLevel(out, *collisionMesh);
  int closeErrno = 0;
  const bool closed = std::fclose(file.release()) == 0;
  if (!closed)
    closeErrno = errno;
  if (out.ok() && closed)
    return {};
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return "cannot write " + path.string() + ": " + std::strerror(out.ok() ? closeErrno : out.error());
}

} // namespace unreal::ds
