#include <hgr/Globals.h>

#include <lang/GlobalStorage.h>

namespace hgr {

// The record is taken out of the slot before it is deleted: the manager's destructor
// releases particle systems and textures, and nothing it runs may find a record that
// is half gone.

void Globals::init() {
  cleanup();
  lang::GlobalStorage::sm_instance.m_hgr = new Globals;
}

void Globals::cleanup() {
  Globals* globals = lang::GlobalStorage::sm_instance.m_hgr;
  lang::GlobalStorage::sm_instance.m_hgr = nullptr;
  delete globals;
}

}  // namespace hgr
