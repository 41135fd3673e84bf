#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace varnock {

// Keeps a top-level window's size and place in the settings file's
// [Windows] section under its key and brings them back on the next start,
// clamped into the available area of the screens present; one left
// maximised comes back maximised over its place. A window with no kept
// place keeps its own size, cut to fit the screen. Without a settings file
// the window is only fitted.
class WindowPlace : public QObject {
  public:
    // keepSize false: the window sizes itself, only its place comes back.
    WindowPlace(QWidget* window, QString settingsPath, QString key, bool keepSize = true);
    ~WindowPlace() override;

    // Puts the window where it was and says so; without a kept place it
    // cuts the window to the screen where it stands. Before the first show.
    bool Restore();

    // wanted moved and cut to lie inside room.
    static QRect Clamped(const QRect& wanted, const QRect& room);
    // The available area of the screen wanted lies most on, the frame's
    // decoration taken off.
    static QRect RoomFor(const QWidget& window, const QRect& wanted);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Keep() const;

    QWidget* window_;
    QString settingsPath_;
    QString key_;
    bool keepSize_;
    QRect last_;
};

} // namespace varnock
