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
