#ifndef GR_SHADER_H
#define GR_SHADER_H

#include <gr/ContextObject.h>
#include <lang/String.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr {

class BaseTexture;

/// A named rendering technique with parameters.
///
/// To draw: set the parameters, call begin, then for each pass p from 0 to begin's
/// result minus 1 call beginPass(p), draw, endPass(); finally end(). Parameters are
/// named by ParamType or by a text; a shader ignores names it does not know.
class Shader : public ContextObject {
 public:
  /// The standard parameters; toString gives their names.
  enum ParamType {
    NONE = 0,
    CAMERAP,      ///< camera position
    WORLDTM,      ///< world transform
    VIEWTM,       ///< view transform
    VIEWTMINV,
    VIEWPROJTM,
    PROJTM,       ///< projection
    TOTALTM,
    BONEWORLDTM,
    TIME,
    LIGHTP0, LIGHTP1, LIGHTP2, LIGHTP3, LIGHTP4, LIGHTP5, LIGHTP6, LIGHTP7,  ///< light positions
    LIGHTC0, LIGHTC1, LIGHTC2, LIGHTC3, LIGHTC4, LIGHTC5, LIGHTC6, LIGHTC7,  ///< light colours
    PARAM_COUNT   ///< the number of standard parameters; not a parameter
  };

  /// How a primitive drawn with the shader orders its triangles.
  enum SortType {
    SORT_NONE = 0,
    SORT_BACKTOFRONT = 1,
    SORT_FRONTTOBACK = 2,
    SORT_INSIDEOUT = 3,
    SORT_OUTSIDEIN = 4
  };

  /// The name of a standard parameter ("PROJTM" for PROJTM); "" for a value outside
  /// the table.
  static const char* toString(ParamType param);

  /// A new shader of the same kind and settings; its count is 0.
  virtual Shader* clone() const = 0;
  virtual void setTechnique(const char* name) = 0;
  virtual bool hasTechnique(const char* name) const = 0;

  /// Texture parameters. The shader may keep the texture until it is replaced.
  virtual void setTexture(ParamType param, BaseTexture* texture) = 0;
  virtual void setTexture(const char* name, BaseTexture* texture) = 0;
  virtual void setMatrix(ParamType param, const math::float4x4& value) = 0;
  virtual void setMatrix(const char* name, const math::float4x4& value) = 0;
  virtual void setMatrixArray(ParamType param, math::float4x4** values, int count) = 0;
  virtual void setVector(ParamType param, const math::float4& value) = 0;
  virtual void setVector(const char* name, const math::float4& value) = 0;
  virtual void setFloat(ParamType param, float value) = 0;
  virtual void setFloat(const char* name, float value) = 0;
  virtual BaseTexture* getTexture(const char* name) = 0;
  virtual math::float4x4 getMatrix(const char* name) = 0;
  virtual math::float4 getVector(const char* name) = 0;
  virtual float getFloat(const char* name) = 0;

  /// Starts rendering; returns the number of passes.
  virtual int begin() = 0;
  virtual void beginPass(int pass) = 0;
  virtual void endPass() = 0;
  virtual void end() = 0;

  virtual void setName(const lang::String& name) = 0;
  virtual void setSort(SortType sort) = 0;
  virtual int priority() const = 0;
  virtual SortType sort() const = 0;
  virtual bool enabled() const = 0;
  virtual const lang::String& name() const = 0;

 protected:
  Shader();
  ~Shader() override;
};

/// The names of the standard parameters, indexed by Shader::ParamType.
extern const char* const PARAM_NAMES[Shader::PARAM_COUNT];

}  // namespace gr

#endif
