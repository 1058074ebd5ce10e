#include "city/CityClasses.h"

#include "city/TrafficLights.h"

void registerCityClasses() {
    corvel::classInfoOf<corvel::TrafficLights>();
}
