// Primitives: vertex and index data in system memory, bones, triangle sorts, and
// drawing with OpenGL ES from client arrays and from buffer objects.

#include "GrTestSupport.h"

#include <gr/GraphicsException.h>
#include <gr/SortBuffer.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_State.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using gr::Context;
using gr::EGL_Primitive;
using gr::Primitive;
using gr::VertexFormat;
using math::float4;
using platform::GLEntry;
using platform::GLRecorder;

namespace {

// Builds a vertex format holding only a position, stored as FLOAT3 unless another data format is
// given.
VertexFormat positions(VertexFormat::DataFormat pos = VertexFormat::FLOAT3) {
  VertexFormat f;
  f.addPosition(pos);
  return f;
}

// A primitive that is never drawn needs no context.
struct DataPrimitive : EGL_Primitive {
  // The context pointer is null, so these primitives are only filled and read, never rendered; the
  // data lives in system memory because of USAGE_DYNAMIC.
  DataPrimitive(const VertexFormat& f, int vertices, int indices, PrimType type = PRIM_TRIANGLES)
      : EGL_Primitive(nullptr, type, f, vertices, indices, Context::USAGE_DYNAMIC) {}
};

// Reads back every index at once by sizing the vector to indices() and copying from index 0.
std::vector<int> indicesOf(Primitive& p) {
  std::vector<int> v(p.indices());
  p.getIndices(0, v.data(), p.indices());
  return v;
}

// --------------------------------------------------------------------------------
// Data in system memory

TEST(PrimitiveData, LayoutAndTypedAccess) {
  VertexFormat f = positions();
  f.addDiffuse(VertexFormat::BYTE4);
  f.addTextureCoordinate(VertexFormat::FLOAT2);
  DataPrimitive p(f, 5, 6);
  // Each kind of data has its own array: the pitch equals that component's size (12 for FLOAT3, 4
  // for BYTE4, 8 for FLOAT2), not the 24-byte sum.
  EXPECT_EQ(p.vertexFormat().alignEach(), 4) << "GL primitives align components to 4 bytes";
  EXPECT_EQ(p.vertices(), 5);
  EXPECT_EQ(p.indices(), 6);
  EXPECT_EQ(p.vertexRangeEnd(), 5);
  EXPECT_EQ(p.indexRangeEnd(), 6);

  std::uint8_t* data;
  int pitch;
  const struct {
    VertexFormat::DataType type;
    int pitch;
  } pitches[] = {{VertexFormat::POSITION, 12}, {VertexFormat::DIFFUSE, 4}, {VertexFormat::TEXCOORD0, 8},
                 {VertexFormat::NORMAL, 0}};
  for (auto& k : pitches) {
    p.getVertexDataPtr(k.type, &data, &pitch);
    EXPECT_EQ(pitch, k.pitch) << k.type;
    EXPECT_EQ(data != nullptr, k.pitch != 0) << k.type;
  }
  std::uint16_t* idx;
  p.getIndexDataPtr(&idx, &pitch);
  EXPECT_NE(idx, nullptr);
  // Indices are 16 bits each, hence a pitch of 2.
  EXPECT_EQ(pitch, 2);

  const float4 in[2] = {{1, 2, 3, 4}, {-5, 6.5f, 7, 8}};
  // Writes vertices 3 and 4 of the 5, the last two.
  p.setVertexPositions(3, in, 2);
  float4 out[2];
  p.getVertexPositions(3, out, 2);
  EXPECT_EQ(out[1].x, -5.f);
  EXPECT_EQ(out[1].y, 6.5f);
  EXPECT_EQ(out[0].w, 0.f) << "FLOAT3 keeps no w";

  const float4 color(255, 128, 0, 64);
  // Diffuse components go in as 0..255 values and come back unchanged through the BYTE4 storage.
  p.setVertexDiffuseColors(0, &color, 1);
  p.getVertexDiffuseColors(0, out, 1);
  EXPECT_EQ(out[0].x, 255.f);
  EXPECT_EQ(out[0].y, 128.f);

  // A kind the format lacks: ignored, and read as zeros.
  p.setVertexNormals(0, in, 2);
  out[0] = float4(9, 9, 9, 9);
  p.getVertexNormals(0, out, 1);
  EXPECT_EQ(out[0].x, 0.f);
  p.setVertexData(VertexFormat::TANGENT, 0, in, VertexFormat::FLOAT4, 1);
  p.setVertexTextureCoordinates(7, 0, in, 1);  // no such set
}

TEST(PrimitiveData, CountsAreCheckedBeforeAnythingIsAllocated) {
  DataPrimitive p(positions(), 4, 3);
  const int ok[3] = {0, 1, 2};
  p.setIndices(0, ok, 3);
  // 65536 is one past the 16-bit index limit; -1 vertices and -3 indices are refused too.
  EXPECT_THROW(p.setFormat(positions(), 4, 65536), gr::GraphicsException);
  EXPECT_THROW(p.setFormat(positions(), -1, 0), gr::GraphicsException);
  EXPECT_THROW(p.setFormat(positions(), 4, -3), gr::GraphicsException);
  EXPECT_EQ(p.indices(), 3) << "a refused format leaves the primitive as it was";
  EXPECT_EQ(indicesOf(p), (std::vector<int>{0, 1, 2}));
  EXPECT_THROW(DataPrimitive(positions(), 70000, 70000), gr::GraphicsException);

  p.setFormat(positions(), 70000, 65535);
  EXPECT_EQ(p.indices(), 65535);
  EXPECT_EQ(p.indexRangeEnd(), 65535);
  EXPECT_EQ(indicesOf(p)[0], 0) << "new data starts zeroed";
}

TEST(PrimitiveData, ElementsOutsideThePrimitiveAreRefused) {
  DataPrimitive p(positions(), 4, 6);
  const float4 v[2] = {};
  float4 out[5];
  EXPECT_THROW(p.setVertexPositions(3, v, 2), gr::GraphicsException);
  EXPECT_THROW(p.setVertexPositions(-1, v, 1), gr::GraphicsException);
  EXPECT_THROW(p.getVertexPositions(0, out, 5), gr::GraphicsException);
  // A zero count starting one past the last vertex (4 of 4) is accepted.
  EXPECT_NO_THROW(p.setVertexPositions(4, v, 0));

  const int fine[2] = {3, 2};
  // Index values are checked against the vertex count: 4 equals vertices(), so the write is
  // refused.
  const int bad[2] = {1, 4};  // 4 is past the last vertex
  p.setIndices(0, fine, 2);
  EXPECT_THROW(p.setIndices(0, bad, 2), gr::GraphicsException);
  EXPECT_EQ(indicesOf(p)[0], 3) << "nothing of a refused write lands";
  // Start 5 plus count 2 is past the 6 indices.
  EXPECT_THROW(p.setIndices(5, fine, 2), gr::GraphicsException);
}

TEST(PrimitiveData, IndexDataBySize) {
  const std::uint8_t bytes[3] = {1, 2, 3};
  const std::uint16_t shorts[3] = {3, 2, 1};
  // 0x10002 keeps its low 16 bits and is stored as 2.
  const std::uint32_t longs[3] = {0x10002u, 1, 0};  // the low 16 bits count
  struct {
    int size;
    const void* data;
    std::vector<int> expected;
  } cases[] = {
      {1, bytes, {9, 1, 2, 3}}, {2, shorts, {9, 3, 2, 1}}, {4, longs, {9, 2, 1, 0}}, {3, bytes, {9, 9, 9, 9}}};
  for (auto& k : cases) {
    DataPrimitive p(positions(), 10, 4);
    const int nine[4] = {9, 9, 9, 9};
    p.setIndices(0, nine, 4);
    p.setIndexData(1, k.data, k.size, 3);
    EXPECT_EQ(indicesOf(p), k.expected) << "size " << k.size;
  }
  DataPrimitive p(positions(), 10, 4);
  // The range setters also keep only the low 16 bits: 0x10001 becomes 1 and 0x10003 becomes 3.
  p.setIndexRangeBegin(0x10001);
  p.setIndexRangeEnd(0x10003);
  EXPECT_EQ(p.indexRangeBegin(), 1);
  EXPECT_EQ(p.indexRangeEnd(), 3);
}

TEST(PrimitiveData, TextureCoordinateScaleBias) {
  DataPrimitive p(positions(), 1, 0);
  EXPECT_TRUE(p.vertexTextureCoordinateScaleBiasIsIdentity());
  // x is the texture coordinate scale; y and z are the u and v biases, as the texture matrix test
  // below shows. (1, 0, 0, 0) counts as identity.
  p.setVertexTextureCoordinateScaleBias(float4(2, 0, 0, 0));
  EXPECT_FALSE(p.vertexTextureCoordinateScaleBiasIsIdentity());
  p.setVertexTextureCoordinateScaleBias(float4(1, 0, 0, 0));
  EXPECT_TRUE(p.vertexTextureCoordinateScaleBiasIsIdentity());
  p.setVertexPositionScaleBias(float4(3, 1, 1, 1));
  EXPECT_EQ(p.vertexPositionScaleBias().x, 3.f);
  // The bound is stored as given: minimum, maximum and a radius passed separately.
  p.setBound(math::float3(-1, -2, -3), math::float3(1, 2, 3), 4.f);
  EXPECT_EQ(p.boundMin().y, -2.f);
  EXPECT_EQ(p.boundRadius(), 4.f);
}

TEST(PrimitiveData, PackBonesKeepsOnlyWeightedBones) {
  VertexFormat f = positions();
  f.addTextureCoordinate(VertexFormat::NONE);
  DataPrimitive plain(f, 2, 0);
  // The format has no bone indices, so packBones leaves the used-bone list empty.
  plain.packBones();  // no bone indices: nothing
  EXPECT_EQ(plain.usedBones(), 0);

  // A layout with bones, made by hand: the typed setters fill it.
  struct Boned : VertexFormat {
    Boned() {
      addPosition(FLOAT3);
      // weights and indices as FLOAT4 (data types 2 and 3: byte 1 of the layout)
      std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(this);
      bytes[1] = std::uint8_t(FLOAT4 | (FLOAT4 << 4));
    }
  } boned;
  // Confirms the hand-written layout byte is read back as FLOAT4 bone indices.
  ASSERT_EQ(boned.getDataFormat(VertexFormat::BONE_INDICES), VertexFormat::FLOAT4);
  DataPrimitive p(boned, 3, 0);
  const float4 weights[3] = {{1, 0, 0, 0}, {.5f, .5f, 0, 0}, {1, 0, 0, 0}};
  // Vertex 0 weights only bone 7; vertex 1 weights bones 3 and 7 at .5 each, and bone 200 has
  // weight 0; vertex 2 weights only bone 3.
  const float4 bones[3] = {{7, 9, 9, 9}, {3, 7, 200, 9}, {3, 0, 0, 0}};
  p.setVertexBoneWeights(0, weights, 3);
  p.setVertexBoneIndices(0, bones, 3);
  p.packBones();
  // Only weighted bones count, giving the sorted list {3, 7}. Each index is rewritten to its slot
  // in that list: 3 becomes 0 and 7 becomes 1.
  ASSERT_EQ(p.usedBones(), 2);
  EXPECT_EQ(p.usedBoneArray()[0], 3);
  EXPECT_EQ(p.usedBoneArray()[1], 7);
  float4 out[3];
  p.getVertexBoneIndices(0, out, 3);
  EXPECT_EQ(out[0].x, 1.f);
  EXPECT_EQ(out[0].y, 0.f) << "an unweighted bone becomes 0";
  EXPECT_EQ(out[1].x, 0.f);
  EXPECT_EQ(out[1].y, 1.f);
  EXPECT_EQ(out[1].z, 0.f);

  // A weighted bone beyond 254 is refused before anything changes.
  const float4 tooLarge(300, 0, 0, 0);
  // Vertex 2 now weights bone 300. Vertex 0 still holds its packed index 1.
  p.setVertexBoneIndices(2, &tooLarge, 1);
  EXPECT_THROW(p.packBones(), gr::GraphicsException);
  // The failed pack leaves both the used-bone list and the stored indices as they were.
  EXPECT_EQ(p.usedBones(), 2);
  p.getVertexBoneIndices(0, out, 1);
  EXPECT_EQ(out[0].x, 1.f);

  std::uint8_t many[256] = {};
  // 256 used bones is over the limit; a count of 0 clears the array to null.
  EXPECT_THROW(p.setUsedBones(many, 256), gr::GraphicsException);
  p.setUsedBones(many, 0);
  EXPECT_EQ(p.usedBoneArray(), nullptr);
}

TEST(PrimitiveData, Center) {
  DataPrimitive p(positions(), 3, 0);
  const float4 v[3] = {{0, 0, 0, 0}, {2, 4, -2, 0}, {1, 1, 1, 0}};
  p.setVertexPositions(0, v, 3);
  // The centre is the middle of the bounding box: min (0, 0, -2) and max (2, 4, 1) give (1, 2,
  // -0.5), which differs from the vertex average (1, 1.67, -0.33).
  const math::float3 c = p.center();
  EXPECT_EQ(c.x, 1.f);
  EXPECT_EQ(c.y, 2.f);
  EXPECT_EQ(c.z, -.5f);
  DataPrimitive empty(positions(), 0, 0);
  // A primitive with no vertices has its centre at the origin.
  EXPECT_EQ(empty.center().x, 0.f);
}

// Three triangles along z at distances 1, 3 and 2 from the origin.
struct SortFixture {
  // Nine vertices and nine indices, three per triangle; triangle t uses vertices 3t to 3t+2.
  DataPrimitive p{positions(), 9, 9};
  SortFixture() {
    const float z[3] = {1, 3, 2};
    for (int t = 0; t < 3; ++t) {
      const float4 v[3] = {{-1, 0, z[t], 0}, {1, 0, z[t], 0}, {0, 0, z[t], 0}};
      p.setVertexPositions(3 * t, v, 3);
    }
    const int idx[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    p.setIndices(0, idx, 9);
  }
  // The triangle order by their first index.
  std::vector<int> order() {
    std::vector<int> i = indicesOf(p);
    // Index i lies in triangle i / 3, so each triangle's first index names its original slot.
    return {i[0] / 3, i[3] / 3, i[6] / 3};
  }
};

TEST(PrimitiveData, TriangleSorts) {
  gr::SortBuffer buffer;
  const math::float4x4 identity(1.f);
  {
    SortFixture s;
    s.p.sortFrontToBack(math::float3(0, 0, 0), identity, nullptr, 0, &buffer);
    // From the origin the distances are 1, 3 and 2, so front to back gives triangles 0, 2, 1.
    EXPECT_EQ(s.order(), (std::vector<int>{0, 2, 1}));
    // After the sort, the text "ok!" sits 12 shorts into the sort buffer's storage; the test reads
    // it there as a C string.
    const char* marker = reinterpret_cast<const char*>(buffer.shorts() + 9 + 3);
    EXPECT_EQ(std::string(marker), "ok!");
  }
  {
    SortFixture s;
    s.p.sortBackToFront(math::float3(0, 0, 0), identity, nullptr, 0, &buffer);
    EXPECT_EQ(s.order(), (std::vector<int>{1, 2, 0}));
  }
  {
    // The world matrix moves the triangles to z 11, 13 and 12; seen from z = 14 the
    // order turns.
    SortFixture s;
    // The translation 10 is in the fourth column of the third row; with z 11, 13 and 12 seen from
    // 14, the distances are 3, 1 and 2.
    const math::float4x4 world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 10, 0, 0, 0, 1);
    s.p.sortFrontToBack(math::float3(0, 0, 14), world, nullptr, 0, &buffer);
    EXPECT_EQ(s.order(), (std::vector<int>{1, 2, 0}));
  }
  {
    SortFixture s;  // centre at z = 2
    // The centre is the middle of z 1..3, which is triangle 2's plane. Inside-out puts triangle 2
    // first and outside-in puts it last.
    s.p.sortInsideOut(&buffer);
    EXPECT_EQ(s.order()[0], 2);
    s.p.sortOutsideIn(&buffer);
    EXPECT_EQ(s.order()[2], 2);
  }
  {
    SortFixture s;
    const std::uint16_t badOrder[3] = {0, 1, 5};
    std::uint16_t temp[9];
    // Triangle 5 does not exist among 3, so the reorder throws and the index order stays 0, 1, 2.
    EXPECT_THROW(s.p.reorderTriangles(badOrder, temp), gr::GraphicsException);
    EXPECT_EQ(s.order(), (std::vector<int>{0, 1, 2}));
  }
}

TEST(PrimitiveData, SkinnedDistancesBlendTheFirstTwoBones) {
  struct Boned : VertexFormat {
    Boned() {
      addPosition(FLOAT3);
      reinterpret_cast<std::uint8_t*>(this)[1] = std::uint8_t(FLOAT4 | (FLOAT4 << 4));
    }
  } boned;
  DataPrimitive p(boned, 3, 0);
  const float4 pos[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // Only the first bone gets an explicit weight of .25; the result below needs the second bone to
  // take the remaining .75.
  const float4 weights[3] = {{.25f, 0, 0, 0}, {.25f, 0, 0, 0}, {.25f, 0, 0, 0}};
  const float4 bones[3] = {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}};
  p.setVertexPositions(0, pos, 3);
  p.setVertexBoneWeights(0, weights, 3);
  p.setVertexBoneIndices(0, bones, 3);
  // Bone matrices move by their fourth row here: bone 0 by 4 on x, bone 1 by 8.
  math::float4x4 m[2] = {math::float4x4(1.f), math::float4x4(1.f)};
  m[0].m30 = 4;
  m[1].m30 = 8;
  std::uint16_t order[1];
  float distance[1];
  // With one triangle, order and distance each receive a single entry.
  p.getTriangleDistances(math::float3(0, 0, 0), math::float4x4(1.f), m, 2, order, distance, 1);
  // .25 * 4 + .75 * 8 = 7
  EXPECT_NEAR(distance[0], 49.f, 1e-4f);
  // With a count of 1, bone index 1 has no matrix, so the call throws.
  EXPECT_THROW(p.getTriangleDistances(math::float3(0, 0, 0), math::float4x4(1.f), m, 1, order, distance, 1),
               gr::GraphicsException)
      << "bone 1 of a single bone matrix";
}

// --------------------------------------------------------------------------------
// Drawing

class PrimitiveDrawTest : public grtest::ContextTest {
 protected:
  // Two quads of the portrait screen: (20, 20)-(140, 460) red and (180, 20)-(300, 460)
  // green, as an indexed triangle list with positions and colours.
  lang::Ptr<Primitive> twoQuads(int usage) {
    VertexFormat f = positions();
    f.addDiffuse(VertexFormat::BYTE4);
    // Eight vertices (four per quad) and twelve indices (six per quad). The usage picks client
    // arrays or buffer objects.
    lang::Ptr<Primitive> p(context().createPrimitive(Primitive::PRIM_TRIANGLES, f, 8, 12, Context::UsageFlags(usage)));
    // The write lock is held while the data is filled; for buffer objects, the data is uploaded
    // when the lock is released at return.
    gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE);
    fillQuads(p, 0xFFFF0000, 0xFF00FF00);
    const int idx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    p->setIndices(0, idx, 12);
    return p;
  }

