// The device identifier is the platform's install identifier, kept in the documents
// folder (platform/folders.h).
#include <uniqueid.h>

#include <platform/folders.h>

#include <string>

lang::String getUniqueID() {
  const std::string id = platform::deviceIdentifier();
  return lang::String(id.c_str());
}
