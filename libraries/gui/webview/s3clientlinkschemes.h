#pragma once

// The client's own link schemes in the web engine (s3ClientLinkSchemes). The
// engine tells the origin of the document that started a navigation only for
// a request it makes: so each scheme is registered with the engine before the
// engine starts, the page lets such a navigation go on to the page's request
// interceptor, which learns that origin, and the schemes' handler loads
// nothing (the navigation ends as if stopped; the page stays as it was).
class QUrl;
class QWebEngineProfile;

// Registers the schemes once, before the first engine object (later the
// engine ignores it); whether all of them are registered.
bool s3RegisterClientLinkSchemes();
// Whether the address is of one of the registered schemes.
bool s3IsClientLinkScheme(const QUrl& url);
// The handler of every registered scheme on the profile: it loads nothing.
void s3InstallClientLinkSchemeHandler(QWebEngineProfile* profile);
