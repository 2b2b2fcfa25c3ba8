#include <hgr/Node.h>

#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>

#include <cassert>

namespace hgr {

Node::Node()
    : m_transform(1.f), m_flags(FLAG_ENABLED | NODE_CLASSID_NODE), m_parent(nullptr), m_previous(nullptr) {}

Node::Node(const Node& other)
    : lang::Object(other),
      m_transform(other.m_transform),
      m_flags(other.m_flags),
      m_parent(nullptr),
      m_previous(nullptr),
      m_name(other.m_name) {
  // linkTo puts each clone in front, so cloning from the last child back to the first
  // leaves the copies in the source's order.
  const Node* last = other.m_child;
  while (last && last->m_next) last = last->m_next;
  try {
    for (const Node* child = last; child; child = child->m_previous) {
      lang::Ptr<Node> copy(child->clone());
      if (copy) copy->linkTo(this);
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws: the clones linked so
    // far must not keep pointing at this node.
    while (m_child) m_child->unlink();
    throw;
  }
}

Node::~Node() {
  if (m_parent) {
    // Only a node that somebody deletes while it is still linked gets here (its parent
    // or previous sibling holds a count). The extra count keeps the holder's release
    // from deleting it a second time.
    addReference();
    detach();
  }
  // One child at a time from the front: the chain of siblings is taken apart without
  // recursion along it.
  while (m_child) m_child->unlink();
}

Node* Node::clone() const { return new Node(*this); }

void Node::printHierarchy() const {
  lang::Debug::printf("---------------------------------------------------------\n");

  // Four spaces for each ancestor up to the root of the whole tree, not only of the
  // printed subtree; deeper nodes print at the deepest indent the buffer holds.
  int depth = 0;
  for (const Node* p = m_parent; p; p = p->m_parent) ++depth;

  struct Printer {
    char indent[256];
    void print(const Node* node, int depth) {
      const int spaces = depth < 63 ? depth * 4 : 252;
      for (int i = 0; i < spaces; ++i) indent[i] = ' ';
      indent[spaces] = 0;
      lang::Debug::printf("%s%s\n", indent, node->m_name.c_str());
      for (const Node* child = node->m_child; child; child = child->m_next) print(child, depth + 1);
    }
  } printer;
  printer.print(this, depth);
}

void Node::linkTo(Node* parent) {
  assert(parent && "a node is linked under a parent");
  if (isSelfOrAncestorOf(parent))
    lang::throwError(lang::Exception(
        lang::Format("Cannot link node \"{0}\" under itself or a node below it (\"{1}\")", m_name, parent->m_name)));

  // The old parent may hold the only count of this node.
  lang::Ptr<Node> self(this);
  unlink();
  m_next = parent->m_child;
  if (m_next) m_next->m_previous = this;
  m_parent = parent;
  parent->m_child = this;
}

void Node::unlink() {
  if (!m_parent) return;
  // Released at the end, which may delete this node when the parent held its last
  // count.
  lang::Ptr<Node> self(this);
  detach();
}

void Node::detach() {
  if (m_parent->m_child == this) {
    // Assigning drops the parent's count of this node, which the caller keeps alive.
    m_parent->m_child = m_next;
    if (m_next) m_next->m_previous = nullptr;
  } else {
    m_previous->m_next = m_next;
    if (m_next) m_next->m_previous = m_previous;
  }
  m_parent = nullptr;
  m_next = nullptr;
  m_previous = nullptr;
}

bool Node::isSelfOrAncestorOf(const Node* node) const {
  for (const Node* p = node; p; p = p->m_parent)
    if (p == this) return true;
  return false;
}

void Node::setClassId(NodeClassId id) {
  m_flags = std::uint16_t((m_flags & ~FLAG_CLASSID_MASK) + (id & FLAG_CLASSID_MASK));
}

void Node::setEnabled(bool enabled) {
  m_flags = std::uint16_t(enabled ? m_flags | FLAG_ENABLED : m_flags & ~FLAG_ENABLED);
}

void Node::setTransform(const math::float3x4& transform) { m_transform = transform; }

void Node::setName(const lang::String& name) { m_name = name; }

}  // namespace hgr
