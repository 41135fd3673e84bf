#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace varnock {

// Spreads a face laid out at its design size over a window made larger (a
// maximised frame). Across, every control's edges move in proportion to the
// width. Down, the extra height goes to the bands given, shared by their
// weights: what lies inside a band spreads with it, what lies below moves
// down by what the band took. Shaded groups, lines and the controls marked to
// grow take their whole spread place; a control marked to grow tall keeps
// its width, centred; one marked to keep its shape grows as far as both
// directions allow; any other keeps its own height, centred where it was. Below the design size the
// face stays as designed and scrolls. Controls made after the face is spread are left where they
// are put.
class ElasticFace : public QObject {
  public:
    // Design pixels from the face's top edge.
    struct Band {
        int top;
        int bottom;
        int weight;
    };

    ElasticFace(QWidget* face, std::vector<Band> bands);

    void Grow(QWidget* control);
    void GrowTall(QWidget* control);
    void GrowInShape(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Growth { KeepHeight, Whole, Tall, Shape };
    struct Placed {
        QPointer<QWidget> control;
        QRect design;
        Growth growth;
    };

    void Mark(QWidget* control, Growth growth);
    void Spread();
    int SpreadY(int y, int extra) const;

    QWidget* face_;
    QSize design_;
    std::vector<Band> bands_;
    std::vector<Placed> placed_;
};

} // namespace varnock
