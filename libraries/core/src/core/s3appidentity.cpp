/*
 * Supplies the names the application shows for itself. Organisation, application and window title
 * come from the identity's own fields and fall back to m_name when those are empty, while
 * replaceProductName swaps the built-in name inside a text for the configured one. A single
 * identity, created on first request, is shared through glob::appIdentity; the version and build
 * strings do not depend on it.
 */
#include <core/s3appidentity.h>

#include <core/s3language.h>

namespace {
const s3String& builtInProductName()
{
    static const s3String name("Vozu ERP");
    return name;
}
} // namespace

s3String s3AppIdentity::organizationName() const
{
    return m_organizationName.isEmpty() ? m_name : m_organizationName;
}

s3String s3AppIdentity::applicationName() const
{
    return m_applicationName.isEmpty() ? m_name : m_applicationName;
}

s3String s3AppIdentity::windowTitle() const
{
    if (!m_defaultWindowTitle.isEmpty())
        return m_defaultWindowTitle;
    if (!m_productName.isEmpty())
        return m_productName;
    return m_name;
}

s3String s3AppIdentity::loginImageName() const
{
    return s3IsRightToLeft() ? m_loginImageNameRtl : m_loginImageName;
}

s3String s3AppIdentity::replaceProductName(const s3String& text) const
{
    const s3String& builtIn = builtInProductName();
    if (!m_active || !text.contains(builtIn))
        return text;
    s3String result(text);
    // "Start Vozu ERP now" becomes "Start now"; an occurrence with no blank on either side is left
    // to the last replace, which then inserts nothing.
    if (m_productName.isEmpty()) {
        // No name at all: the blank beside it goes too, so no double blanks remain.
        result.replace(builtIn + QLatin1Char(' '), QString());
        result.replace(QLatin1Char(' ') + builtIn, QString());
    }
    result.replace(builtIn, m_productName);
    return result;
}

s3AppIdentity* glob::appIdentity()
{
    // Never deleted, so the pointer stays valid during static destruction.
    static s3AppIdentity* identity = new s3AppIdentity;
    return identity;
}

s3String s3ClientVersion()
{
    return s3String("2.36.0");
}

s3String s3ClientBuildInfo()
{
    static const s3String info = [] {
        s3String text = s3ClientVersion();
        // "2.36.0" has 6 characters, so 6 dashes bring it to 12 before the fixed tail follows.
        if (text.size() < 12)
            text += s3String(12 - text.size(), QLatin1Char('-'));
        text += "=----------------2";
        return text;
    }();
    return info;
}
