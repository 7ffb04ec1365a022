#pragma once

// Two companions of the web engine view. The event filter watches the widget
// inside the view that takes keys, focus and the wheel (the engine makes it
// with the first page and may replace it): it turns them into the zoom keys,
// Ctrl+wheel zoom, Escape out of full screen and focus reports to the window.
// The page information shows title, type, encoding, date, address and the
// meta data of the page in the dialog "WebInfoDialog".
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWheelEvent;
class s3WebEngineView;

class s3WebEngineEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit s3WebEngineEventFilter(s3WebEngineView* view);
    ~s3WebEngineEventFilter() override;

    // Starts watching the render widget (null: none).
    void installAt(QWidget* renderWidget);
    QWidget* renderWidget() const { return m_renderWidget.data(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKeyPressEvent(QKeyEvent* event);
    bool handleWheelEvent(QWheelEvent* event);
    void handleFocusEvent(bool focusIn);
    void zoomBy(int delta);

    s3WebEngineView* m_webEngineView;
    QPointer<QWidget> m_renderWidget;
};

// Runs the page's script and shows the dialog when its answer arrives (never
// for a view that has gone meanwhile).
void s3ShowWebPageInfo(s3WebEngineView* view);
