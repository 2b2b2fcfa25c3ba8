#ifndef GR_GRAPHICSEXCEPTION_H
#define GR_GRAPHICSEXCEPTION_H

#include <lang/Exception.h>

namespace gr {

/// A failure of the rendering layer: a resource the context cannot create, a request
/// it refuses. Thrown through lang::throwError with a lang::Format message.
class GraphicsException : public lang::Exception {
 public:
  GraphicsException(const lang::Format& msg) : lang::Exception(msg) {}
};

}  // namespace gr

#endif
