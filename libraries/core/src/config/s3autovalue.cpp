/*
 * Holds -1 whenever the value is automatic, ignoring the number passed.
 */
#include <core/s3autovalue.h>

s3AutoValue::s3AutoValue(bool isAuto, int value) : m_auto(isAuto), m_value(isAuto ? -1 : value) {}
