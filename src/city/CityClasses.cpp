#include "city/CityClasses.h"

#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "city/TrafficSignals.h"

void registerCityClasses() {
    corvel::classInfoOf<corvel::TrafficLights>();
    corvel::classInfoOf<corvel::Traffic>();
    corvel::classInfoOf<corvel::TrafficCar>();
    corvel::classInfoOf<corvel::TrafficSignals>();
}
