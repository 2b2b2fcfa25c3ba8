/*
 * Classifies characters; isDigit accepts only the ASCII digits '0' to '9'.
 */
#include <lang/Math.h>

namespace lang {

bool Character::isDigit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace lang
