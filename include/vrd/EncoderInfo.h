//===- vrd/EncoderInfo.h - Description of an encoder ----------------------===//
#ifndef VRD_ENCODERINFO_H
#define VRD_ENCODERINFO_H

#include "vrd/Annotation.h"
#include "vrd/Attributable.h"
#include "vrd/AttributeMap.h"
#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// The description of an installed encoder: its id, name, options with their
/// states, per-initial-shape attributes and the annotations that tell a host
/// how to present each option. Made by the runtime as a copy owned by the
/// caller; released with destroy(). Read-only, so several threads may read
/// one description at once. Every status pointer may be null; texts and
/// arrays answered point into the description and stay valid while it lives.
class VRD_API EncoderInfo : public Object {
public:
  /// The id; status 30 when it is empty (the empty text is still answered).
  virtual const wchar_t* getID(Status* stat = nullptr) const = 0;
  /// The display name; status 30 when it is empty.
  virtual const wchar_t* getName(Status* stat = nullptr) const = 0;
  /// The description text; status 30 when it is empty.
  virtual const wchar_t* getDescription(Status* stat = nullptr) const = 0;
  /// The type of an option or, for keys that begin with "/enc/", of an
  /// initial-shape attribute; PT_UNDEFINED with status 23 for an unknown key.
  virtual Attributable::PrimitiveType getOptionType(const wchar_t* key, Status* stat = nullptr) const = 0;
  /// The content type that the encoder consumes.
  virtual ContentType getType(Status* stat = nullptr) const = 0;
  /// The file extensions, each followed by ";" (".obj;.mtl;").
  virtual const wchar_t* getExtensions(Status* stat = nullptr) const = 0;
  /// The merit of the description (1000.0 unless its builder set another).
  virtual double getMerit(Status* stat = nullptr) const = 0;
  /// The icons (base64 image text) as an array of \p *count C strings. Without
  /// an icon: null, count 0, status 0. With an icon and a null \p count: null
  /// and status 30.
  virtual const char* const* getIcons(size_t* count, Status* stat = nullptr) const = 0;
  /// Turns a host's option map (\p options, may be null, then the defaults
  /// are used) into a complete option map for this encoder in
  /// \p *validatedOptions (must not be null; status 30 otherwise), lets the
  /// encoder's validator correct it, and, when \p optionStates is not null,
  /// answers one string per option key in it: "ENABLED", "DISABLED" or
  /// "HIDDEN". Keys the encoder does not know are dropped; missing keys get
  /// their defaults. The caller owns the maps answered. Answers 34 for a
  /// description without default options, or the status of a failure (which
  /// is logged). The description itself is not changed.
  virtual Status createValidatedOptionsAndStates(const AttributeMap* options, const AttributeMap** validatedOptions,
                                                 const AttributeMap** optionStates = nullptr) const = 0;
  /// The default option keys as \p *count wide C strings.
  virtual const wchar_t* const* getDefaultOptionKeys(size_t* count, Status* stat = nullptr) const = 0;
  /// The per-initial-shape attribute keys (each beginning with "/enc/").
  virtual const wchar_t* const* getInitialShapeAttributeKeys(size_t* count, Status* stat = nullptr) const = 0;
  /// The number of annotations of an option or attribute key; 0 with status
  /// 23 for a key without annotations.
  virtual size_t getNumAnnotations(const wchar_t* key, Status* stat = nullptr) const = 0;
  /// Annotation \p index of \p key, owned by the description. Null with
  /// status 23 for a key without annotations, null with status 30 for an
  /// index not below the count.
  virtual const Annotation* getAnnotation(const wchar_t* key, size_t index, Status* stat = nullptr) const = 0;

protected:
  EncoderInfo() = default;
  EncoderInfo(const EncoderInfo&) : Object() {}
  EncoderInfo& operator=(const EncoderInfo&) { return *this; }
  ~EncoderInfo() override;
};

/// The ids of all registered encoders in id order, each followed by ";"
/// ("A;B;"), delivered into \p result under the string-buffer rule: on entry
/// \p *resultSize is the capacity in wchar_t, on return the size the text
/// needs (status 26 when it did not fit). 34 before init, the size untouched.
/// Answers \p result.
VRD_API wchar_t* listEncoderIds(wchar_t* result, size_t* resultSize, Status* stat = nullptr);

/// A new description of the encoder \p id, owned by the caller, who releases
/// it with destroy(). Null on every failure, with the status in \p stat (may
/// be null): 20 for an id that no encoder has, 34 before init.
VRD_API const EncoderInfo* createEncoderInfo(const wchar_t* id, Status* stat = nullptr);

} // namespace vrd

#endif // VRD_ENCODERINFO_H
