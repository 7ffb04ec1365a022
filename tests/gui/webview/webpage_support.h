#pragma once

// A person's view of a web page in a test: what it shows, where an element
// is, a click on it.
#include "htmleditor_support.h"

#include <testsupport.h>

#include <QTest>
#include <QWebEngineView>

#include <functional>

// Waits until the condition has held once: a condition that asks the page
// runs the event loop, and may not hold when asked again (the page moved on).
inline bool heldOnce(const std::function<bool()>& condition, int ms)
{
    bool held = false;
    return waitFor([&] { return held = held || condition(); }, ms);
}

// Waits until the view shows the page of that address, laid out.
inline bool pageShows(QWebEngineView* v, const QString& address)
{
    // The address changes when the page is asked for; the document when it has come.
    return v != nullptr && heldOnce([&] {
               return v->url().toString() == address &&
                      evaluate(v->page(), QStringLiteral("document.readyState == 'complete' ? document.URL : ''")) ==
                          QVariant(address);
           }, 60000);
}

// Where the page shows the element with that id; (-1, -1) for nowhere.
inline QPoint pageCentreOf(QWebEngineView* v, const char* id)
{
    const QVariantList centre =
        evaluate(v->page(), QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                           "return [r.left+r.width/2, r.top+r.height/2];})()")
                                .arg(QLatin1String(id)))
            .toList();
    if (centre.size() != 2)
        return QPoint(-1, -1);
    return QPoint(qRound(centre.at(0).toDouble() * v->zoomFactor()), qRound(centre.at(1).toDouble() * v->zoomFactor()));
}
// A person's click there.
inline bool pageClickAt(QWebEngineView* v, const QPoint& at)
{
    QWidget* target = v->focusProxy();
    if (at.x() < 0 || target == nullptr)
        return false;
    v->window()->activateWindow();
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return true;
}
// Waits until the page has put a frame on the screen: input sent before
// that may find no page to land on.
inline bool pagePainted(QWebEngineView* v)
{
    evaluate(v->page(), QStringLiteral("window.s3Painted=false;requestAnimationFrame(function(){"
                                       "requestAnimationFrame(function(){window.s3Painted=true;});})"));
    return heldOnce([&] { return evaluate(v->page(), QStringLiteral("window.s3Painted===true")).toBool(); }, 60000);
}
// A person's click on the element with that id, once the page shows;
// done once the page heard it (the element counted it, or the page moved on).
inline bool pageClick(QWebEngineView* v, const char* id)
{
    if (!pagePainted(v))
        return false;
    evaluate(v->page(), QStringLiteral("(function(){window.s3Clicks=0;document.getElementById('%1')"
                                       ".addEventListener('click',function(){window.s3Clicks++;});})()")
                            .arg(QLatin1String(id)));
    const QUrl before = v->url();
    return pageClickAt(v, pageCentreOf(v, id)) &&
           heldOnce([&] { return v->url() != before || evaluate(v->page(), QStringLiteral("window.s3Clicks||0")).toInt() > 0; },
                    60000);
}
