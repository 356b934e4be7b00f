//===- codecs/lerc/Lerc1Messages.h - Lines the LERC1 writer prints --------===//
#ifndef VRD_CODECS_LERC_LERC1MESSAGES_H
#define VRD_CODECS_LERC_LERC1MESSAGES_H

#include <functional>
#include <string_view>

namespace LercNS {

/// Receives one line of the LERC1 writer, without its line end.
using Lerc1LineWriter = std::function<void(std::string_view line)>;

/// Writes \p line and a line end to the standard output stream in a single
/// write, so lines from several threads never interleave; goes to the writer
/// set with setLerc1LineWriter instead when one is set. Never throws.
void writeLerc1Line(std::string_view line) noexcept;

/// Redirects writeLerc1Line to \p writer (an empty function restores the
/// standard output stream) and answers the previous writer.
Lerc1LineWriter setLerc1LineWriter(Lerc1LineWriter writer);

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERC1MESSAGES_H
