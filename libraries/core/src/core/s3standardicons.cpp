/*
 * Maps icon names to Qt's standard message box pixmaps and fetches the matching icon from the
 * current application style.
 */
#include <core/s3standardicons.h>

#include <QApplication>

s3StandardIcons::s3StandardIcons()
{
    m_pixmaps.insert(QStringLiteral("IDI_ERROR"), QStyle::SP_MessageBoxCritical);
    m_pixmaps.insert(QStringLiteral("IDI_WARNING"), QStyle::SP_MessageBoxWarning);
    m_pixmaps.insert(QStringLiteral("IDI_INFORMATION"), QStyle::SP_MessageBoxInformation);
    m_pixmaps.insert(QStringLiteral("IDI_QUESTION"), QStyle::SP_MessageBoxQuestion);
}

const s3StandardIcons& s3StandardIcons::instance()
{
    // Never deleted, so it remains usable while static objects are destroyed.
    static const s3StandardIcons* icons = new s3StandardIcons;
    return *icons;
}

QStyle::StandardPixmap s3StandardIcons::pixmap(const s3String& name)
{
    // Unknown names give the information icon.
    return instance().m_pixmaps.value(name, QStyle::SP_MessageBoxInformation);
}

QIcon s3StandardIcons::icon(const s3String& name)
{
    // Styles need a QApplication; a plain QCoreApplication gets an empty icon.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QIcon();
    QStyle* style = QApplication::style();
    if (!style)
        return QIcon();
    return style->standardIcon(pixmap(name), nullptr, nullptr);
}
