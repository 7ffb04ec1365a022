#pragma once

// The document button of the native look.
#include "widget/button/s3pushbuttondocument.h"
#include "widget/button/s3pushbuttonwin.h"

class s3PushButtonDocumentWin : public s3DocumentButtonOf<s3PushButtonWin>
{
public:
    using s3DocumentButtonOf::s3DocumentButtonOf;
};
