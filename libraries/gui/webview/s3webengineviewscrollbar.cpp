/*
 * Lays Qt scroll bars over a web engine view and keeps bars and page in step in both directions.
 * Size and scroll signals of the page and resize events of the view lead to updateScrollBars,
 * which works out the whole layout afresh from the page's state. A value changed on a bar goes
 * through scrollFromBar to the page, whose own scroll signal then brings the bars up to date. The
 * bars are tied to the page the view had at construction.
 */
#include "s3webengineviewscrollbar.h"

#include "s3webenginepage.h"

#include "widget/browser/s3webpagerules.h"

#include <core/s3assert.h>

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// A maximum below 1 means there is nothing to scroll in that direction, so the bar is hidden and
// keeps its old range.
void setUpBar(QScrollBar* bar, int maximum, int page, int value)
{
    if (maximum < 1) {
        bar->hide();
        return;
    }
    // Without the blocker, setMaximum clamping the old value, or setValue, would emit
    // valueChanged, and scrollFromBar would scroll the page in answer to its own report.
    const QSignalBlocker blocker(bar);
    bar->setMaximum(maximum);
    bar->setPageStep(page);
    // Whole-number division: a page of 600 gives a step of 60.
    bar->setSingleStep(page / 10);
    bar->setValue(value);
    bar->show();
}

void place(QWidget* widget, const QRect& geometry)
{
    // isVisible is also false while the view itself is hidden, so a bar then gets its geometry
    // from a later update.
    if (!widget->isVisible())
        return;
    if (widget->geometry() != geometry)
        widget->setGeometry(geometry);
    widget->raise();
}

} // namespace

QString s3WebEngineViewScrollBarManager::scriptName()
{
    return QStringLiteral("vozugui_s3webengineviewscrollbar");
}

s3WebEngineViewScrollBarManager::s3WebEngineViewScrollBarManager(QWebEngineView* view)
    : QObject(view), m_webEngineView(view)
{
    ASSERT(1111, m_webEngineView != nullptr, s3Literal("m_webEngineView != nullptr"));
    m_page = view->page();
    if (m_page.isNull())
        return;
    m_horizontalBar = new QScrollBar(Qt::Horizontal, view);
    m_verticalBar = new QScrollBar(Qt::Vertical, view);
    m_corner = new QWidget(view);
    m_horizontalBar->setObjectName(QStringLiteral("webHorizontalScrollBar"));
    m_verticalBar->setObjectName(QStringLiteral("webVerticalScrollBar"));
    // No layout manages these children, so they take their size here; updateScrollBars feeds the
    // bars' thickness into the placement.
    m_horizontalBar->resize(m_horizontalBar->sizeHint());
    m_verticalBar->resize(m_verticalBar->sizeHint());
    m_corner->resize(m_verticalBar->width(), m_horizontalBar->height());
    m_horizontalBar->hide();
    m_verticalBar->hide();
    m_corner->hide();
    m_corner->installEventFilter(this);
    view->installEventFilter(this);
    connect(m_horizontalBar, &QScrollBar::valueChanged, this,
            [this](int value) { scrollFromBar(Qt::Horizontal, value); });
    connect(m_verticalBar, &QScrollBar::valueChanged, this, [this](int value) { scrollFromBar(Qt::Vertical, value); });
    connect(m_page, &QWebEnginePage::contentsSizeChanged, this, &s3WebEngineViewScrollBarManager::updateScrollBars);
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, &s3WebEngineViewScrollBarManager::updateScrollBars);
    // Comes last because the script is built from the horizontal bar's height, which must already
    // be set.
    installPageScript();
}

s3WebEngineViewScrollBarManager::~s3WebEngineViewScrollBarManager() = default;

bool s3WebEngineViewScrollBarManager::isValid() const
{
    return m_horizontalBar != nullptr && m_verticalBar != nullptr && m_corner != nullptr;
}

bool s3WebEngineViewScrollBarManager::servesCurrentPage() const
{
    return !m_page.isNull() && m_webEngineView->page() == m_page;
}

void s3WebEngineViewScrollBarManager::installPageScript()
{
    QWebEngineScriptCollection& scripts = m_page->scripts();
    // When the page already carries the script, m_scriptThickness stays -1, so the first
    // updateScrollBars sees a difference and runs the style script with the current thickness.
    if (!scripts.findScripts(scriptName()).isEmpty())
        return;
    QWebEngineScript script;
    script.setName(scriptName());
    // At this point the document's elements exist, so the script has something to attach its style
    // element to.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    m_scriptThickness = m_horizontalBar->height();
    script.setSourceCode(s3ScrollBarStyleScript(m_scriptThickness));
    scripts.insert(script);
}

void s3WebEngineViewScrollBarManager::updateScrollBars()
{
    if (!isValid())
        return;
    if (!servesCurrentPage()) {
        m_horizontalBar->hide();
        m_verticalBar->hide();
        m_corner->hide();
        return;
    }
    const QSize contents = m_page->contentsSize().toSize();
    const QPoint position = m_page->scrollPosition().toPoint();
    const s3ScrollBarLayout layout = s3PlaceScrollBars(contents, m_webEngineView->size(), position,
                                                       m_verticalBar->width(), m_horizontalBar->height());
    // Must run before the place calls: it decides which bars are shown, and place skips hidden
    // widgets.
    setUpBar(m_horizontalBar, layout.horizontalMaximum, layout.horizontalPage, layout.value.x());
    setUpBar(m_verticalBar, layout.verticalMaximum, layout.verticalPage, layout.value.y());
    m_corner->setVisible(layout.cornerShown);
    place(m_horizontalBar, layout.horizontal);
    place(m_verticalBar, layout.vertical);
    place(m_corner, layout.corner);
    // Every new document gets its style element from the page's script; the
    // rules change only with the bars' thickness (a new style).
    const int thickness = m_horizontalBar->height();
    if (thickness != m_scriptThickness) {
        m_scriptThickness = thickness;
        m_page->runJavaScript(s3ScrollBarStyleScript(thickness), QWebEngineScript::MainWorld);
    }
}

// The bar's value is divided by the zoom factor before it goes to scrollTo: at zoom 1.5, value 300
// becomes 200. A zoom of zero or below ends the call before the division.
void s3WebEngineViewScrollBarManager::scrollFromBar(Qt::Orientation orientation, int value)
{
    auto* page = qobject_cast<s3WebEnginePage*>(m_webEngineView->page());
    if (page == nullptr || page->zoomFactor() <= 0)
        return;
    QPointF position = page->scrollPosition();
    if (orientation == Qt::Horizontal)
        position.setX(value / page->zoomFactor());
    else
        position.setY(value / page->zoomFactor());
    page->scrollTo(position);
}

bool s3WebEngineViewScrollBarManager::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_webEngineView && event->type() == QEvent::Resize) {
        updateScrollBars();
        // Returning false lets the view handle its resize as well; the corner's paint event below
        // is consumed instead, so no default painting follows.
        return false;
    }
    if (object == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        QStyleOption option;
        option.initFrom(m_corner);
        // The page's background colour fills the corner, so that it matches the page rather than
        // the window palette.
        if (!m_page.isNull())
            option.palette.setBrush(QPalette::Window, m_page->backgroundColor());
        m_corner->style()->drawPrimitive(QStyle::PE_PanelScrollAreaCorner, &option, &painter, m_corner);
        return true;
    }
    return QObject::eventFilter(object, event);
}
