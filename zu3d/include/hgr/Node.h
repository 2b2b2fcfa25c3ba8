#ifndef HGR_NODE_H
#define HGR_NODE_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3x4.h>

#include <cstdint>

namespace hgr {

/// The base of every scene object: a transform, a class id and an enabled flag, a
/// name, and its place in a tree of nodes.
///
/// Ownership: a parent holds a counted reference to its first child and every child
/// one to its next sibling, so a linked node lives as long as its parent does; the
/// links up (parent) and back (previous sibling) only borrow. A root lives while
/// somebody outside holds it. Destroying a node unlinks its children, each of which
/// then goes unless something else holds it.
///
/// Nodes are heap objects held through lang::Ptr: linking and unlinking take a
/// counted reference to the node while they work. Main thread only.
class Node : public lang::Object {
 public:
  /// The kind of node, kept in bits 4 to 8 of the flags (multiples of 16).
  enum NodeClassId {
    NODE_CLASSID_NODE = 0x00,
    NODE_CLASSID_VISUAL = 0x80,
    NODE_CLASSID_PARTICLESYSTEM = 0x90
  };

  /// An enabled plain node with the identity transform, no links and no name.
  Node();
  /// A deep copy: the transform, flags and name, and clones of the children in the
  /// same order. The copy itself is unlinked. A child whose clone is null is left out.
  Node(const Node& other);
  /// Unlinks the node and then its children.
  ~Node() override;

  /// A new node made by the copy constructor, or null for a kind that cannot be
  /// copied. Its count is 0: the caller takes the first reference.
  virtual Node* clone() const;

  /// Writes the subtree in pre-order through lang::Debug::printf, a rule line first and
  /// then each name on a line, indented four spaces for each of its ancestors up to the
  /// root of the whole tree (at most 252 spaces).
  virtual void printHierarchy() const;

  /// Makes this node the first child of parent (not null), after unlinking it from
  /// where it was. Throws lang::Exception when parent is this node or lies below it,
  /// which would make the tree a cycle; the tree is then unchanged.
  void linkTo(Node* parent);
  /// Detaches the node from its parent; a root is left alone. When the parent held the
  /// node's last reference, the node is destroyed before this returns.
  void unlink();

  /// Sets the class-id bits of the flags to id.
  void setClassId(NodeClassId id);
  void setEnabled(bool enabled);
  /// The node's transform, relative to its parent.
  void setTransform(const math::float3x4& transform);
  void setName(const lang::String& name);

  inline const math::float3x4& transform() const;
  inline NodeClassId classId() const;
  inline bool enabled() const;
  /// Bit 0: enabled; bits 4 to 8: the class id; the other bits are 0.
  inline std::uint16_t flags() const;
  inline const lang::String& name() const;
  /// The links, borrowed; null where there is none.
  inline Node* parent() const;
  inline Node* firstChild() const;
  inline Node* next() const;
  inline Node* previous() const;

 private:
  enum {
    FLAG_ENABLED = 0x1,
    FLAG_CLASSID_MASK = 0x1F0
  };

  math::float3x4 m_transform;   // relative to the parent
  std::uint16_t m_flags;        // FLAG_ENABLED and the class id
  Node* m_parent;               // borrowed; null for a root
  lang::Ptr<Node> m_child;      // first child
  lang::Ptr<Node> m_next;       // next sibling
  Node* m_previous;             // borrowed; null for a first child
  lang::String m_name;

  Node& operator=(const Node&) = delete;

  // True when node is this node or lies below it.
  bool isSelfOrAncestorOf(const Node* node) const;
  // Takes the node out of its parent's chain and clears its three links; the caller
  // keeps the node alive across the call.
  void detach();
};

}  // namespace hgr

#include <hgr/Node.inl>

#endif
