/*
 * Reads a list's stored length from a settings file and accepts it only within the caller's limit.
 */
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3userconfig.h>

int s3UserConfig::readListSize(s3Settings& file, const QString& key, int limit)
{
    const int size = file.readInt(s3String(key), 0);
    // With a limit of 50, a stored 50 is returned, while 51 or -1 yields 0, an empty list.
    if (size >= 0 && size <= limit)
        return size;
    if (glob::testFlags()->contains(152))
        s3TestausProxy::instance()->write(
            s3Literal("s3UserConfig::readListSize(file='%1', key='%2') size=%3 is more than the %4 kept: "
                      "the list is damaged and not read")
                .arg(file.origFileName(), key, QString::number(size), QString::number(limit)));
    return 0;
}