  void fillQuads(Primitive* p, std::uint32_t left, std::uint32_t right) {
    gr::EGL_Context& c = context();
    const float xs[2][2] = {{20, 140}, {180, 300}};
    const std::uint32_t colors[2] = {left, right};
    for (int q = 0; q < 2; ++q) {
      // Pixel coordinates of the portrait screen are turned into device coordinates for the
      // current context.
      const float l = grtest::ndcX(c, xs[q][0]), r = grtest::ndcX(c, xs[q][1]);
      const float t = grtest::ndcY(c, 20), b = grtest::ndcY(c, 460);
      const float4 v[4] = {{l, t, 0, 0}, {r, t, 0, 0}, {l, b, 0, 0}, {r, b, 0, 0}};
      const std::uint32_t a = colors[q];
      // Only the RGB bytes of the colour are used; alpha is always 255.
      const float4 col(float((a >> 16) & 255), float((a >> 8) & 255), float(a & 255), 255.f);
      const float4 cols[4] = {col, col, col, col};
      p->setVertexPositions(4 * q, v, 4);
      p->setVertexDiffuseColors(4 * q, cols, 4);
    }
  }

  void draw(Primitive* p) {
    gr::EGL_Context& c = context();
    lang::Ptr<gr::Shader> s(c.createShader("sprite-plain", 0));
    c.setOrthographicProjection();
    p->setShader(s);
    // The primitive is rendered inside withShader with s; the shader is detached before the frame
    // is presented.
    grtest::withShader(s, [&] { p->render(); });
    p->setShader(nullptr);
    c.present();
  }
};

