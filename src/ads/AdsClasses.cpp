/*
 * Takes the class info of the ad component, its only class.
 */
#include "ads/AdsClasses.h"

#include "ads/TeskAds.h"

void registerAdsClasses() {
    corvel::classInfoOf<TeskAds>();
}
