/*
 * Takes the class info of the accessory fitting and of the component that copies its look.
 */
#include "accessories/AccessoriesClasses.h"

#include "accessories/AccessoryCopies.h"
#include "accessories/AcessoriesManager.h"

void registerAccessoriesClasses() {
    corvel::classInfoOf<AcessoriesManager>();
    corvel::classInfoOf<AccessoryCopies>();
}
