#pragma once

// The link button of the native look.
#include "widget/button/s3pushbuttonlink.h"
#include "widget/button/s3pushbuttonwin.h"

class s3PushButtonLinkWin : public s3LinkButtonOf<s3PushButtonWin>
{
public:
    using s3LinkButtonOf::s3LinkButtonOf;
};
