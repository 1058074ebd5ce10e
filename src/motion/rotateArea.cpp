#include "motion/rotateArea.h"

using namespace corvel;

void rotateArea::reflect(ClassBuilder<rotateArea>& c) {
    c.staticField("isRotating", &rotateArea::isRotating);
}

void rotateArea::onPointerDown(const PointerEvent&) {
    isRotating = true;
}

void rotateArea::onDrag(const PointerEvent&) {
    // A drag that wandered out and back in picks the turning up again.
    if (!isRotating) isRotating = true;
}

void rotateArea::onPointerUp(const PointerEvent&) {
    isRotating = false;
}

void rotateArea::onPointerExit(const PointerEvent&) {
    isRotating = false;
}

void rotateArea::onDrop(const PointerEvent&) {
    isRotating = false;
}

void rotateArea::onEndDrag(const PointerEvent&) {
    isRotating = false;
}
