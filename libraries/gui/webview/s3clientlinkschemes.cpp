#include "s3clientlinkschemes.h"

#include "commands/s3pageorigin.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

bool registered(const QString& scheme)
{
    return QWebEngineUrlScheme::schemeByName(scheme.toLatin1()).name() == scheme.toLatin1();
}

class s3ClientLinkSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // Aborted, not failed: the engine shows no error page and keeps the page.
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestAborted); }
};

} // namespace

bool s3RegisterClientLinkSchemes()
{
    bool all = true;
    for (const QString& name : s3ClientLinkSchemes()) {
        if (registered(name))
            continue;
        // Addresses of the form "vyx:cmd=...", without host: nothing of the
        // address counts as an origin of its own.
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
        all = all && registered(name);
    }
    return all;
}

bool s3IsClientLinkScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return s3ClientLinkSchemes().contains(scheme) && registered(scheme);
}

void s3InstallClientLinkSchemeHandler(QWebEngineProfile* profile)
{
    static auto* handler = new s3ClientLinkSchemeHandler;
    for (const QString& name : s3ClientLinkSchemes())
        if (registered(name) && profile->urlSchemeHandler(name.toLatin1()) == nullptr)
            profile->installUrlSchemeHandler(name.toLatin1(), handler);
}
