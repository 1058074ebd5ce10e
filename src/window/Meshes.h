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

}  // namespace corvel::window
