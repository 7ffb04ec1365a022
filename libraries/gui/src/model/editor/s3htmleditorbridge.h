#pragma once

// What the HTML free-text screen needs of its editor page: load it, put the
// text in, take it out, mark it clean, and hear about loads and the page's
// dirty state. The web view library supplies the real one; the screen's
// library knows only this face, so it links no browser engine.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class s3IWidget;

class s3HtmlEditorBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~s3HtmlEditorBridge() override = default;

    virtual void load(const QUrl& address) = 0;
    virtual void reload(bool bypassCache) = 0;
    // Answers come on the main thread and never after the bridge has gone.
    virtual void setContent(const QString& text, std::function<void(const QVariant&)> done) = 0;
    // ok is false when the page gave no text (no editor in it): never an emptied editor.
    virtual void takeContent(std::function<void(bool ok, const QString& text)> done) = 0;
    virtual void resetDirty(std::function<void(const QVariant&)> done) = 0;

signals:
    void loadFinished(bool ok);
    void dirtyChanged(bool dirty);
};

// Makes the bridge over a web view (the view's s3IWidget), owned by `parent`;
// null until the web view library registered its maker, or for a view it cannot drive.
using s3HtmlEditorBridgeMaker = s3HtmlEditorBridge* (*)(s3IWidget* view, QObject* parent);
void s3SetHtmlEditorBridgeMaker(s3HtmlEditorBridgeMaker maker);
s3HtmlEditorBridge* s3MakeHtmlEditorBridge(s3IWidget* view, QObject* parent);
