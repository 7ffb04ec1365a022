#pragma once

// The scroll bars of the client's Qt style over a web engine view: two bars
// and a corner laid over the right and bottom edges, kept in step with the
// page's contents size and scroll position; moving a bar scrolls the page.
// The page's own bars are made transparent by a script of the page (not of
// the profile, so that other pages keep theirs), which keeps one style
// element and replaces its rules when it runs again: scrolling adds nothing
// to the document.
#include <QObject>
#include <QPointer>

class QScrollBar;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

class s3WebEngineViewScrollBarManager : public QObject
{
    Q_OBJECT
public:
    explicit s3WebEngineViewScrollBarManager(QWebEngineView* view);
    ~s3WebEngineViewScrollBarManager() override;

    bool isValid() const;
    void updateScrollBars();
    void scrollFromBar(Qt::Orientation orientation, int value);
    bool eventFilter(QObject* object, QEvent* event) override;

    QScrollBar* horizontalBar() const { return m_horizontalBar; }
    QScrollBar* verticalBar() const { return m_verticalBar; }
    QWidget* corner() const { return m_corner; }
    // The name of the page script in the page's collection.
    static QString scriptName();

private:
    void installPageScript();
    // The bars serve only the page they were made for: a view given another
    // page (the HTML editor's) keeps the bars hidden.
    bool servesCurrentPage() const;

    QWebEngineView* m_webEngineView;
    QPointer<QWebEnginePage> m_page;
    QScrollBar* m_horizontalBar = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QWidget* m_corner = nullptr;
    int m_scriptThickness = -1;
};
