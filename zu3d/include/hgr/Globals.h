#ifndef HGR_GLOBALS_H
#define HGR_GLOBALS_H

#include <hgr/ResourceManager.h>
#include <lang/Ptr.h>

namespace hgr {

/// The scene graph's process-wide record, kept in lang::GlobalStorage::sm_instance
/// (m_hgr), which owns it. Main thread only.
class Globals {
 public:
  lang::Ptr<ResourceManager> m_resourceManager;  // the installed manager, or null

  /// Replaces the record with a new one without a manager: an existing record drops
  /// its manager (uninstalling it) and is deleted first.
  static void init();
  /// Drops the record's manager and deletes the record; the slot is null afterwards,
  /// also when it held nothing. The GL context must still be current while the
  /// manager releases its resources.
  static void cleanup();
};

}  // namespace hgr

#endif
