#pragma once
// Inside the engine only: the heightfield shape of terrains and the contact of boxes and spheres with it.
//
// Bullet meets a box and a heightfield triangle by triangle, a GJK run for each of the hundreds of
// cells under a car's body at the digging grid's spacing. A box against a height function needs far
// less: the box's corners and the points along the edges of its face towards the ground, tested
// against the surface below them, and the grid's vertices under the box, tested against the box. The
// four of those that hold it best go into the contact manifold, as Bullet keeps four for any pair. A
// sphere (the wheels' water triggers ride on the ground all the time) takes the nearest point of each
// triangle under it. The surface is the one the triangles and ray casts see (two triangles a cell,
// split the same way).
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

class btCollisionDispatcher;
class btCollisionConfiguration;

namespace engine::physics_internal {

// Heights 0..1 of a grid of columns (along x) by rows (along z), row after row, scaled to metres by the
// shape's local scaling; centred on the middle of the grid and of the height range, as Bullet's is.
class HeightfieldShape final : public btHeightfieldTerrainShape {
  public:
    HeightfieldShape(int columns, int rows, const float* heights);

    int columns() const { return m_heightStickWidth; }
    int rows() const { return m_heightStickLength; }
    // Grid spacing along x and z, metres.
    btScalar spacingX() const { return m_localScaling.x(); }
    btScalar spacingZ() const { return m_localScaling.z(); }

    // A grid vertex in the shape's frame (what getVertex gives).
    btVector3 Vertex(int column, int row) const {
        return {(btScalar(column) - btScalar(m_width) * btScalar(0.5)) * m_localScaling.x(),
                (btScalar(m_heightfieldDataFloat[row * m_heightStickWidth + column]) - m_localOrigin.y()) *
                    m_localScaling.y(),
                (btScalar(row) - btScalar(m_length) * btScalar(0.5)) * m_localScaling.z()};
    }
    // The column and row (fractional) of a point of the shape's frame.
    btScalar GridX(btScalar x) const { return x / m_localScaling.x() + btScalar(m_width) * btScalar(0.5); }
    btScalar GridZ(btScalar z) const { return z / m_localScaling.z() + btScalar(m_length) * btScalar(0.5); }

    // The surface under (x, z) of the shape's frame: its height and upward unit normal. False off the grid.
    bool Surface(btScalar x, btScalar z, btScalar& height, btVector3& normal) const;
};

// Where a sphere of the given radius, moving from `from` to `to` in the shape's frame, first touches
// the surface: the fraction of the way, the point touched, the normal from there to the sphere's centre
// and the triangle as the triangle walk numbers it (part: twice the column, plus one for a cell's
// second triangle; triangle: the row). False when it touches nothing on the way, and when it already
// touches the ground where it starts (as Bullet's casts leave out what they start in). The cells
// visited are only those within the radius of the path, not the whole box around it.
struct SweepHit {
    btScalar fraction = 1;
    btVector3 point, normal;
    int part = -1, triangle = -1;
};
bool SweepSphere(const HeightfieldShape& field, const btVector3& from, const btVector3& to, btScalar radius,
                 SweepHit& hit);

// Makes boxes and spheres (alone or as parts of a compound) meet HeightfieldShapes through the sampled
// contact above; on false, Bullet's own triangle-by-triangle contact again.
void UseSampledHeightfieldContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config, bool on);

}  // namespace engine::physics_internal
