#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace varnock {

// Ends a gesture on an editor's controls as a history step, so no control
// has to know the history: a mouse release (the end of a drag or a click),
// a key or wheel step and a focus change each commit once the control has
// handled them. Key and wheel steps carry the control as merge key, so steps
// on one control in a row become one step; a name field's typing ends with
// Enter or the focus change. A dialog opened from an editor
// commits what it changed as it closes, as one step named after it.
class GestureCommitter : public QObject {
  public:
    // An empty label names the step after what it changed.
    using CommitFunction = std::function<void(const QString& label, const QString& mergeKey)>;

    // within tells whether a widget belongs to the watched editors.
    GestureCommitter(QObject* parent, std::function<bool(QWidget*)> within, CommitFunction commit);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void DialogClosed(QObject* watched);

    std::function<bool(QWidget*)> within_;
    CommitFunction commit_;
};

} // namespace varnock
