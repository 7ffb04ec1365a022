/*
 * Each accessor builds its value on the first call as a function-local static; the heap objects
 * are never deleted here, and the two reference-returning functions let callers assign the value
 * directly.
 */
#include "s3startvalues.h"

#include <core/s3settings.h>

namespace glob {

s3StartValues* startValues()
{
    static s3StartValues* values = new s3StartValues;
    return values;
}

QSet<s3String>* experimentalFeatures()
{
    static QSet<s3String>* features = new QSet<s3String>;
    return features;
}

QSet<s3String>* disabledFeatures()
{
    static QSet<s3String>* features = new QSet<s3String>;
    return features;
}

s3Settings*& autotestSettings()
{
    static s3Settings* settings = nullptr;
    return settings;
}

bool& tableLockedColumns()
{
    static bool on = false;
    return on;
}

} // namespace glob
