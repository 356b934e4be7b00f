//===- fuzz/PackageExercise.h - One package through the adaptors plug-in --===//
#ifndef VRD_FUZZ_PACKAGEEXERCISE_H
#define VRD_FUZZ_PACKAGEEXERCISE_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vrdfuzz {

enum class PackageKind { SevenZip, Zip };

/// Runs the package file at \p path through its resolve-map provider, the
/// listing and an item read of every listed item and of every map entry
/// that names an item of this package. Catches only what those functions
/// document; logging is silenced once per process.
void exercisePackage(PackageKind kind, const std::filesystem::path& path);

/// A 7z (stored) or ZIP archive holding \p items (name, bytes) in order,
/// written with libarchive.
std::string packArchive(PackageKind kind, const std::vector<std::pair<std::string, std::string_view>>& items);

} // namespace vrdfuzz

#endif // VRD_FUZZ_PACKAGEEXERCISE_H
