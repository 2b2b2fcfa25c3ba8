#ifndef MATH_DOMAIN_H
#define MATH_DOMAIN_H

#include <math/float3.h>

namespace math {

/// A named shape with up to nine parameters, from which random values are drawn (the
/// particle systems read them from their description files). A plain value; a new
/// domain has type NONE and all parameters 0.
class Domain {
 public:
  /// The shapes, with the parameters each uses (getParameterCount). Any int is a valid
  /// value; those outside the list draw (0, 0, 0) and use no parameters.
  enum DomainType : int {
    NONE = 0,        ///< no parameters; draws (0, 0, 0)
    CONSTANT = 1,    ///< p0: the value; draws (p0, 0, 0)
    RANGE = 2,       ///< p0, p1: lower and upper bound; draws (value, 0, 0)
    POINT = 3,       ///< p0..p2: the point
    SPHERE = 4,      ///< p0..p2: centre; p3, p4: the two radii
    LINE = 5,        ///< p0..p2, p3..p5: the two end points
    BOX = 6,         ///< p0..p2: minimum corner; p3..p5: maximum corner
    CYLINDER = 7,    ///< p0..p2, p3..p5: the ends of the axis; p6, p7: the two radii
    DISK = 8,        ///< p0..p2: centre; p3..p5: normal; p6, p7: the two radii
    RECTANGLE = 9,   ///< p0..p2: a corner; p3..p5, p6..p8: the two edge vectors from it
    TRIANGLE = 10,   ///< p0..p2: a corner; p3..p5, p6..p8: the two edge vectors from it
    UNKNOWN = 11     ///< what toDomainType gives for any other name; no parameters
  };

  /// The number of parameter slots.
  static const int MAX_PARAMETERS = 9;

  Domain();

  void setType(DomainType type);
  /// Sets parameter p<index>. An index outside 0 to 8 is ignored: the domain is left
  /// unchanged.
  void setParameter(int index, float value);

  /// The shape.
  DomainType type() const { return m_type; }
  /// Parameter p<index>; 0 for an index outside 0 to 8.
  float getParameter(int index) const { return index >= 0 && index < MAX_PARAMETERS ? m_params[index] : 0.f; }

  /// The number of parameters the type uses (see DomainType); 0 for UNKNOWN and for
  /// any value outside the enumeration.
  static int getParameterCount(DomainType type);
  /// The type named by `name`: an exact, case-sensitive match of "NONE", "CONSTANT",
  /// "RANGE", "POINT", "SPHERE", "LINE", "BOX", "CYLINDER", "DISK", "RECTANGLE" or
  /// "TRIANGLE"; UNKNOWN for any other text and for a null pointer.
  static DomainType toDomainType(const char* name);

  /// A random value of the domain, drawn with RandomUtil (see DomainType for the
  /// shapes). NONE, UNKNOWN and any other type give (0, 0, 0). Main thread only.
  float3 getRandomFloat3() const;
  /// The x component of getRandomFloat3 (the draws of the whole shape are made).
  float getRandomFloat() const;

 private:
  float m_params[MAX_PARAMETERS];  // p0 to p8; unused ones stay as set (0 when new)
  DomainType m_type;
};

}  // namespace math

#endif
