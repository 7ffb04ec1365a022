#include "s3programmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

bool s3LoadProgramModule(const char* baseName, s3String& reason)
{
    // Never unloaded: what it registered is used until the program ends.
    QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(baseName)));
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        reason = module.errorString();
        return false;
    }
    reason.clear();
    return true;
}