// The same two quads from client memory and from buffer objects, whole and by index
// range.
TEST_F(PrimitiveDrawTest, ClientArraysAndBufferObjectsDrawTheSamePixels) {
  // USAGE_DYNAMIC draws from client arrays and USAGE_STATIC from buffer objects, as the trace
  // labels say.
  for (int usage : {int(Context::USAGE_DYNAMIC), int(Context::USAGE_STATIC)}) {
    SCOPED_TRACE(usage == Context::USAGE_DYNAMIC ? "client arrays" : "buffer objects");
    lang::Ptr<Primitive> p(twoQuads(usage));
    context().clear(0xFF000000, true, false, false);
    draw(p);
    // The checked regions start 5 pixels inside each quad: x 25..135 of 20..140 and y 25..455 of
    // 20..460.
    EXPECT_TRUE(screen().regionIs(25, 25, 110, 430, 0xFFFF0000));
    EXPECT_TRUE(screen().regionIs(185, 25, 110, 430, 0xFF00FF00));
    // The gap between the quads at x 160 must stay black.
    EXPECT_TRUE(screen().pixelIs(160, 240, 0xFF000000));
    EXPECT_TRUE(screen().pixelIs(10, 10, 0xFF000000));

    // Only the second quad's six indices.
    context().clear(0xFF000000, true, false, false);
    // Indices 6 to 12 are the second quad's two triangles, so the left quad disappears.
    p->setIndexRangeBegin(6);
    p->setIndexRangeEnd(12);
    draw(p);
    EXPECT_TRUE(screen().pixelIs(80, 240, 0xFF000000));
    EXPECT_TRUE(screen().pixelIs(240, 240, 0xFF00FF00));
  }
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PrimitiveDrawTest, BufferObjectsAreFilledWhenAWriteLockEnds) {
  GLRecorder rec;
  lang::Ptr<Primitive> p(twoQuads(Context::USAGE_STATIC));
  // One buffer each for positions, colours and indices, each filled once when the lock in twoQuads
  // ends.
  EXPECT_EQ(rec.count(GLEntry::glGenBuffers), 3u) << "positions, colours and indices";
  EXPECT_EQ(rec.count(GLEntry::glBufferData), 3u);

  // Written without a lock: the buffers keep the old colours.
  fillQuads(p, 0xFF0000FF, 0xFF0000FF);
  context().clear(0xFF000000, true, false, false);
  draw(p);
  EXPECT_TRUE(screen().pixelIs(80, 240, 0xFFFF0000));

  // Under a vertex-only write lock: the colours are uploaded, the indices are not.
  rec.clear();
  {
    gr::ContextObject::Lock lock(p, gr::ContextObject::LockType(gr::ContextObject::LOCK_WRITE |
                                                                 gr::ContextObject::LOCK_VERTICES));
    // LOCK_WRITE | LOCK_VERTICES reports as the combined value 6 while the lock is held.
    EXPECT_EQ(p->locked(), gr::ContextObject::LockType(6));
  }
  EXPECT_EQ(p->locked(), gr::ContextObject::LOCK_NONE);
  // Only the two vertex arrays are uploaded, both to GL_ARRAY_BUFFER; the index buffer is left
  // untouched.
  EXPECT_EQ(rec.count(GLEntry::glBufferData), 2u);
  for (const platform::GLCall& call : rec.callsTo(GLEntry::glBufferData))
    EXPECT_EQ(call.args[0].integer, GL_ARRAY_BUFFER);
  context().clear(0xFF000000, true, false, false);
  rec.clear();
  draw(p);
  EXPECT_TRUE(screen().pixelIs(80, 240, 0xFF0000FF));
  EXPECT_TRUE(screen().pixelIs(240, 240, 0xFF0000FF));
  // Drawn from the buffers: pointers are offsets into them.
  ASSERT_EQ(rec.callsTo(GLEntry::glVertexPointer).size(), 1u);
  // Offset 0 into the bound buffer is passed as a null pointer.
  EXPECT_EQ(rec.callsTo(GLEntry::glVertexPointer)[0].args[3].pointer, nullptr);
  ASSERT_EQ(rec.callsTo(GLEntry::glDrawElements).size(), 1u);
  EXPECT_EQ(rec.callsTo(GLEntry::glDrawElements)[0].args[3].pointer, nullptr);

  // Destroying the primitive deletes its buffers, and the cache forgets them.
  const GLuint bound = EGL_State::sm_current.arrayBuffer();
  EXPECT_NE(bound, 0u);
  rec.clear();
  p = nullptr;
  EXPECT_EQ(rec.count(GLEntry::glDeleteBuffers), 3u);
  EXPECT_EQ(EGL_State::sm_current.arrayBuffer(), 0u);
  EXPECT_EQ(grtest::glInteger(GL_ARRAY_BUFFER_BINDING), 0);
}

