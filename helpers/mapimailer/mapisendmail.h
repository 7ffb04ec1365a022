#pragma once

#include <platform/mapi.h>

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// The one call through which MapiMailer reaches Simple MAPI: the Unicode entry
// of "mapi32.dll", else that of the default mail client's own library, else
// the 8-bit entry of "mapi32.dll" with the records converted. Returns the
// Simple MAPI result, MAPI_E_FAILURE when no entry point could be called.
ULONG mapiSendMail(LHANDLE session, ULONG_PTR uiParam, MapiMessageW* message, FLAGS flags, ULONG reserved);

// The default mail client's own MAPI library (registry "Software\Clients\Mail"),
// or null; supportUtf8 tells whether it takes UTF-8 in 8-bit calls.
HMODULE loadPrivateMapi(bool& supportUtf8);

// The steps of that choice, each on the registry of this platform.
// The library path of the root's default mail client ("HKEY_CURRENT_USER" or
// "HKEY_LOCAL_MACHINE"): its installer component, else its "DLLPath".
QString readMailClientDllPath(const QString& root, bool& supportUtf8);
// The root's default mail client's key; null when there is none.
std::unique_ptr<QSettings> openMailClientKey(const QString& root);
// A program of "MSMapiApps" that is loaded in this process; its mail client's name.
bool findMsMapiApp(QString* clientName);
// The path of a qualified installer component for the languages of an LCID
// list (a key path, then value names), or without one for English.
bool provideComponentPath(const QString& component, const QStringList& lcids, QString& path, bool allowInstall);
