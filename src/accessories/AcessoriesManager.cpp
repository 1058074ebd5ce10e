/*
 * Runs the shared fitting over this component's own arrays on waking, and offers the same step as
 * a named operation to be run again.
 */
#include "accessories/AcessoriesManager.h"

#include "accessories/AcessorieFitting.h"

using namespace corvel;

void AcessoriesManager::reflect(ClassBuilder<AcessoriesManager>& c) {
    acessories::reflectArrays(c);
    c.op("Bus1AcessoriesLevelStartUp", &AcessoriesManager::Bus1AcessoriesLevelStartUp);
}

void AcessoriesManager::awake() {
    Bus1AcessoriesLevelStartUp();
}

void AcessoriesManager::Bus1AcessoriesLevelStartUp() {
    acessories::fitSavedBus(*this);
}
