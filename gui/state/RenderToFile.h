#pragma once

class QWidget;

namespace varnock {

class Prompter;
struct SoundImage;

constexpr const char* kRenderText = "Re&nder...";

// Asks for a WAV file and writes the sound playing the default phrase into
// it, rendered offline by the built-in instrument's engine; a failure is
// told in a box. The sound is the engine's approximation, whatever
// instrument is connected.
void RenderToFile(QWidget* parent, Prompter& prompter, const SoundImage& image);

} // namespace varnock
