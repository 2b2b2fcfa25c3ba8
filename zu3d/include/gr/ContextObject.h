#ifndef GR_CONTEXTOBJECT_H
#define GR_CONTEXTOBJECT_H

#include <lang/Object.h>
#include <lang/Ptr.h>

namespace gr {

/// The reference-counted base of every resource a gr::Context creates (primitives,
/// shaders, textures, palettes, images). Hold resources with lang::Ptr; a raw pointer
/// only borrows. Main thread only.
class ContextObject : public lang::Object {
 public:
  /// The kind of resource, fixed at construction.
  enum ClassId {
    CLASSID_PRIMITIVE = 0,
    CLASSID_SHADER = 1,
    CLASSID_TEXTURE = 2,
    CLASSID_CUBETEXTURE = 3,
    CLASSID_PALETTE = 4,
    CLASSID_IMAGE = 5
  };

  /// Access bits of a lock.
  enum LockType {
    LOCK_NONE = 0,
    LOCK_READ = 1,
    LOCK_WRITE = 2,       ///< the locked data is going to be written
    LOCK_READWRITE = 3,
    LOCK_VERTICES = 4     ///< with LOCK_WRITE: only vertex data changes, not indices
  };

  /// Locks an object for the life of the guard: the constructor takes a counted
  /// reference and calls lock, the destructor calls unlock and drops the reference
  /// (which may delete the object). A null object is skipped at both ends.
  class Lock {
   public:
    Lock(ContextObject* object, LockType type);
    ~Lock();

   private:
    lang::Ptr<ContextObject> m_obj;  // the locked object

    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
  };

  explicit ContextObject(ClassId classId);
  ~ContextObject() override;

  ClassId classId() const { return m_classId; }

  /// Prepares the resource's data for access; nothing in the base.
  virtual void lock(LockType type);
  /// Ends an access; nothing in the base.
  virtual void unlock();
  /// The access of the current lock; the base reports LOCK_READWRITE.
  virtual LockType locked() const;

 private:
  ClassId m_classId;  // what kind of resource this is
};

}  // namespace gr

#endif
