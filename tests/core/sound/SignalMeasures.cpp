/*
 * Measures frequency, level and spectrum of rendered audio for the sound tests. The functions keep
 * no state. The single-frequency measure and the power spectrum share one Hann window, and the
 * spectrum is a windowed in-place FFT whose lower half is returned. The band sum takes such a
 * spectrum and derives the bin width from its length, so both calls need the same sample rate.
 */
#include "SignalMeasures.h"

#include <cmath>
#include <numbers>

namespace varnock::testing {

namespace {

// Zero at both ends, i = 0 and i = n - 1; n must be at least 2 because n - 1 divides.
double Hann(std::size_t i, std::size_t n) {
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1));
}

// Forward transform in place, unscaled. The size must be a power of two, since both loops halve or
// double their way through it.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // j counts in bit-reversed order, for n = 8: 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j
    // exchanges each pair once instead of undoing it.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

} // namespace

double ZeroCrossingHz(std::span<const float> signal, double sampleRate) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < signal.size(); ++i) {
        // A sample of exactly zero counts as already risen, so it gives one crossing; the strict
        // test on the left also keeps the divisor below non-zero. Samples -0.25 and 0.75 cross at
        // i - 1 + 0.25.
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) {
            const double at =
                static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            // The first crossing only opens the span; each later one closes a period. Fewer than
            // two crossings return 0.
            if (first < 0.0) {
                first = at;
            } else {
                ++crossings;
            }
            last = at;
        }
    }
    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

double MagnitudeAt(std::span<const float> signal, double hz, double sampleRate) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    std::complex<double> sum = 0.0;
    double windowSum = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double h = Hann(i, signal.size());
        sum += h * signal[i] * std::polar(1.0, -w * static_cast<double>(i));
        windowSum += h;
    }
    return std::abs(sum) / windowSum;
}

std::vector<double> PowerSpectrum(std::span<const float> signal) {
    std::size_t n = 1;
    // Samples beyond the largest power of two are ignored: of 14400, the first 8192 count.
    while (n * 2 <= signal.size()) {
        n *= 2;
    }
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = Hann(i, n) * signal[i];
    }
    Fft(a);
    std::vector<double> power(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        power[k] = std::norm(a[k]);
    }
    return power;
}

double SpectralCentroidHz(std::span<const float> signal, double sampleRate) {
    const auto power = PowerSpectrum(signal);
    const double binHz = sampleRate / (2.0 * static_cast<double>(power.size()));
    double weighted = 0.0;
    double total = 0.0;
    // Bin 0 is left out so that a constant offset does not pull the centroid down.
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double magnitude = std::sqrt(power[k]);
        weighted += magnitude * static_cast<double>(k) * binHz;
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double BandPower(const std::vector<double>& spectrum, double fromHz, double toHz,
                 double sampleRate) {
    const double binHz = sampleRate / (2.0 * static_cast<double>(spectrum.size()));
    double sum = 0.0;
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        if (hz >= fromHz && hz <= toHz) {
            sum += spectrum[k];
        }
    }
    return sum;
}

double Rms(std::span<const float> signal) {
    double sum = 0.0;
    for (const float s : signal) {
        sum += static_cast<double>(s) * s;
    }
    return signal.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(signal.size()));
}

} // namespace varnock::testing
