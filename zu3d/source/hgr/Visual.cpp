/*
 * Builds a scene node whose bounding box spans ±1e10 on each axis, with radius 1e10, and tags it
 * with the visual class id.
 */
#include <hgr/Visual.h>

namespace hgr {

Visual::Visual()
    : m_boundBoxMin(-1e10f, -1e10f, -1e10f), m_boundBoxMax(1e10f, 1e10f, 1e10f), m_boundRadius(1e10f) {
  setClassId(NODE_CLASSID_VISUAL);
}

Visual::Visual(const Visual& other)
    : Node(other),
      m_boundBoxMin(other.m_boundBoxMin),
      m_boundBoxMax(other.m_boundBoxMax),
      m_boundRadius(other.m_boundRadius) {}

Node* Visual::clone() const { return nullptr; }

}  // namespace hgr
