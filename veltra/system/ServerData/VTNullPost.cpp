// Bodiless posts.

#include <system/ServerData/VTNullPost.h>

VTNullPost::VTNullPost(const platform::URL& url) {
  // Only the type and URL are set; the payload stays null.
  set_dataType(VTDataTypeNullPost);
  set_url(url);
}
