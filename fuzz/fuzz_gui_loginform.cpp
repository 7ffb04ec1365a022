// The business application server's login page over arbitrary text: the
// form reader ends without a crash, and a form it takes has an address of a
// host and only named fields, each posted under its own whole name.
#include "model/login/s3businessappserverconnector.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    s3LoginForm form;
    if (!s3ParseLoginForm(html, QUrl(QStringLiteral("https://app.example/login")), form))
        return 0;
    // Only a form whose action is an address of a host is taken.
    if (!form.action.isValid() || form.action.isRelative() || form.action.host().isEmpty())
        std::abort();
    for (const auto& field : form.hidden) {
        if (field.first.isEmpty())
            std::abort();
        const QByteArray body = s3HttpClient::formBody(s3FormFields{field});
        if (QUrl::fromPercentEncoding(body.left(body.indexOf('='))) != field.first)
            std::abort();
    }
    return 0;
}
