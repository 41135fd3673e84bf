/*
 * Goes from the file dialog through the render to the WAV file in one blocking call, and tells the
 * user only when writing fails.
 */
#include "gui/state/RenderToFile.h"

#include <QApplication>
#include <QFileDialog>

#include "core/midi/Prompter.h"
#include "core/sound/Phrase.h"
#include "drivers/audio/WavFile.h"

namespace varnock {

namespace {

constexpr double kRenderRate = 48000.0;
constexpr const char* kRenderCaption = "Render";
constexpr const char* kWavFilter = "WAV files (*.wav)";

} // namespace

void RenderToFile(QWidget* parent, Prompter& prompter, const SoundImage& image) {
    QString path = QFileDialog::getSaveFileName(parent, QString::fromLatin1(kRenderCaption),
                                                QString(), QString::fromLatin1(kWavFilter), nullptr,
                                                QFileDialog::DontUseNativeDialog);
    // A cancelled dialog gives an empty path, and nothing is rendered.
    if (path.isEmpty()) {
        return;
    }
    // A typed name may lack the extension: "bass" becomes "bass.wav", while "BASS.WAV" stays as it
    // is.
    if (!path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".wav");
    }
    std::string error;
    const auto phrase = ParsePhrase(kDefaultPhrase, error);
    // Rendering and writing run within this call and hold up the window, so the wait cursor covers
    // both; it is restored before the box can open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RenderedSound sound = RenderPhrase(image, 0, *phrase, kRenderRate);
    const std::string why = WriteWavFile(path.toStdString(), sound);
    QApplication::restoreOverrideCursor();
    if (!why.empty()) {
        prompter.Show({.text = QStringLiteral("The sound could not be written to %1: %2")
                                   .arg(path, QString::fromStdString(why))
                                   .toStdString(),
                       .caption = kRenderCaption,
                       .icon = PromptIcon::Exclamation,
                       .owner = parent});
    }
}

} // namespace varnock
