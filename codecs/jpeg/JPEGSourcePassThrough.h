//===- codecs/jpeg/JPEGSourcePassThrough.h - JPEG sources written as they are ===//
//
// A texture decoded from a JPEG file still knows where it came from. When
// the options ask for no change of size, the JPEG encoder writes the
// source's own bytes (copied, flipped losslessly, or given a JFIF header)
// instead of compressing the decoded pixels a second time.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_JPEG_JPEGSOURCEPASSTHROUGH_H
#define VRD_CODECS_JPEG_JPEGSOURCEPASSTHROUGH_H

namespace vrd {
class AttributeMap;
class Callbacks;
} // namespace vrd
namespace vrdx {
class Texture;
}

namespace jpeg {

/// Writes the texture's output from its source JPEG when that loses
/// nothing, and answers whether it did. Every failure to read or transform
/// the source answers false, so that the caller compresses the pixels.
/// Throws vrdx::StatusException 27 for callbacks that are not
/// vrd::SimpleOutputCallbacks, the open errors of the output and, for a
/// refused write, the callbacks' status (after an error line).
bool tryWriteJPEGSource(const vrdx::Texture& texture, const vrd::AttributeMap& options, vrd::Callbacks* callbacks);

/// Whether the options keep the texture's size: no base64, no fixed size,
/// scaling factor 1 and no maximum size.
bool needsNoResampling(const vrd::AttributeMap& options);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPEGSOURCEPASSTHROUGH_H
