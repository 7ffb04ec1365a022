#include "layout/s3layoutsource.h"

#include <QFile>
#include <QTextCodec>

#include <core/s3servercharset.h>
#include <core/s3textencoding.h>

// Registers the layouts of the client's own resources; the library is static, so
// nothing else would pull the resource object into the program. (Outside any
// namespace: the macro declares the resource's function where it stands.)
namespace {
bool g_layoutResourcesRegistered = false;
}

static void initLayoutResources()
{
    if (g_layoutResourcesRegistered)
        return;
    Q_INIT_RESOURCE(layouts);
    g_layoutResourcesRegistered = true;
}

static void cleanupLayoutResources()
{
    if (!g_layoutResourcesRegistered)
        return;
    Q_CLEANUP_RESOURCE(layouts);
    g_layoutResourcesRegistered = false;
}

void s3InitClientLayoutResources() { initLayoutResources(); }

void s3CleanupClientLayoutResources() { cleanupLayoutResources(); }

s3LayoutSource s3LayoutSource::fromText(const s3String& text)
{
    s3LayoutSource source;
    source.m_origin = Text;
    source.m_text = text;
    return source;
}

s3LayoutSource s3LayoutSource::fromName(const s3String& source)
{
    if (source.contains(QLatin1Char('\n')))
        return fromText(source);
    return load(source);
}

s3LayoutSource s3LayoutSource::load(const s3String& name)
{
    return load(name, name.startsWith(QLatin1String(":/")) || name.contains(QLatin1String("w32lay-test/"))
                          ? Latin1
                          : ServerCharset);
}

s3LayoutSource s3LayoutSource::load(const s3String& name, Fallback fallback)
{
    s3LayoutSource source;
    source.m_name = name;
    source.m_origin = name.startsWith(QLatin1String(":/")) ? Resource : File;
    if (source.m_origin == Resource)
        initLayoutResources();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        source.m_fileError = true;
        source.m_errorText = s3String(QStringLiteral("%1: %2")).arg(name, file.errorString());
        return source;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        source.m_fileError = true;
        source.m_errorText = s3String(QStringLiteral("%1: %2")).arg(name, file.errorString());
        return source;
    }
    source.m_text = decode(bytes, fallback);
    return source;
}

QString s3LayoutSource::decode(const QByteArray& bytes, Fallback fallback)
{
    // Latin-1 stands for "no mark and no valid UTF-8": the server's own bytes
    // then go through its character set instead.
    QTextCodec* codec = s3CodecForText(bytes, QStringLiteral("ISO-8859-1"));
    if (fallback == ServerCharset && codec->mibEnum() == 4)
        return s3FromServerCharset(bytes.constData(), bytes.size());
    QString text = codec->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}
