/*
 * Default context objects lock as no-ops and report read-write; Lock locks on construction,
 * unlocks on destruction, and ignores null objects.
 */
#include <gr/ContextObject.h>

namespace gr {

ContextObject::ContextObject(ClassId classId) : m_classId(classId) {}

ContextObject::~ContextObject() {}

void ContextObject::lock(LockType) {}

void ContextObject::unlock() {}

ContextObject::LockType ContextObject::locked() const { return LOCK_READWRITE; }

ContextObject::Lock::Lock(ContextObject* object, LockType type) : m_obj(object) {
  if (m_obj) m_obj->lock(type);
}

ContextObject::Lock::~Lock() {
  if (m_obj) m_obj->unlock();
}

}  // namespace gr
