/*
 * Builds the entry-field template once for each of its three base widgets, tells which server type
 * codes colour their value, and finds the entry field behind a widget.
 */
#include "widget/edit/s3editcommonimpl.h"

template class s3EditCommon<s3LineEditBase>;
template class s3EditCommon<s3EditControlBase>;
template class s3EditCommon<s3PlainTextEditBase>;

bool s3EditFieldHasValueColor(const s3String& serverTypeCode)
{
    const s3String code = serverTypeCode.toUpper();
    return code.startsWith(QLatin1Char('I')) || code.startsWith(QLatin1Char('R')) || code.startsWith(QLatin1Char('M')) || code.startsWith(QLatin1String("ARTR"));
}

s3EditInterface* s3EditInterfaceOf(s3IWidget* widget)
{
    return widget ? widget->toEditInterface() : nullptr;
}