TEST_F(PrimitiveDrawTest, PointersStridesAndTypesReachGL) {
  gr::EGL_Context& c = context();
  VertexFormat f = positions();
  f.addTextureCoordinate(VertexFormat::FLOAT2);
  // The dynamic primitive comes from the context as a raw pointer, not a Ptr.
  Primitive* p = c.getDynamicPrimitive(Primitive::PRIM_TRIANGLES, f, 3, 0);
  std::uint8_t* pos;
  std::uint8_t* uv;
  int pitch;
  p->getVertexDataPtr(VertexFormat::POSITION, &pos, &pitch);
  p->getVertexDataPtr(VertexFormat::TEXCOORD0, &uv, &pitch);
  // The vertex range ends at 3, so all three vertices are drawn.
  p->setVertexRangeEnd(3);
  {
    GLRecorder rec;
    p->render();
    ASSERT_EQ(rec.callsTo(GLEntry::glVertexPointer).size(), 1u);
    const platform::GLCall v = rec.callsTo(GLEntry::glVertexPointer)[0];
    EXPECT_EQ(v.args[0].integer, 3);
    EXPECT_EQ(v.args[1].integer, GL_FLOAT);
    EXPECT_EQ(v.args[2].integer, 12);
    // Client arrays pass the system-memory arrays themselves, with the component's own size as the
    // stride: 12 bytes for FLOAT3 and 8 for FLOAT2.
    EXPECT_EQ(v.args[3].pointer, pos);
    ASSERT_EQ(rec.callsTo(GLEntry::glTexCoordPointer).size(), 1u);
    const platform::GLCall t = rec.callsTo(GLEntry::glTexCoordPointer)[0];
    EXPECT_EQ(t.args[0].integer, 2);
    EXPECT_EQ(t.args[2].integer, 8);
    EXPECT_EQ(t.args[3].pointer, uv);
    EXPECT_EQ(GLenum(grtest::glInteger(GL_CLIENT_ACTIVE_TEXTURE)), GLenum(GL_TEXTURE0));
    // The texture coordinate scale bias is identity here, so no texture matrix is loaded.
    EXPECT_EQ(rec.count(GLEntry::glLoadMatrixf), 0u) << "texture unit 0 keeps the identity";
    EXPECT_FALSE(grtest::glEnabled(GL_VERTEX_ARRAY)) << "arrays are disabled after the draw";
    EXPECT_FALSE(grtest::glEnabled(GL_TEXTURE_COORD_ARRAY));
  }

  // Colours as unsigned bytes, other byte data as signed bytes, 16-bit data as shorts.
  VertexFormat g = positions(VertexFormat::SHORT2);
  g.addDiffuse(VertexFormat::BYTE4);
  // The low four bits of layout byte 2 hold the data type of NORMAL.
  reinterpret_cast<std::uint8_t*>(&g)[2] |= std::uint8_t(VertexFormat::BYTE4);  // NORMAL, data type 4
  ASSERT_EQ(g.getDataFormat(VertexFormat::NORMAL), VertexFormat::BYTE4);
  Primitive* q = c.getDynamicPrimitive(Primitive::PRIM_POINTS, g, 1, 0);
  GLRecorder rec;
  q->render();
  EXPECT_EQ(rec.callsTo(GLEntry::glVertexPointer)[0].args[1].integer, GL_SHORT);
  EXPECT_EQ(rec.callsTo(GLEntry::glColorPointer)[0].args[1].integer, GL_UNSIGNED_BYTE);
  EXPECT_EQ(rec.callsTo(GLEntry::glNormalPointer)[0].args[0].integer, GL_BYTE);
}

