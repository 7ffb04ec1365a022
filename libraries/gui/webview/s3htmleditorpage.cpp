/*
 * Drives a CKEditor instance in a web view by running JavaScript statements in its page and
 * handing the answers to callbacks. The constructor gives the view a page of its own and publishes
 * this object to the page's scripts over a web channel. load sets the folder that main frame
 * navigations are held to and then loads the editor. The content methods build a statement and
 * pass it to run, which works asynchronously: the result arrives later, and not at all once this
 * object is gone.
 */
#include "s3htmleditorpage.h"

#include "model/editor/s3htmleditoreventmodel.h"

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A page that follows links only inside the editor's own folder, on the
// editor's own scheme and host.
class EditorWebPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    // The address last given to load; while it is empty, main frame navigations are refused.
    QUrl home;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Frames inside the editor page may load other addresses; only the main frame is held to
        // the folder.
        if (!isMainFrame)
            return true;
        if (home.isEmpty())
            return false;
        // The folder keeps its closing slash: a home path of "/ed/editor.html" gives "/ed/", so
        // "/ed/help.html" is followed and "/edit/x.html" is not.
        const QString folder = home.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment).path();
        return url.scheme() == home.scheme() && url.host() == home.host() && url.port() == home.port() && url.path().startsWith(folder);
    }
};

} // namespace

QUrl s3HtmlEditorPage::editorAddress(const QString& base, bool readOnly, bool maintenance)
{
    return s3HtmlEditorEventModel::editorAddress(base, readOnly, maintenance);
}

QString s3HtmlEditorPage::setDataStatement(const QString& text)
{
    // JSON string form: the escapes every JavaScript engine reads the same;
    // U+2028 and U+2029 end a line in older engines and are escaped too.
    QString literal;
    // Room for the two quotes and for escapes in about one character of eight: 80 characters
    // reserve 92. More escapes only make the string grow.
    literal.reserve(text.size() + text.size() / 8 + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': literal += QLatin1String("\\\""); break;
        case '\\': literal += QLatin1String("\\\\"); break;
        case '\b': literal += QLatin1String("\\b"); break;
        case '\f': literal += QLatin1String("\\f"); break;
        case '\n': literal += QLatin1String("\\n"); break;
        case '\r': literal += QLatin1String("\\r"); break;
        case '\t': literal += QLatin1String("\\t"); break;
        default:
            if (u < 0x20 || u == 0x2028 || u == 0x2029)
                literal += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    literal += QLatin1Char('"');
    // The text goes in with a single arg call, so a "%1" inside it stays as it is.
    return QStringLiteral("CKEDITOR.instances['editor1'].setData(%1);").arg(literal);
}

QString s3HtmlEditorPage::getDataStatement()
{
    return QStringLiteral("CKEDITOR.instances['editor1'].getData();");
}

QString s3HtmlEditorPage::resetDirtyStatement()
{
    return QStringLiteral("CKEDITOR.instances['editor1'].resetDirty();");
}

QString s3HtmlEditorPage::channelObjectName()
{
    return QStringLiteral("guiHtmlEditorEventModel");
}

// Without a view m_page stays null, and the methods that need a page then do nothing.
s3HtmlEditorPage::s3HtmlEditorPage(QWebEngineView* view, QObject* parent)
    : s3HtmlEditorBridge(parent)
{
    if (!view)
        return;
    auto* page = new EditorWebPage(view);
    view->setPage(page);
    m_page = page;
    m_channel = new QWebChannel(this);
    m_channel->registerObject(channelObjectName(), this);
    page->setWebChannel(m_channel);
    connect(page, &QWebEnginePage::loadFinished, this, &s3HtmlEditorPage::loadFinished);
}

// The channel is a child of this object and is deleted right after this body, so a page left
// holding it would point to a deleted channel.
s3HtmlEditorPage::~s3HtmlEditorPage()
{
    // The view outlives the screen: take the channel off its page.
    if (m_page)
        m_page->setWebChannel(nullptr);
}

QWebEnginePage* s3HtmlEditorPage::page() const
{
    return m_page;
}

void s3HtmlEditorPage::load(const QUrl& address)
{
    if (!m_page)
        return;
    // Set before the load, since the page checks this very navigation against home. The cast holds
    // because the constructor puts nothing but an EditorWebPage into m_page.
    static_cast<EditorWebPage*>(m_page.data())->home = address;
    m_page->load(address);
}

void s3HtmlEditorPage::reload(bool bypassCache)
{
    if (m_page)
        m_page->triggerAction(bypassCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void s3HtmlEditorPage::run(const QString& script, std::function<void(const QVariant&)> done)
{
    if (!m_page)
        return;
    // The answer may come after this object has been deleted; the guarded pointer is null then and
    // done is not called. Without a page done is not called either, so a caller must not wait for
    // it.
    QPointer<s3HtmlEditorPage> self(this);
    m_page->runJavaScript(script, [self, done](const QVariant& result) {
        if (self && done)
            done(result);
    });
}

void s3HtmlEditorPage::setContent(const QString& text, std::function<void(const QVariant&)> done)
{
    run(setDataStatement(text), std::move(done));
}

void s3HtmlEditorPage::getContent(std::function<void(const QString&)> done)
{
    // Only a real answer is text: a page that went away answers nothing,
    // and must never be taken for an emptied editor.
    run(getDataStatement(), [done](const QVariant& result) {
        if (done && result.type() == QVariant::String)
            done(result.toString());
    });
}

void s3HtmlEditorPage::takeContent(std::function<void(bool ok, const QString& text)> done)
{
    // Unlike getContent, this also reports a missing answer: an emptied editor gives true with an
    // empty text, a page that did not answer gives false.
    run(getDataStatement(), [done](const QVariant& result) {
        if (done)
            done(result.type() == QVariant::String, result.toString());
    });
}

void s3HtmlEditorPage::resetDirty(std::function<void(const QVariant&)> done)
{
    run(resetDirtyStatement(), std::move(done));
}

void s3HtmlEditorPage::editorContentChanged(bool isDirty)
{
    emit dirtyChanged(isDirty);
}
