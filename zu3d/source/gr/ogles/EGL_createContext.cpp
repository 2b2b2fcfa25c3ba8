#include <gr/ogles/EGL_createContext.h>

#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Shader_Default.h>
#include <lang/Ptr.h>

#include <platform/gl.h>

namespace gr {

namespace {

struct Template {
  const char* name;
  int flags;
  int blendSrc;  // GL_ONE and GL_ZERO: no blending
  int blendDst;
};

// The first match of a name wins, so the order matters only to createShader's search.
const Template TEMPLATES[] = {
    {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
    {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
    {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
    {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
    // Lit and coloured, not textured: "diff-plain" with blending and without depth.
    {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite", 0x1C000, GL_ONE, GL_ZERO},
    // Premultiplied alpha; the other alpha templates blend straight alpha.
    {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
    {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
};

}  // namespace

void createShaders(EGL_Context* context) {
  for (const Template& t : TEMPLATES) {
    lang::Ptr<EGL_Shader_Default> shader(new EGL_Shader_Default(context, t.name, t.flags));
    shader->setBlend(t.blendSrc, t.blendDst);
    context->addShaderTemplate(shader);
  }
}

Context* EGL_createContext(int width, int height, Context::OrientationType orientation, void (*updateScrFunc)()) {
  EGL_Context* context = new EGL_Context(width, height, orientation, updateScrFunc);
  // Handed over with count 0 like every factory's result, so nothing holds it yet.
  try {
    createShaders(context);
  } catch (...) {
    delete context;
    throw;
  }
  return context;
}

}  // namespace gr
