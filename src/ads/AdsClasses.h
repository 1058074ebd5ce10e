#pragma once

// Registers the ad facade's class, so that scripts can name it before its first instance exists.
void registerAdsClasses();
