//===- vrd/DecoderInfo.h - Description of a decoder -----------------------===//
#ifndef VRD_DECODERINFO_H
#define VRD_DECODERINFO_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// The description of an installed decoder: its id, name and file extensions.
/// Made by the runtime as a copy owned by the caller; released with
/// destroy(). Immutable. Every status pointer may be null; texts and arrays
/// answered point into the description and stay valid while it lives. The
/// getters never fail.
class VRD_API DecoderInfo : public Object {
public:
  /// The id; status 30 when it is empty (the empty text is still answered).
  virtual const wchar_t* getID(Status* stat = nullptr) const = 0;
  /// The display name; status 30 when it is empty.
  virtual const wchar_t* getName(Status* stat = nullptr) const = 0;
  /// The description text; status 30 when it is empty.
  virtual const wchar_t* getDescription(Status* stat = nullptr) const = 0;
  /// The merit of the description (1000.0 for every decoder).
  virtual double getMerit(Status* stat = nullptr) const = 0;
  /// The content type that the decoder produces.
  virtual ContentType getType(Status* stat = nullptr) const = 0;
  /// The icons (base64 image text) as an array of \p *count C strings. Without
  /// an icon: null, count 0, status 0. With an icon and a null \p count: null
  /// and status 30.
  virtual const char* const* getIcons(size_t* count, Status* stat = nullptr) const = 0;
  /// The file extensions, each followed by ";" (".srb;.class;"); status 30
  /// when there are none.
  virtual const wchar_t* getExtensions(Status* stat = nullptr) const = 0;
  /// Whether files of this decoder can embed further resources (textures
  /// inside a model file).
  virtual bool canHandleEmbeddedResources(Status* stat = nullptr) const = 0;

protected:
  DecoderInfo() = default;
  DecoderInfo(const DecoderInfo&) : Object() {}
  DecoderInfo& operator=(const DecoderInfo&) { return *this; }
  ~DecoderInfo() override;
};

/// The ids of all registered decoders, as listEncoderIds gives those of the
/// encoders.
VRD_API wchar_t* listDecoderIds(wchar_t* result, size_t* resultSize, Status* stat = nullptr);

/// A new description of the decoder \p id, owned by the caller, who releases
/// it with destroy(). Null on every failure, with the status in \p stat (may
/// be null): 19 for an id that no decoder has, 34 before init.
VRD_API const DecoderInfo* createDecoderInfo(const wchar_t* id, Status* stat = nullptr);

} // namespace vrd

#endif // VRD_DECODERINFO_H
