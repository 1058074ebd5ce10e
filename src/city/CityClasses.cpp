#include "city/CityClasses.h"

#include "city/TimeOfDay.h"

void registerCityClasses() {
    corvel::classInfoOf<TimeOfDay>();
}
