/*
 * Keeps one window's normal rectangle and maximised state in an INI file. Restore reads the
 * rectangle, fits it to a screen and applies it; from then on the event filter follows moves and
 * resizes in last_. Keep writes last_ when the window hides or closes and when this object is
 * destroyed.
 */
#include "gui/widgets/WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace varnock {

namespace {

constexpr const char* kGroup = "Windows";
// After the place of a window left maximised, which is its place when not.
constexpr const char* kMaximised = "max";

// Gives "10,20,800,600", or "10,20,800,600,max" for a maximised window; Read takes both.
QString Written(const QRect& r, bool maximised) {
    const QString place =
        QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return maximised ? place + QLatin1Char(',') + QLatin1String(kMaximised) : place;
}

// A wrong number of parts or a part that is no integer gives an empty rectangle. maximised can be
// true even then, so the caller must check the rectangle as well.
QRect Read(const QString& text, bool& maximised) {
    QStringList parts = text.split(QLatin1Char(','));
    maximised = parts.size() == 5 && parts.last().trimmed() == QLatin1String(kMaximised);
    if (maximised) {
        parts.removeLast();
    }
    if (parts.size() != 4) {
        return {};
    }
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return {};
        }
    }
    return {values[0], values[1], values[2], values[3]};
}

} // namespace

WindowPlace::WindowPlace(QWidget* window, QString settingsPath, QString key, bool keepSize)
    : QObject(window), window_(window), settingsPath_(std::move(settingsPath)),
      key_(std::move(key)), keepSize_(keepSize) {
    window_->installEventFilter(this);
}

WindowPlace::~WindowPlace() {
    Keep();
}

QRect WindowPlace::Clamped(const QRect& wanted, const QRect& room) {
    // The size is cut first; a rectangle larger than room would turn the clamp's bounds round,
    // which std::clamp does not allow.
    QRect r(wanted.topLeft(), wanted.size().boundedTo(room.size()));
    // QRect's right() is left + width - 1, hence the 1: a room from 0 to 999 and a width of 400
    // allow a left edge up to 600.
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() - r.height() + 1));
    return r;
}

QRect WindowPlace::RoomFor(const QWidget& window, const QRect& wanted) {
    QScreen* best = QGuiApplication::primaryScreen();
    // Below any real area, so the first screen listed is taken when wanted lies on none.
    int bestArea = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(wanted);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight);
    return best->availableGeometry().adjusted(border, border + title, -border, -border);
}

bool WindowPlace::Restore() {
    QRect kept;
    bool maximised = false;
    if (!settingsPath_.isEmpty()) {
        QSettings settings(settingsPath_, QSettings::IniFormat);
        // Written by hand without quotes, the value reads as a list.
        const QVariant value = settings.value(QStringLiteral("%1/%2").arg(kGroup, key_));
        kept = Read(value.toStringList().join(QLatin1Char(',')), maximised);
    }
    const bool found = !kept.isEmpty();
    if (!found) {
        kept = QRect(window_->pos(), window_->size());
    } else if (!keepSize_) {
        // Set before the clamp, so the place is fitted for the size the window really has.
        kept.setSize(window_->size());
    }
    const QRect place = Clamped(kept, RoomFor(*window_, kept));
    window_->resize(place.size());
    // A window nobody placed is left to the desktop, which places it whole.
    if (found || window_->testAttribute(Qt::WA_Moved)) {
        window_->move(place.topLeft());
    }
    // Set here because the event filter ignores moves and resizes while the window is hidden.
    last_ = place;
    if (found && maximised) {
        // Comes after resize and move, so the normal place is there to return to when the window
        // leaves the maximised state.
        window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    }
    return found;
}

bool WindowPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // A maximised or full-screen rectangle must not replace the normal one, which is what
            // gets written.
            if (window_->isVisible() && !window_->isMaximized() && !window_->isFullScreen()) {
                last_ = QRect(window_->pos(), window_->size());
            }
            break;
        case QEvent::Hide:
        case QEvent::Close:
            Keep();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlace::Keep() const {
    // last_ stays empty until Restore or a visible move sets it, so a place kept earlier is not
    // overwritten with nothing.
    if (settingsPath_.isEmpty() || last_.isEmpty()) {
        return;
    }
    QSettings settings(settingsPath_, QSettings::IniFormat);
    settings.setValue(QStringLiteral("%1/%2").arg(kGroup, key_),
                      Written(last_, window_->isMaximized()));
}

} // namespace varnock
