#include "audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

Limiter::Limiter(int rate, float ceiling, double releaseSeconds)
    : _ceiling(ceiling > 0.0f ? ceiling : kCeiling),
      _keep(std::exp(-1.0 / (std::max(releaseSeconds, 1e-4) * double(rate > 0 ? rate : 44100)))) {}

void Limiter::process(float* samples, size_t frames, int channels) {
    if (channels <= 0) return;
    for (size_t k = 0; k < frames; ++k) {
        float* frame = samples + k * size_t(channels);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
        // The gain this frame may have at most; the gain falls to it at once and rises back
        // towards 1 no faster than the release.
        const double allowed = peak > _ceiling ? double(_ceiling) / double(peak) : 1.0;
        if (allowed < _gain) {
            _gain = allowed;
        } else if (_gain < 1.0) {
            _gain = std::min(allowed, 1.0 - (1.0 - _gain) * _keep);
            if (1.0 - _gain < 1e-7) _gain = std::min(allowed, 1.0);  // back at unity, exactly
        }
        if (_gain == 1.0) continue;
        const float g = float(_gain);
        for (int c = 0; c < channels; ++c)  // the clamp only takes up the product's rounding
            frame[c] = std::clamp(frame[c] * g, -_ceiling, _ceiling);
    }
}

}  // namespace eng::audio
