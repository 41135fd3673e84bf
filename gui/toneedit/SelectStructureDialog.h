#pragma once

#include <QDialog>
#include <QPoint>

namespace varnock {

// "D_STRUCTURE": the 13 structure pictures for one pair of partials. A
// click on a picture tells Chosen (also when it is the structure already set)
// and closes; any command, "Cancel" included,
// closes without a change. The dialog's top left corner sits at the given
// screen point, unchecked.
class SelectStructureDialog : public QDialog {
    Q_OBJECT

  public:
    SelectStructureDialog(QWidget* parent, int pair, QPoint corner);

  signals:
    void Chosen(int pair, int structure);
};

} // namespace varnock
