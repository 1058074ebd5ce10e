#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "window/audio/ClipSynth.h"

// Measures of recorded sound for the audio tests.
namespace measure {

inline double rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The fundamental frequency in Hz (between 20 and 400 Hz), from the first lag at which the sound
// repeats itself nearly as well as it does at its best; 0 for silence.
inline double fundamental(const std::vector<float>& s) {
    // Averaged down to a quarter of the rate: the engine's pitch lives far below that Nyquist.
    constexpr int kDown = 4;
    const double rate = corvel::ClipSynth::kSampleRate / static_cast<double>(kDown);
    std::vector<double> x;
    for (std::size_t i = 0; i + kDown <= s.size(); i += kDown) {
        double sum = 0.0;
        for (int k = 0; k < kDown; ++k) sum += s[i + static_cast<std::size_t>(k)];
        x.push_back(sum / kDown);
    }
    const std::size_t minLag = static_cast<std::size_t>(rate / 400.0);
    const std::size_t maxLag = static_cast<std::size_t>(rate / 20.0);
    if (x.size() < 2 * maxLag) return 0.0;
    const std::size_t n = x.size() - maxLag;
    std::vector<double> r(maxLag + 2, 0.0);
    for (std::size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = 0; i + lag < x.size() && i < n; ++i) {
            xy += x[i] * x[i + lag];
            xx += x[i] * x[i];
            yy += x[i + lag] * x[i + lag];
        }
        r[lag] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    }
    const double best = *std::max_element(r.begin() + static_cast<std::ptrdiff_t>(minLag), r.end());
    if (best <= 0.0) return 0.0;
    for (std::size_t lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return rate / static_cast<double>(lag);
    return 0.0;
}

}  // namespace measure
