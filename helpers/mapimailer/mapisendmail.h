#pragma once

#include <platform/mapi.h>

// The one call through which MapiMailer reaches Simple MAPI: the Unicode entry
// of "mapi32.dll", else that of the default mail client's own library, else
// the 8-bit entry of "mapi32.dll" with the records converted. Returns the
// Simple MAPI result, MAPI_E_FAILURE when no entry point could be called.
ULONG mapiSendMail(LHANDLE session, ULONG_PTR uiParam, MapiMessageW* message, FLAGS flags, ULONG reserved);

// The default mail client's own MAPI library (registry "Software\Clients\Mail"),
// or null; supportUtf8 tells whether it takes UTF-8 in 8-bit calls.
HMODULE loadPrivateMapi(bool& supportUtf8);
