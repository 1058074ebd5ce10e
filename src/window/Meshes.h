#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace corvel::window {

// A mesh on the CPU: positions with normals, and triangles.
struct MeshData {
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
    };
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
};

// The unit solids (see MeshId).
MeshData unitBox();
// The three faces of the unit box that look along +x, +y and +z, the only ones of a box seen
// from that side; mirrored, the same faces wound the other way, for a box whose frame has been
// mirrored an odd number of times (see facingTheEye).
MeshData boxFacesTowardPlus(bool mirrored);
// Turns a box's frame so that the faces it shows to the eye are its +x, +y and +z ones: each
// axis along which the eye lies on the negative side is mirrored, which leaves the box itself
// where it was. Returns true when the frame then mirrors (its determinant is negative), for the
// mesh wound the other way.
bool facingTheEye(glm::mat4& model, const glm::vec3& eye);
MeshData unitCylinder(int sides);
MeshData unitSphere(int slices, int stacks);
MeshData unitCone(int sides);

// Flat stand-ins for the round solids seen far away, in the plane z = 0 and facing +z (the draw
// list turns them to the camera): they have the outline the solid shows from the side and the
// normals of the surface seen there, so that the light falls on them as on the solid. A disc
// for the sphere (a fan of `sides` triangles), a triangle for the cone, a strip of two columns
// for the cylinder.
MeshData sphereImpostor(int sides);
MeshData coneImpostor();
MeshData cylinderImpostor();

}  // namespace corvel::window
