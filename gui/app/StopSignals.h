#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace varnock {

// SIGTERM, SIGHUP and SIGINT (logout, a closed terminal, Ctrl+C) as a Qt
// signal on the GUI thread, so the program can end as it does on Exit
// instead of dying with its work unsaved. The handler only writes the
// signal's number into a socket the event loop watches. The first stop puts
// the actions from before back (the defaults, in the program), so a second
// one ends a program that no longer answers. One instance at a time.
class StopSignals : public QObject {
    Q_OBJECT

  public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

  signals:
    void Stopped(int signal);

  private:
    void Receive();
    void RestoreActions();

    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, 3> previous_{};
    bool installed_ = false;
};

} // namespace varnock
