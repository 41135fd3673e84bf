#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/synth/ToneRecord.h"

namespace varnock {

constexpr int kStructurePictureWidth = 64;
constexpr int kStructurePictureHeight = 32;

// "S01" to "S13": the picture of stored structure 0 to 12.
QString StructurePictureName(int structure);
// Black lines on light gray: a letter per partial of the pair (S or P) and
// the way the two reach the output.
QImage StructurePicture(int structure);

// Shows one structure picture stretched over the whole control. A click, or
// Space or Enter on the focused control, is only announced (pair,
// structure): the parent decides what becomes of it.
class StructureControl : public QWidget {
    Q_OBJECT

  public:
    StructureControl(QWidget* parent, int id, int pair, int structure);

    void SetStructure(int s);
    int Structure() const { return structure_; }
    int Pair() const { return pair_; }

  signals:
    void Clicked(int pair, int structure);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Name();

    int pair_;
    int structure_;
};

} // namespace varnock
