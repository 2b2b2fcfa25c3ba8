#include <lang/GlobalStorage.h>

namespace lang {

// Constant-initialised before any code of the process runs.
GlobalStorage GlobalStorage::sm_instance = {nullptr, nullptr, nullptr};

}  // namespace lang
