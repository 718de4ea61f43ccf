#pragma once

// A picture of what lies beneath an opaque layer that floats over a see-through page (the
// dashboard's chips over the map, the notice bar's moving text). The layer draws the picture
// and then itself, so a change of its own content repaints the layer alone and not every layer
// under it.

#include <QPixmap>

class QPainter;
class QWidget;

namespace karvo {

class LayerBackdrop
{
public:
    // A change beneath the layer (the map moved, a tile came) repaints it too, and that repaint
    // takes the picture again; a content step that met such a change in the same frame keeps an
    // old picture, so the picture is taken again after `contentSteps` steps all the same.
    explicit LayerBackdrop(int contentSteps);

    // The next repaint of the layer changes only what it draws itself.
    void markContentOnly() { _contentOnly = true; }
    // Whether the repaint now under way needs a new picture of what lies beneath `layer`: it is
    // not a content step, or the picture is old or of another size. Forgets the mark.
    bool isStale(const QWidget& layer);
    // Takes the picture: the theme's surface colour, then what `page` (an ancestor of `layer`)
    // draws beneath the layer: the lower siblings of the layer and of each ancestor below the
    // page, and the own painting of each ancestor below the page. The page's own painting is
    // left out. A layer that is a direct child of its page may take it inside its paint event;
    // one further down takes it after the event: drawing an ancestor from inside the event ends
    // the event's own painting (the layer stays blank).
    void take(QWidget& layer, QWidget& page);
    // The picture at the layer's top left corner, or the surface colour before one was taken.
    void paint(QPainter& painter, const QWidget& layer) const;

private:
    QPixmap _picture;
    int _contentSteps;
    int _steps = 0;
    bool _contentOnly = false;
};

} // namespace karvo
