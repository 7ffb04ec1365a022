#pragma once

// The client side of the free-text HTML editor page: the page shown in a web
// view, the web channel on which the page reports its dirty state, and the
// scripts that put the text in, take it out and mark it clean. The page sees
// one small object, never the screen's controller; the view only goes to the
// editor's own address, so a link in the text cannot bring another page onto
// the channel.
#include "model/editor/s3htmleditorbridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWebChannel;
class QWebEnginePage;
class QWebEngineView;

class s3HtmlEditorPage : public s3HtmlEditorBridge
{
    Q_OBJECT

public:
    // The editor's address: "?urlparam=maintenance" in maintenance mode,
    // "?urlparam=edit" for a writable text, nothing for a read-only one.
    static QUrl editorAddress(const QString& base, bool readOnly, bool maintenance);
    // The statement that loads `text` into the editor, the text written as
    // one JavaScript string literal.
    static QString setDataStatement(const QString& text);
    static QString getDataStatement();
    static QString resetDirtyStatement();
    // The name the page finds its channel object under.
    static QString channelObjectName();

    // Puts a page of its own into `view` and a web channel on it.
    explicit s3HtmlEditorPage(QWebEngineView* view, QObject* parent = nullptr);
    ~s3HtmlEditorPage() override;

    QWebEnginePage* page() const;
    // Loads the editor; navigation stays within the address's folder.
    void load(const QUrl& address) override;
    // Loads the editor again (from the network, past the cache, with bypassCache).
    void reload(bool bypassCache) override;
    // Each call runs its script; the answer comes back on the main thread,
    // and never after this object has gone.
    void setContent(const QString& text, std::function<void(const QVariant&)> done = nullptr) override;
    void getContent(std::function<void(const QString&)> done);
    void takeContent(std::function<void(bool ok, const QString& text)> done) override;
    void resetDirty(std::function<void(const QVariant&)> done = nullptr) override;

public slots:
    // Called by the page whenever its dirty state changes.
    void editorContentChanged(bool isDirty);

private:
    void run(const QString& script, std::function<void(const QVariant&)> done);

    QPointer<QWebEnginePage> m_page;
    QWebChannel* m_channel = nullptr;
};
