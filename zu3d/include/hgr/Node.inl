// Inline accessors of hgr::Node.

namespace hgr {

const math::float3x4& Node::transform() const { return m_transform; }

Node::NodeClassId Node::classId() const { return NodeClassId(m_flags & FLAG_CLASSID_MASK); }

bool Node::enabled() const { return (m_flags & FLAG_ENABLED) != 0; }

std::uint16_t Node::flags() const { return m_flags; }

const lang::String& Node::name() const { return m_name; }

Node* Node::parent() const { return m_parent; }

Node* Node::firstChild() const { return m_child; }

Node* Node::next() const { return m_next; }

Node* Node::previous() const { return m_previous; }

}  // namespace hgr