TEST_F(PrimitiveDrawTest, VertexRangeAndStatistics) {
  gr::EGL_Context& c = context();
  Primitive* p = c.getDynamicPrimitive(Primitive::PRIM_TRIANGLESTRIP, positions(), 12, 0);
  p->setVertexRangeBegin(4);
  p->setVertexRangeEnd(10);
  GLRecorder rec;
  p->render();
  ASSERT_EQ(rec.callsTo(GLEntry::glDrawArrays).size(), 1u);
  // The vertex range 4..10 becomes first 4 and count 6.
  EXPECT_EQ(rec.callsTo(GLEntry::glDrawArrays)[0].toString(), "glDrawArrays(5, 4, 6)");
  EXPECT_EQ(c.statistics().renderedPoints, 6);
  // A strip of 6 vertices makes 6 - 2 = 4 triangles.
  EXPECT_EQ(c.statistics().renderedTriangles, 4);
  EXPECT_EQ(c.statistics().renderedPrimitives, 1);

  lang::Ptr<Primitive> indexed(c.createPrimitive(Primitive::PRIM_TRIANGLES, positions(), 4, 9, Context::USAGE_DYNAMIC));
  // With 9 indices starting at 3, six are drawn, making 2 triangles; rendered points counts the
  // primitive's 4 vertices.
  indexed->setIndexRangeBegin(3);
  c.statistics().reset();
  indexed->render();
  EXPECT_EQ(c.statistics().renderedTriangles, 2);
  EXPECT_EQ(c.statistics().renderedPoints, 4);

  // An end past vertices() throws, a begin greater than the end throws, and an index begin of 10
  // is past the 9 indices.
  p->setVertexRangeEnd(p->vertices() + 1);
  EXPECT_THROW(p->render(), gr::GraphicsException);
  p->setVertexRangeBegin(11);
  p->setVertexRangeEnd(10);
  EXPECT_THROW(p->render(), gr::GraphicsException);
  indexed->setIndexRangeBegin(10);
  EXPECT_THROW(indexed->render(), gr::GraphicsException);
}

