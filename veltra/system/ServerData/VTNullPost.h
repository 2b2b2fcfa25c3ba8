// A bodiless post: its meaning (a score, an achievement, a challenge result) is in its
// URL; its request body is its envelope.
#ifndef VELTRA_SYSTEM_SERVERDATA_VTNULLPOST_H
#define VELTRA_SYSTEM_SERVERDATA_VTNULLPOST_H

#include <system/ServerData/VTAbstractServerData.h>

class VTNullPost : public VTAbstractServerData {
 public:
  explicit VTNullPost(const platform::URL& url);
};

#endif
