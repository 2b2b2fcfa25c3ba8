#ifndef GR_OGLES_EGL_SHADER_H
#define GR_OGLES_EGL_SHADER_H

#include <gr/Shader.h>

namespace gr {

/// The base of the OpenGL ES back end's shaders: fixed-function settings, one
/// technique, no matrix arrays, and parameters that cannot be read back.
class EGL_Shader : public Shader {
 public:
  /// Nothing.
  void lock(LockType type) override;
  void unlock() override;

  /// Nothing: every name is the one technique.
  void setTechnique(const char* name) override;
  /// True for every name.
  bool hasTechnique(const char* name) const override;
  /// True.
  bool enabled() const override;

  /// The same parameter by its name, Shader::toString(param).
  void setTexture(ParamType param, BaseTexture* texture) override;
  void setFloat(ParamType param, float value) override;
  using Shader::setTexture;
  using Shader::setFloat;

  /// Nothing.
  void setMatrixArray(ParamType param, math::float4x4** values, int count) override;

  /// Parameters are not read back: null, the zero matrix, (0, 0, 0, 0) and 0.
  BaseTexture* getTexture(const char* name) override;
  math::float4x4 getMatrix(const char* name) override;
  math::float4 getVector(const char* name) override;
  float getFloat(const char* name) override;

 protected:
  EGL_Shader();
  ~EGL_Shader() override;
};

}  // namespace gr

#endif