TEST_F(PrimitiveDrawTest, TextureCoordinateScaleBiasBecomesTheTextureMatrix) {
  gr::EGL_Context& c = context();
  VertexFormat f = positions();
  f.addTextureCoordinate(VertexFormat::FLOAT2);
  f.addTextureCoordinate(VertexFormat::FLOAT2);
  Primitive* p = c.getDynamicPrimitive(Primitive::PRIM_TRIANGLES, f, 3, 0);
  // Scale 2 goes on the diagonal for u and v (m[0], m[5]); biases .5 and .25 go in the translation
  // (m[12], m[13]). Both texture units get the matrix because the format has two coordinate sets.
  p->setVertexTextureCoordinateScaleBias(float4(2, .5f, .25f, 0));
  p->render();
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
    platform::gl.glActiveTexture(unit);
    GLfloat m[16];
    platform::gl.glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[0], 2.f);
    EXPECT_EQ(m[5], 2.f);
    EXPECT_EQ(m[10], 1.f);
    EXPECT_EQ(m[12], .5f);
    EXPECT_EQ(m[13], .25f);
  }
  // Restores GL's active texture unit to the one the state cache holds, so the cache and GL agree
  // again.
  platform::gl.glActiveTexture(EGL_State::sm_current.activeTexture());
  p->setVertexTextureCoordinateScaleBias(float4(1, 0, 0, 0));
  // Back to identity, the next render loads an identity texture matrix.
  p->render();
  GLfloat m[16];
  platform::gl.glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[0], 1.f);
}

