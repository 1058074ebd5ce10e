#include "city/CityClasses.h"

#include "city/Pedestrian.h"
#include "city/PedestrianCrowd.h"
#include "city/TrafficLights.h"

void registerCityClasses() {
    corvel::classInfoOf<corvel::TrafficLights>();
    corvel::classInfoOf<corvel::Pedestrian>();
    corvel::classInfoOf<corvel::PedestrianCrowd>();
}
