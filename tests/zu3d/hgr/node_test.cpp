// Scene nodes: linking and unlinking, lifetimes through the links, deep copies, flags,
// transforms, and the refusal of links that would make a cycle.

#include <support/Messages.h>

#include <hgr/Node.h>
#include <hgr/Visual.h>
#include <lang/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::Node;
using lang::Ptr;
using zutest::text;

namespace {

// A node that counts how many of its kind are alive.
class CountedNode : public Node {
 public:
  explicit CountedNode(const char* name) {
    setName(name);
    ++sm_alive;
  }
  // Copies are counted too, so clone() (which uses this constructor) raises sm_alive like any new
  // node.
  CountedNode(const CountedNode& other) : Node(other) { ++sm_alive; }
  ~CountedNode() override { --sm_alive; }
  Node* clone() const override { return new CountedNode(*this); }

  static int sm_alive;
};
// Shared by every test; each test that checks it first resets it to 0.
int CountedNode::sm_alive = 0;

// A visual that, like every visual, must be copied by its own class; this one is not.
class PlainVisual : public hgr::Visual {
 public:
  void render(gr::Context*, hgr::Camera*, int) override {}
  void getShaders(lang::Array<gr::Shader*>&) override {}
  void computeBound() override {}
};

// When a caller writes named(x)->linkTo(p) and drops the temporary, p's link is the node's only
// remaining reference.
Ptr<Node> named(const char* name) {
  Ptr<Node> n(new Node);
  n->setName(name);
  return n;
}

// The children's names, following the next links; checks the back links on the way.
std::vector<std::string> children(const Node* parent) {
  std::vector<std::string> names;
  const Node* previous = nullptr;
  // Walks the next links from the first child; the first child must have no previous, and each
  // later one must point back to the one before it.
  for (const Node* c = parent->firstChild(); c; c = c->next()) {
    EXPECT_EQ(c->parent(), parent) << text(c->name());
    EXPECT_EQ(c->previous(), previous) << text(c->name());
    names.push_back(text(c->name()));
    previous = c;
  }
  return names;
}

typedef std::vector<std::string> Names;

// Identity rotation with x, y and z in the last column of the three rows.
math::float3x4 translation(float x, float y, float z) { return math::float3x4(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z); }

// Reads the 12 floats laid out from m00 on and compares them exactly, with no tolerance.
bool same(const math::float3x4& a, const math::float3x4& b) {
  const float* p = &a.m00;
  const float* q = &b.m00;
  for (int i = 0; i < 12; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

TEST(Node, StartsAsAnEnabledUnlinkedRootWithTheIdentity) {
  Ptr<Node> n(new Node);
  EXPECT_TRUE(same(n->transform(), math::float3x4(1.f)));
  // Bit 0x1 is the enabled flag; the plain node's class id adds no bits.
  EXPECT_EQ(n->flags(), 0x1);
  EXPECT_TRUE(n->enabled());
  EXPECT_EQ(n->classId(), Node::NODE_CLASSID_NODE);
  EXPECT_EQ(n->parent(), nullptr);
  EXPECT_EQ(n->firstChild(), nullptr);
  EXPECT_EQ(n->next(), nullptr);
  EXPECT_EQ(n->previous(), nullptr);
  EXPECT_FALSE(n->name().hasData());
}

TEST(Node, ClassIdAndEnabledShareTheFlags) {
  Ptr<PlainVisual> v(new PlainVisual);
  // 0x81 is the visual class id's bits plus enabled; the particle-system id turns it into 0x91,
  // and disabling then clears only 0x1, giving 0x90.
  EXPECT_EQ(v->flags(), 0x81);
  v->setClassId(Node::NODE_CLASSID_PARTICLESYSTEM);
  EXPECT_EQ(v->flags(), 0x91);
  v->setEnabled(false);
  EXPECT_EQ(v->flags(), 0x90);
  EXPECT_EQ(v->classId(), Node::NODE_CLASSID_PARTICLESYSTEM);
  v->setClassId(Node::NODE_CLASSID_NODE);
  v->setEnabled(true);
  // Going back to the node class id clears the 0x80 and 0x10 bits, so class ids replace each
  // other's bits rather than adding to them.
  EXPECT_EQ(v->flags(), 0x01);
}

TEST(Node, VisualBoundsCoverEverything) {
  Ptr<PlainVisual> v(new PlainVisual);
  EXPECT_EQ(v->boundBoxMin().x, -1e10f);
  EXPECT_EQ(v->boundBoxMin().z, -1e10f);
  EXPECT_EQ(v->boundBoxMax().y, 1e10f);
  EXPECT_EQ(v->boundRadius(), 1e10f);
  // PlainVisual keeps Visual's clone(), which returns nullptr; the copy test below relies on this.
  EXPECT_EQ(v->clone(), nullptr);
}

TEST(Node, LinkedChildrenComeNewestFirst) {
  Ptr<Node> parent(named("p"));
  // Each link puts the node in front, so linking a, b, c reads back c, b, a.
  for (const char* name : {"a", "b", "c"}) named(name)->linkTo(parent);
  EXPECT_EQ(children(parent), Names({"c", "b", "a"}));
}

TEST(Node, UnlinkTakesANodeOutOfItsSiblingChain) {
  const struct {
    const char* unlinked;
    Names left;
  } cases[] = {
      {"b", {"c", "a"}},  // middle: its neighbours meet
      {"c", {"b", "a"}},  // first: the second becomes first
      {"a", {"c", "b"}},  // last
  };
  for (const auto& c : cases) {
    Ptr<Node> parent(named("p"));
    Ptr<Node> kept[3];
    for (int i = 0; i < 3; ++i) {
      kept[i] = named(std::string(1, char('a' + i)).c_str());
      kept[i]->linkTo(parent);
    }
    // Turns the case's one-letter name back into its index in kept: 'b' - 'a' is 1.
    Node* unlinked = kept[c.unlinked[0] - 'a'];
    unlinked->unlink();
    EXPECT_EQ(children(parent), c.left) << c.unlinked;
    EXPECT_EQ(unlinked->parent(), nullptr);
    EXPECT_EQ(unlinked->next(), nullptr);
    EXPECT_EQ(unlinked->previous(), nullptr);
    // The parent's reference went with the unlink; only kept[i] still holds the node.
    EXPECT_EQ(unlinked->references(), 1);  // ours alone
  }
}

TEST(Node, UnlinkOfARootChangesNothing) {
  Ptr<Node> root(named("r"));
  named("child")->linkTo(root);
  // A node with no parent has nothing to leave; its own children stay linked.
  root->unlink();
  EXPECT_EQ(root->references(), 1);
  EXPECT_EQ(children(root), Names({"child"}));
}

TEST(Node, LinkingMovesANodeFromItsOldParent) {
  Ptr<Node> first(named("first")), second(named("second"));
  Ptr<Node> a(named("a")), b(named("b"));
  a->linkTo(first);
  b->linkTo(first);
  named("x")->linkTo(second);

  a->linkTo(second);
  EXPECT_EQ(children(first), Names({"b"}));
  EXPECT_EQ(children(second), Names({"a", "x"}));
  EXPECT_EQ(a->references(), 2);  // ours and its new parent's

  // Linking again under the same parent brings the node to the front.
  Node* x = a->next();
  x->linkTo(second);
  EXPECT_EQ(children(second), Names({"x", "a"}));
}

TEST(Node, ParentKeepsItsSubtreeAlive) {
  CountedNode::sm_alive = 0;
  {
    Ptr<Node> root(new CountedNode("root"));
    for (const char* name : {"a", "b"}) {
      Ptr<Node> child(new CountedNode(name));
      child->linkTo(root);
      (new CountedNode("grandchild"))->linkTo(child);
    }
    // 5 is the root, the two children and one grandchild under each child.
    EXPECT_EQ(CountedNode::sm_alive, 5);

    // A node held only by its parent goes with the unlink.
    root->firstChild()->unlink();
    EXPECT_EQ(CountedNode::sm_alive, 3);
  }
  EXPECT_EQ(CountedNode::sm_alive, 0);
}

TEST(Node, ChildHeldElsewhereOutlivesItsParentAsARoot) {
  Ptr<Node> child(named("child"));
  {
    Ptr<Node> parent(named("p"));
    child->linkTo(parent);
    // When the parent goes, it detaches its children; the child stays alive only because the test
    // holds it.
    named("sibling")->linkTo(parent);
  }
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->previous(), nullptr);
  EXPECT_EQ(child->next(), nullptr);
  EXPECT_EQ(child->references(), 1);
}

TEST(Node, LongSiblingChainsAndDeepTreesAreDestroyed) {
  // Taking a chain of siblings apart must not recurse along it.
  CountedNode::sm_alive = 0;
  {
    Ptr<Node> root(new CountedNode("root"));
    // 1 root + 200000 leaves + 1000 chained nodes gives the 201001 below.
    for (int i = 0; i < 200000; ++i) (new CountedNode("leaf"))->linkTo(root);
    Node* deep = root;
    for (int i = 0; i < 1000; ++i) {
      Node* n = new CountedNode("deep");
      // Each new node goes under the previous one, making a chain 1000 levels deep.
      n->linkTo(deep);
      deep = n;
    }
    EXPECT_EQ(CountedNode::sm_alive, 201001);
  }
  EXPECT_EQ(CountedNode::sm_alive, 0);
}

TEST(Node, CopyClonesTheChildrenInTheirOrder) {
  CountedNode::sm_alive = 0;
  {
    Ptr<Node> source(new CountedNode("source"));
    source->setTransform(translation(1, 2, 3));
    source->setEnabled(false);
    // Linked c, b, a, so the source's children read a, b, c, and a1 goes under a.
    for (const char* name : {"c", "b", "a"}) {
      Ptr<Node> child(new CountedNode(name));
      child->setTransform(translation(float(name[0]), 0, 0));
      child->linkTo(source);
    }
    (new CountedNode("a1"))->linkTo(source->firstChild());

    Ptr<Node> copy(source->clone());
    // 10 is the five source nodes (source, a, b, c, a1) plus their five copies.
    EXPECT_EQ(CountedNode::sm_alive, 10);
    EXPECT_EQ(text(copy->name()), "source");
    EXPECT_EQ(copy->flags(), source->flags());
    EXPECT_TRUE(same(copy->transform(), translation(1, 2, 3)));
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(children(copy), Names({"a", "b", "c"}));
    EXPECT_EQ(children(copy->firstChild()), Names({"a1"}));
    EXPECT_NE(copy->firstChild(), source->firstChild());
    // The copy's second child is b, carrying b's transform.
    EXPECT_TRUE(same(copy->firstChild()->next()->transform(), translation(float('b'), 0, 0)));

    // The copy is separate from the source.
    source->firstChild()->setName("changed");
    EXPECT_EQ(children(copy), Names({"a", "b", "c"}));
    EXPECT_EQ(children(source), Names({"changed", "b", "c"}));
  }
  EXPECT_EQ(CountedNode::sm_alive, 0);
}

TEST(Node, CopyLeavesOutChildrenThatCannotBeCloned) {
  Ptr<Node> source(named("source"));
  named("a")->linkTo(source);
  (new PlainVisual)->linkTo(source);
  named("c")->linkTo(source);

  Ptr<Node> copy(source->clone());
  EXPECT_EQ(children(copy), Names({"c", "a"}));
}

TEST(Node, LinkUnderItselfOrItsDescendantsIsRefused) {
  Ptr<Node> root(named("root"));
  Ptr<Node> child(named("child"));
  Ptr<Node> grandchild(named("grandchild"));
  child->linkTo(root);
  grandchild->linkTo(child);
  named("sibling")->linkTo(root);

  const struct {
    Node* node;
    Node* parent;
    const char* message;
  } cases[] = {
      {root, root, "Cannot link node \"root\" under itself or a node below it (\"root\")"},
      {root, grandchild, "Cannot link node \"root\" under itself or a node below it (\"grandchild\")"},
      {child, grandchild, "Cannot link node \"child\" under itself or a node below it (\"grandchild\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zutest::thrown<lang::Exception>([&] { c.node->linkTo(c.parent); }), c.message);
    // Nothing moved.
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(children(root), Names({"sibling", "child"}));
    EXPECT_EQ(children(child), Names({"grandchild"}));
    EXPECT_EQ(children(grandchild), Names());
  }

  // A node may go anywhere that is not below it: up the tree, or beside itself.
  grandchild->linkTo(root);
  EXPECT_EQ(children(root), Names({"grandchild", "sibling", "child"}));
}

TEST(Node, TransformIsKeptAsGiven) {
  Ptr<Node> n(named("n"));
  // A non-identity matrix, so any rewrite of the transform would show.
  const math::float3x4 t(0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7);
  n->setTransform(t);
  EXPECT_TRUE(same(n->transform(), t));
  // Linking does not touch it.
  Ptr<Node> parent(named("p"));
  parent->setTransform(translation(9, 9, 9));
  n->linkTo(parent);
  EXPECT_TRUE(same(n->transform(), t));
}

TEST(Node, PrintHierarchyWalksTreesDeeperThanItsIndent) {
  // The output is switched off in this build; what can go wrong is the indent buffer,
  // which deeper trees than it can indent must not overrun.
  Ptr<Node> root(named("root"));
  Node* deep = root;
  // 100 levels of nesting, which the test's own comment says goes deeper than the indent buffer.
  for (int i = 0; i < 100; ++i) {
    Node* n = new Node;
    n->setName("level");
    n->linkTo(deep);
    deep = n;
  }
  root->printHierarchy();
  // Printing from the deepest node too starts the walk at a leaf with no children.
  deep->printHierarchy();
}

}  // namespace
