#pragma once

#include <core/s3string.h>

#include <QUuid>

// Facts of the operating system and the registry, and three checks on captions
// and URLs. None of them keeps state beyond the stored host name.

void s3SetHostName(const s3String& name);
s3String s3GetHostName();

// root: "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT";
// an empty value name (or "Default") is the key's unnamed value.
s3String s3GetRegistryValue(const s3String& root, const s3String& key, const s3String& valueName);
bool s3SetRegistryValue(const s3String& key, const s3String& valueName, int value);
bool s3DeleteRegistryValue(const s3String& key, const s3String& valueName);

bool s3IsLocalInstall();
bool s3GetMemoryUsage(s3String* text);
s3String vs_query_info(const s3String& fileName, const s3String& key);
s3String s3GetFileVersion(const s3String& fileName);

bool s3GetAppPath(s3String program, s3String* path);
s3String s3ProgramPath(const s3String& program);
bool s3GetKnownFolderPath(s3String* path, QUuid folderId, bool create);

bool s3IsUrl(const s3String& text);
QChar s3GetMnemonic(const s3String& caption);
int s3RemoveMnemonics(s3String& caption);
