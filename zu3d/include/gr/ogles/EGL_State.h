#ifndef GR_OGLES_EGL_STATE_H
#define GR_OGLES_EGL_STATE_H

#include <gr/Rect.h>
#include <lang/HashTable.h>
#include <math/float4x4.h>

#include <platform/gl.h>

/// The cache of OpenGL ES state through which the OpenGL ES back end makes every state
/// change: each setter compares the wanted value with the cached one and calls GL only
/// when they differ.
///
/// The cache is right only while nothing else changes the same GL state behind its
/// back, so the back end never calls the GL setters below directly. sync() takes the
/// state from GL again; gr::EGL_Context calls it when it is created, so every
/// rendering context starts from the GL context's own values.
///
/// There is one instance, sm_current, shared by every rendering context. Main thread
/// only, like every GL call: the instance is not locked.
class EGL_State {
 public:
  enum {
    TEXTURE_UNITS = 8,   ///< texture units the cache follows
    MATRIX_SLOTS = 10    ///< model-view, projection, then the texture matrices of the units
  };

  /// The values of a new GL context: GL's defaults (GL_DITHER and GL_MULTISAMPLE
  /// enabled, everything else disabled), with the viewport and scissor box unknown.
  EGL_State();

  /// The process's cache.
  static EGL_State sm_current;

  /// Takes every cached value from the current GL context (platform::gl loaded). The
  /// viewport and scissor box become unknown, so their next setting always reaches
  /// GL. Without a loaded GL table it sets the values of a new GL context instead.
  void sync();
  /// Forgets every enabled capability: all read as disabled afterwards, while the
  /// rest of the cache stays. Called when a rendering context goes away.
  void clearCapabilities();

  // Capabilities. GL_TEXTURE_2D stands for texturing on the active texture unit and
  // is kept per unit.
  void enable(GLenum cap);
  void disable(GLenum cap);
  void setEnabled(GLenum cap, bool enabled);
  /// The cached flag; a capability never set reads as disabled.
  bool isEnabled(GLenum cap);

  // Texture units and bindings.
  void setActiveTexture(GLenum unit);
  GLenum activeTexture() const { return m_activeTexture; }
  void setClientActiveTexture(GLenum unit);
  GLenum clientActiveTexture() const { return m_clientActiveTexture; }
  /// Binds a texture name to GL_TEXTURE_2D of the active unit.
  void bindTexture(GLuint name);
  /// The name bound on a unit, 0 to TEXTURE_UNITS - 1.
  GLuint boundTexture(int unit) const { return m_boundTextures[unit]; }
  /// To be called after glDeleteTextures: GL unbinds a deleted texture, and a later
  /// texture may get the same name.
  void textureDeleted(GLuint name);

  // Fragment state.
  void setBlendFunc(GLenum src, GLenum dst);
  void setDepthFunc(GLenum func);
  void setDepthMask(bool enabled);
  void setFrontFace(GLenum mode);
  /// A width GL refuses (not above 0) changes nothing, in GL or in the cache.
  void setLineWidth(float width);
  void setClearColor(float red, float green, float blue, float alpha);

  // Current colour and the texture environment of unit 0.
  /// Sets GL's current colour. Always calls glColor4f: the colour is remembered, not
  /// compared.
  void setColor(float red, float green, float blue, float alpha);
  /// To be called after a draw with a colour array enabled: GL's current colour is
  /// undefined afterwards, until the next setColor.
  void colorArrayDrawn() { m_colorKnown = false; }
  /// Chooses unit 0's texture environment for the draw about to be issued. GL_REPLACE
  /// gives the pixels of GL's default GL_MODULATE whenever the colour it modulates is
  /// opaque white: unit 0 textures, lighting is off, the draw has no colour array and
  /// the current colour is (1, 1, 1, 1). It is chosen then, since a software rasteriser
  /// then neither interpolates nor multiplies the colour; GL_MODULATE otherwise. GL is
  /// called only when the mode changes (the active unit becomes unit 0 for it).
  void chooseTextureEnvironment(bool colorArray);
  /// Unit 0's texture environment mode as last set (GL_MODULATE in a new GL context).
  GLenum textureEnvironment() const { return m_textureEnv; }

  // Matrices. setMatrixMode only records the wanted mode; loadMatrix compares m with
  // the matrix of that mode (for GL_TEXTURE, of the active unit) and, when it differs,
  // selects the mode in GL and loads the transpose of m (engine matrices are row-major
  // with the translation in the fourth column).
  void setMatrixMode(GLenum mode);
  void loadMatrix(const math::float4x4& m);
  /// Slot 0 model-view, 1 projection, 2 + unit the texture matrix of a unit.
  const math::float4x4& matrix(int slot) const { return m_matrices[slot]; }

  // Viewport and scissor box, x and y from the bottom-left corner of the target. A
  // negative width or height is raised to 0 before it is compared and passed on.
  void setViewport(int x, int y, int width, int height);
  void setScissor(int x, int y, int width, int height);
  /// {x, y, x + width, y + height} of the last setting.
  const gr::Rect& viewport() const { return m_viewport; }
  const gr::Rect& scissor() const { return m_scissor; }

  // Client arrays: GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
  // GL_POINT_SIZE_ARRAY_OES, and GL_TEXTURE_COORD_ARRAY of the client active unit.
  void enableClientState(GLenum array);
  void disableClientState(GLenum array);

  // Buffer objects.
  void bindArrayBuffer(GLuint name);
  void bindElementArrayBuffer(GLuint name);
  GLuint arrayBuffer() const { return m_arrayBuffer; }
  GLuint elementArrayBuffer() const { return m_elementArrayBuffer; }
  /// To be called after glDeleteBuffers, for the same reason as textureDeleted.
  void bufferDeleted(GLuint name);

 private:
  enum { CLIENT_ARRAYS = 4 + TEXTURE_UNITS };

  lang::Hashtable<unsigned int, bool> m_enabled;  // capability -> enabled; GL_TEXTURE_2D + unit per unit
  math::float4x4 m_matrices[MATRIX_SLOTS];        // as loaded into GL
  gr::Rect m_viewport;               // x, y, x + width, y + height of the last glViewport
  gr::Rect m_scissor;                // the same for glScissor
  GLenum m_clientActiveTexture;      // GL_TEXTURE0 + unit
  GLenum m_activeTexture;            // GL_TEXTURE0 + unit
  GLuint m_boundTextures[TEXTURE_UNITS];  // GL_TEXTURE_2D binding per unit
  GLenum m_blendSrc;
  GLenum m_blendDst;
  GLenum m_depthFunc;
  GLenum m_frontFace;
  GLenum m_matrixMode;               // the mode GL has
  GLenum m_wantedMatrixMode;         // the mode the next loadMatrix is for
  bool m_clientArrays[CLIENT_ARRAYS];  // vertex, normal, colour, point size, texcoords of units 0-7
  GLuint m_arrayBuffer;
  GLuint m_elementArrayBuffer;
  float m_clearColor[4];
  float m_lineWidth;
  bool m_depthMask;
  float m_color[4];                  // the current colour as last set
  bool m_colorKnown;                 // false after a draw with a colour array
  GLenum m_textureEnv;               // GL_TEXTURE_ENV_MODE of unit 0

  void setDefaults();
  int activeUnit() const { return int(m_activeTexture - GL_TEXTURE0); }
  int clientArraySlot(GLenum array) const;
  void setClientState(GLenum array, bool enabled);
};

#endif
