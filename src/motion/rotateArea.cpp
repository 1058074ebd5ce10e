#include "motion/rotateArea.h"

using namespace corvel;

void rotateArea::reflect(ClassBuilder<rotateArea>& c) {
    c.staticField("isRotating", &rotateArea::isRotating);
}

void rotateArea::onPointerDown(const PointerEvent&) {
    isRotating = true;
    holding_ = true;
}

void rotateArea::onDrag(const PointerEvent&) {
    // A drag that wandered out and back in picks the turning up again.
    if (!isRotating) isRotating = true;
    holding_ = true;
}

void rotateArea::release() {
    isRotating = false;
    holding_ = false;
}

void rotateArea::onPointerUp(const PointerEvent&) {
    release();
}

void rotateArea::onPointerExit(const PointerEvent&) {
    release();
}

void rotateArea::onDrop(const PointerEvent&) {
    release();
}

void rotateArea::onEndDrag(const PointerEvent&) {
    release();
}

void rotateArea::onDisable() {
    // Hidden or destroyed, it can no longer see the release of a press it took; another area's
    // press is not its to end.
    if (holding_) release();
}
