#include <core/s3messagedictionary.h>

s3String s3GetMessageText(int number)
{
    return s3Literal("*** %1 ***").arg(QString::number(number));
}
