/*
 * Presents an environment variable as a string object that holds the value last read. The
 * constructor reads the variable and remembers that value, set() writes and then reads back, and
 * restore() writes the remembered value again. An empty value and a missing variable are treated
 * as the same thing.
 */
#include <core/s3envvar.h>

#include <QByteArray>

#include <cstring>
#include <unistd.h> // environ

s3EnvVar::s3EnvVar(const s3String& name) : m_name(name)
{
    refresh();
    m_savedValue = *this;
}

// Does not put the old value back; that takes an explicit restore().
s3EnvVar::~s3EnvVar() = default;

s3EnvVar& s3EnvVar::refresh()
{
    s3String::operator=(s3GetEnvironmentVariable(m_name));
    return *this;
}

s3EnvVar& s3EnvVar::set(const s3String& value)
{
    if (!m_name.isEmpty()) {
        const QByteArray name = m_name.toLocal8Bit();
        // Setting an empty value removes the variable, so restore() also removes one that was
        // absent at construction.
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value.toLocal8Bit());
    }
    return refresh();
}

void s3EnvVar::unset()
{
    refresh();
    if (!isEmpty())
        set(s3String());
}

s3EnvVar& s3EnvVar::restore()
{
    return set(m_savedValue);
}

s3String s3GetEnvironmentVariable(const s3String& name)
{
    if (name.isEmpty() || !environ)
        return s3String();
    // PATH is found in any spelling, such as "Path=/bin"; other names must match exactly.
    const Qt::CaseSensitivity cs =
        name.compare(QLatin1String("PATH"), Qt::CaseInsensitive) == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Including the "=" keeps a search for HOME from matching HOMEDIR.
    const QString prefix = name + QLatin1Char('=');
    for (char** entry = environ; *entry && **entry; ++entry) {
        // A cheap byte test first: most entries differ in their first letter.
        const char first = **entry;
        // Skipped for names that start outside ASCII, whose first byte in the local encoding need
        // not equal the Latin-1 one.
        if (cs == Qt::CaseSensitive && first != name.at(0).toLatin1() && name.at(0).unicode() < 128)
            continue;
        const QString text = QString::fromLocal8Bit(*entry);
        if (text.startsWith(prefix, cs))
            return text.mid(prefix.size());
    }
    return s3String();
}
