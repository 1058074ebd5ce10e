#include "accessories/AccessoriesClasses.h"

#include "accessories/AcessoriesManager.h"

void registerAccessoriesClasses() {
    corvel::classInfoOf<AcessoriesManager>();
}
