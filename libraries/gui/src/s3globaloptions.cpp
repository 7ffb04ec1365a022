#include "s3globaloptions.h"

bool useEnter2Tab = false;
bool useDecimal2Point = false;
bool useDecimal2Comma = false;
