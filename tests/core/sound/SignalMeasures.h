#pragma once

#include <complex>
#include <span>
#include <vector>

namespace varnock::testing {

// Frequency from rising zero crossings, interpolated between samples.
double ZeroCrossingHz(std::span<const float> signal, double sampleRate);
// Magnitude of the signal at one frequency (Goertzel), Hann-windowed,
// normalised so a sine of amplitude a gives about a / 2.
double MagnitudeAt(std::span<const float> signal, double hz, double sampleRate);
// Power spectrum of the first power-of-two samples, Hann-windowed; bin k is
// k * sampleRate / size hertz.
std::vector<double> PowerSpectrum(std::span<const float> signal);
// Weighted by magnitude.
double SpectralCentroidHz(std::span<const float> signal, double sampleRate);
// Sum of the power spectrum between two frequencies.
double BandPower(const std::vector<double>& spectrum, double fromHz, double toHz,
                 double sampleRate);
double Rms(std::span<const float> signal);

} // namespace varnock::testing