// A sorted shader reorders the index triangles before drawing, and buffer objects get
// the new order.
TEST_F(PrimitiveDrawTest, SortedShadersReorderTrianglesWhenRendering) {
  gr::EGL_Context& c = context();
  lang::Ptr<Primitive> p(c.createPrimitive(Primitive::PRIM_TRIANGLES, positions(), 9, 9, Context::USAGE_STATIC));
  {
    gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE);
    const float z[3] = {1, 3, 2};
    for (int t = 0; t < 3; ++t) {
      const float4 v[3] = {{-1, 0, z[t], 0}, {1, 0, z[t], 0}, {0, 0, z[t], 0}};
      p->setVertexPositions(3 * t, v, 3);
    }
    const int idx[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    p->setIndices(0, idx, 9);
  }
  lang::Ptr<gr::Shader> s(c.createShader("unlit-plain", 0));
  // Back to front from the camera at the origin orders the triangles by z 3, 2, 1: triangles 1, 2,
  // 0.
  s->setSort(gr::Shader::SORT_BACKTOFRONT);
  s->setVector(gr::Shader::CAMERAP, float4(0, 0, 0, 1));
  p->setShader(s);
  GLRecorder rec;
  p->render();
  // Sorting rewrites the primitive's own indices, so the new order can be read back from system
  // memory.
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
  bool indicesUploaded = false;
  for (const platform::GLCall& call : rec.callsTo(GLEntry::glBufferData))
    indicesUploaded |= call.args[0].integer == GL_ELEMENT_ARRAY_BUFFER;
  EXPECT_TRUE(indicesUploaded);
  // The sort and the shader are cleared afterwards so neither stays set for later tests.
  s->setSort(gr::Shader::SORT_NONE);
  p->setShader(nullptr);
}

