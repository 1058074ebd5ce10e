/*
 * Registration comes from asking for each class's info, so a new motion component needs its own
 * line here too.
 */
#include "motion/MotionClasses.h"

#include "motion/MovementScript.h"
#include "motion/OrbitCamera.h"
#include "motion/Rotate.h"
#include "motion/rotateArea.h"
#include "motion/rotation1.h"

void registerMotionClasses() {
    corvel::classInfoOf<MovementScript>();
    corvel::classInfoOf<rotation1>();
    corvel::classInfoOf<Rotate>();
    corvel::classInfoOf<OrbitCamera>();
    corvel::classInfoOf<rotateArea>();
}
