#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

// The light of the world at one hour of the day: where the sun stands and what colour it, the
// sky and the air are, and whether the street lamps, the windows and the vehicles' lights are on.
struct Daylight {
    corvel::Vector3 sunDirection{0.0f, 1.0f, 0.0f};  // towards the sun (below the horizon at night)
    corvel::Vector3 sunColour{0.0f};   // the sunlight falling on the world (none once it has set)
    corvel::Vector3 moonColour{0.0f};  // moonlight, from opposite the sun, at night only
    corvel::Vector3 skyAmbient{0.0f};  // light from the sky on surfaces that look up
    corvel::Vector3 groundAmbient{0.0f};  // light from the ground on surfaces that look down
    corvel::Vector3 skyColour{0.0f};      // the sky overhead
    corvel::Vector3 fogColour{0.0f};      // the air at a distance, and the sky at the horizon
    float sunGlow = 0.0f;                 // how strongly the sun's disc and halo show (0 to 1)
    bool lampsLit = false;                // street lamps, lit windows and vehicle lights on
};

// The time of day of a gameplay scene: each level is played at its own (day, dusk or night, from
// the level data), and free drive runs a whole day round while it is played. The window draws the
// sun, the sky, the ambient light, the fog and the lamps from it.
class TimeOfDay : public corvel::Component {
    CORVEL_COMPONENT(TimeOfDay)

  public:
    static void reflect(corvel::ClassBuilder<TimeOfDay>& c);

    // The hours the level data's times of day stand for.
    static constexpr float kDayHour = 12.0f;
    static constexpr float kDuskHour = 18.5f;
    static constexpr float kNightHour = 22.0f;
    // The sun stands this high above the horizon at noon, in degrees.
    static constexpr float kNoonElevation = 54.5f;
    // Lamps are lit while the sun stands lower than this, in degrees above the horizon.
    static constexpr float kLampsBelowDegrees = 3.0f;

    // The hour of a level data's time of day ("day", "dusk" or "night"); negative for any other.
    static float hourOf(const std::string& timeOfDay);
    // The light at an hour (0 to 24; any other is taken round the clock).
    static Daylight daylightAt(float hour);

    // Per level index, its time of day as the level data names it; wired by the scene builder.
    std::vector<std::string> levelTimes;
    // True where the clock runs (free drive): a whole day passes in cycleMinutes of game time.
    bool cycle = false;
    float cycleMinutes = 24.0f;

    // The hour now, from 0 up to 24, and the light it gives.
    float hour = kDayHour;
    corvel::Vector3 sunDirection{0.0f};
    corvel::Vector3 sunColour{0.0f};
    corvel::Vector3 moonColour{0.0f};
    corvel::Vector3 skyAmbient{0.0f};
    corvel::Vector3 groundAmbient{0.0f};
    corvel::Vector3 skyColour{0.0f};
    corvel::Vector3 fogColour{0.0f};
    float sunGlow = 1.0f;
    bool lampsLit = false;

    // Sets the clock to an hour (taken round the clock) and the light to match.
    void setHour(float h);
    // The light now, as one value.
    Daylight daylight() const;

    void awake() override;
    void start() override;
    void update() override;
};
