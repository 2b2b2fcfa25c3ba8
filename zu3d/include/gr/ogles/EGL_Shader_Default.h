#ifndef GR_OGLES_EGL_SHADER_DEFAULT_H
#define GR_OGLES_EGL_SHADER_DEFAULT_H

#include <gr/BaseTexture.h>
#include <gr/ogles/EGL_Shader.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr {

class EGL_Context;

/// The fixed-function shader: flag bits choosing vertex colour, lighting, texturing,
/// depth and culling, a pair of blend factors, two texture slots, one light, material
/// colours, a line width and a vertex scale-and-bias. begin makes every GL change
/// through the state cache (EGL_State), so repeated begins of similar shaders cost
/// few GL calls.
///
/// The flags, blend factors, sort and priority live in a part shared by a template
/// and all its copies (clone): changing them on one copy changes them for all.
/// Textures, colours, scale-and-bias, line width and name belong to each copy.
class EGL_Shader_Default : public EGL_Shader {
 public:
  /// Flag bits.
  enum Flags {
    FLAG_COLOR = 0x1000,     ///< GL_COLOR_MATERIAL with the diffuse colour; else white
    FLAG_LIGHTING = 0x2000,  ///< GL_LIGHTING with the shader's light in GL_LIGHT0
    FLAG_TEXTURE = 0x4000,   ///< the base map on unit 0 and the second map on unit 1, where set
    FLAG_NODEPTH = 0x8000,   ///< no depth test and no depth writes; else GL_LESS with writes
    FLAG_NOCULL = 0x10000    ///< no face culling; else GL_CULL_FACE
  };

  /// What a template shares with its copies.
  class Shared : public lang::Object {
   public:
    Shared(EGL_Context* context, int flags);

    EGL_Context* m_context;  // borrowed; the context outlives its shaders
    int m_flags;             // Flags bits
    int m_priority;          // 0; nothing changes it
    int m_blendSrc;          // GL blend factors; (GL_ONE, GL_ZERO) means no blending
    int m_blendDst;
    SortType m_sort;         // triangle order of primitives drawn with the shader
    bool m_begun;            // between begin and end
  };

  /// A shader with a new shared part, blending off, white diffuse colour, no textures,
  /// scale-and-bias (1, 0, 0, 0) and line width 1.
  EGL_Shader_Default(EGL_Context* context, const lang::String& name, int flags);
  ~EGL_Shader_Default() override;

  /// Sets the shared blend factors (GL enums); (GL_ONE, GL_ZERO) switches blending off.
  void setBlend(int src, int dst);

  /// A copy sharing this shader's shared part, with this copy's own settings.
  Shader* clone() const override;

  /// "BASEMAP" (unit 0) and "BASEMAP1" (unit 1); the shader holds a counted reference
  /// to the texture until it is replaced or the shader goes.
  void setTexture(const char* name, BaseTexture* texture) override;
  /// WORLDTM and VIEWTM go to the context's world and view matrices, PROJTM to its
  /// projection.
  void setMatrix(ParamType param, const math::float4x4& value) override;
  /// Nothing.
  void setMatrix(const char* name, const math::float4x4& value) override;
  /// LIGHTP0-7: the light position; LIGHTC0-7: the light colour; CAMERAP: the
  /// context's camera position, for sorted shaders only.
  void setVector(ParamType param, const math::float4& value) override;
  /// "AMBIENTC", "DIFFUSEC", "SPECULARC" and "SCALEBIAS".
  void setVector(const char* name, const math::float4& value) override;
  /// "LINE_WIDTH", in pixels.
  void setFloat(const char* name, float value) override;
  using EGL_Shader::setTexture;
  using EGL_Shader::setFloat;

  /// Draws what the context's 2D batcher holds, then sets up GL for this shader;
  /// returns 1. Leaves texture unit 1 active.
  int begin() override;
  /// Pass 0 sets up the light and loads the model-view matrix for drawing; other
  /// passes do nothing.
  void beginPass(int pass) override;
  void endPass() override;
  void end() override;

  void setName(const lang::String& name) override;
  void setSort(SortType sort) override;
  int priority() const override;
  SortType sort() const override;
  const lang::String& name() const override;
  /// The template's Flags bits.
  virtual int flags() const;

 private:
  lang::Ptr<Shared> m_shared;        // shared with the template and its copies
  lang::Ptr<BaseTexture> m_baseMap;  // texture of unit 0, or null
  lang::Ptr<BaseTexture> m_secondMap;  // texture of unit 1 (an alpha mask), or null
  math::float4 m_lightPosition;      // LIGHTP0-7; (0, 0, 1, 0), GL's default
  math::float4 m_lightColor;         // LIGHTC0-7; (1, 1, 1, 1)
  math::float4 m_ambientColor;       // (0, 0, 0, 1)
  math::float4 m_diffuseColor;       // current colour with FLAG_COLOR; opaque white
  math::float4 m_specularColor;      // (0, 0, 0, 1)
  math::float4 m_scaleBias;          // vertices are drawn as s * v + (bx, by, bz); (1, 0, 0, 0)
  float m_lineWidth;                 // pixels; 1
  lang::String m_name;               // the template's name unless renamed
};

}  // namespace gr

#endif
