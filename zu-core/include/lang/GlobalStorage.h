#ifndef LANG_GLOBALSTORAGE_H
#define LANG_GLOBALSTORAGE_H

namespace hgr {
class Globals;
}
namespace framework {
class App;
}

namespace lang {

class lang_Globals;

/// The process-wide record of module slots. Each slot belongs to one module, which
/// alone fills and clears it; everyone else only reads it. Not locked: the slots are
/// filled on the main thread before any other thread runs.
class GlobalStorage {
 public:
  hgr::Globals* m_hgr;      // scene graph's globals (installed resource manager)
  lang_Globals* m_lang;     // core library's globals, created on first use
  framework::App* m_app;    // the application singleton

  static GlobalStorage sm_instance;
};

}  // namespace lang

#endif
