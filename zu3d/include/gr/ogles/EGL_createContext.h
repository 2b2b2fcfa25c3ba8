#ifndef GR_OGLES_EGL_CREATECONTEXT_H
#define GR_OGLES_EGL_CREATECONTEXT_H

#include <gr/Context.h>

namespace gr {

class EGL_Context;

/// Creates the OpenGL ES rendering context over the GL ES context current on this
/// thread, with the display's size in portrait pixels, the orientation and the
/// shell's present callback, and registers the shader templates. The count of the
/// result is 0: the caller takes the first reference. Throws gr::GraphicsException
/// when updateScrFunc is null.
Context* EGL_createContext(int width, int height, Context::OrientationType orientation, void (*updateScrFunc)());

/// Registers the twelve fixed-function shader templates with the context, in the
/// order createShader searches them.
void createShaders(EGL_Context* context);

}  // namespace gr

#endif