TEST_F(PrimitiveDrawTest, ClientStateOfEachKindOfData) {
  GLRecorder rec;
  // Enabling TEXCOORD2 first selects client texture unit 2, then enables the texture coordinate
  // array.
  EXPECT_TRUE(gr::enableClientState(VertexFormat::TEXCOORD2));
  EXPECT_EQ(EGL_State::sm_current.clientActiveTexture(), GLenum(GL_TEXTURE2));
  EXPECT_TRUE(grtest::glEnabled(GL_TEXTURE_COORD_ARRAY));
  gr::enableClientState(VertexFormat::TEXCOORD2);
  gr::enableClientState(VertexFormat::TANGENT);
  gr::enableClientState(VertexFormat::BONE_WEIGHTS);
  // The repeated TEXCOORD2 call, TANGENT and BONE_WEIGHTS cause no GL enable, so only the first
  // call reaches GL.
  EXPECT_EQ(rec.count(GLEntry::glEnableClientState), 1u);
  gr::disableClientState(VertexFormat::TEXCOORD2);
  EXPECT_FALSE(grtest::glEnabled(GL_TEXTURE_COORD_ARRAY));
  gr::enableClientState(VertexFormat::NORMAL);
  EXPECT_TRUE(grtest::glEnabled(GL_NORMAL_ARRAY));
  gr::disableClientState(VertexFormat::NORMAL);
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
