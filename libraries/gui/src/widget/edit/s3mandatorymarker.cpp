/*
 * The mark is a small child widget that is found again by its object name, so no pointer to it has
 * to be kept. It is created when first shown, merely hidden afterwards, and deleted by Qt together
 * with its parent.
 */
#include "widget/edit/s3mandatorymarker.h"

#include "gdi/s3styledrawing.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QWidget>

namespace {

const char kMarkerName[] = "s3MandatoryMarker";

class MarkerWidget : public QWidget
{
public:
    explicit MarkerWidget(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QLatin1String(kMarkerName));
        // Clicks in the corner go through to the text below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        s3DrawMandatoryMarker(rect(), &painter);
    }
};

QWidget* host(QWidget* textWidget)
{
    // A scroll area paints its content in the viewport, which would cover a mark placed on the
    // area itself.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(textWidget))
        return area->viewport();
    return textWidget;
}

} // namespace

QWidget* s3MandatoryMarkerOf(QWidget* textWidget)
{
    QWidget* on = textWidget != nullptr ? host(textWidget) : nullptr;
    // The search stays with direct children, so a mark deeper in the widget tree is not taken for
    // this one.
    return on != nullptr ? on->findChild<QWidget*>(QLatin1String(kMarkerName), Qt::FindDirectChildrenOnly) : nullptr;
}

void s3ShowMandatoryMarker(QWidget* textWidget, bool on)
{
    QWidget* parent = textWidget != nullptr ? host(textWidget) : nullptr;
    if (parent == nullptr)
        return;
    QWidget* marker = s3MandatoryMarkerOf(textWidget);
    if (marker == nullptr && on)
        marker = new MarkerWidget(parent);
    if (marker == nullptr)
        return;
    // Siblings created since the last call would otherwise lie above the mark.
    marker->raise();
    marker->setVisible(on);
}
