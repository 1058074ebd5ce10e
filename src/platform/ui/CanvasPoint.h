#pragma once

namespace corvel {

// The canvas the user interface is laid out on: widgets' rects are fractions of it, pointer
// positions are its pixels. A front end scales it to its window.
struct ReferenceCanvas {
    static constexpr float kWidth = 1920.0f;
    static constexpr float kHeight = 1080.0f;
};

// A point or a movement on the reference canvas, in its pixels from the top-left corner (y down).
struct CanvasPoint {
    float x = 0.0f;
    float y = 0.0f;

    friend CanvasPoint operator+(CanvasPoint a, CanvasPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend bool operator==(CanvasPoint a, CanvasPoint b) = default;
};

// A rectangle of the reference canvas, in its pixels.
struct CanvasRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // Inside, left and top edges included, right and bottom edges not.
    bool contains(CanvasPoint p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    CanvasPoint centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

}  // namespace corvel
