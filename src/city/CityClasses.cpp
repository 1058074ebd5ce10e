/*
 * Calls classInfoOf once for each city component class and drops the result, since the call itself
 * does the registering; a new city component needs its own line here.
 */
#include "city/CityClasses.h"

#include "city/Pedestrian.h"
#include "city/PedestrianCrowd.h"
#include "city/TimeOfDay.h"
#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "city/TrafficSignals.h"

void registerCityClasses() {
    corvel::classInfoOf<corvel::TrafficLights>();
    corvel::classInfoOf<corvel::Pedestrian>();
    corvel::classInfoOf<corvel::PedestrianCrowd>();
    corvel::classInfoOf<corvel::Traffic>();
    corvel::classInfoOf<corvel::TrafficCar>();
    corvel::classInfoOf<corvel::TrafficSignals>();
    corvel::classInfoOf<TimeOfDay>();
}
