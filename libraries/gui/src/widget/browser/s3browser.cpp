#include "widget/browser/s3browser.h"

#include "layout/s3buildcontext.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "widget/s3webviewmaker.h"

#include <QLabel>
#include <QVariant>

s3Browser::s3Browser(s3IWidget* parent) : s3HostPane(parent) {}

s3Browser::~s3Browser() = default;

s3IWidget* s3Browser::ensureBrowserView()
{
    if (m_view != nullptr)
        return m_view;
    m_view = s3MakeWebView(this);
    if (m_view == nullptr) {
        if (hosted() == nullptr) {
            auto* note = new QLabel(QStringLiteral("(no web view in this program)"));
            note->setAlignment(Qt::AlignCenter);
            host(note);
        }
        return nullptr;
    }
    host(m_view->qWidget());
    return m_view;
}

void s3Browser::setUrl(const QUrl& url)
{
    // The view's own "url" property loads the page; the pane needs no link to the engine.
    if (s3IWidget* view = ensureBrowserView())
        view->qWidget()->setProperty("url", url);
}

QUrl s3Browser::url() const
{
    return m_view != nullptr ? m_view->qWidget()->property("url").toUrl() : QUrl();
}

s3Browser* s3FindBrowser(QObject* root)
{
    if (root == nullptr)
        return nullptr;
    return root->findChild<s3Browser*>(QString(), Qt::FindChildrenRecursively);
}

s3IWidget* s3MakeBrowserPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3Browser(ctx.parent());
    pane->setName(e.name());
    if (!e.name().isEmpty() || e.has(s3LayoutAttr::ID))
        pane->setChildInfo(ctx.childInfo(e));
    pane->setPreferredSize(QSize(320, 200));
    auto data = ctx.layoutRecord(e);
    if (data->widthHint < 0)
        data->widthHint = 320;
    if (data->heightHint < 0)
        data->heightHint = 200;
    pane->resize(data->widthHint, data->heightHint);
    pane->setLayoutData(data.release());
    const s3String url = e.text(s3LayoutAttr::URL);
    if (!url.isEmpty())
        pane->setUrl(QUrl(url));
    return pane;
}
