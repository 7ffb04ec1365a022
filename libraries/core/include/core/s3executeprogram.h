#pragma once

#include <core/s3envvar.h>
#include <core/s3string.h>

#include <QMutex>
#include <QStringList>
#include <QVector>

// Starts a local program for the server, a "%" command or the browser. The
// program gets the client directory in VOZU_CLIENTWINDIR and a one-time
// password in DVEDEP, and none of the client's own Qt variables. The client's
// environment carries these only while the start runs; a program that is
// waited for does not keep them in place.
bool s3ExecuteProgram(const s3String& program, const s3String& arguments,
                      const s3String& oneTimePassword, bool wait, s3String* errorText);
bool s3ExecuteProgramDetached(const s3String& program, const QStringList& arguments, s3String* errorText);

// The environment preparation around one start, shared with the shell open.
class s3ExecuteProgramHelper
{
public:
    static s3ExecuteProgramHelper* instance();

    void setEnvironmentForExternalPrograms();
    void clearQtEnvironmentForExternalPrograms();
    void setOneTimePasswordForExternalPrograms(const s3String& password);
    void restoreEnvironment();
    QStringList ownVariableNames() const;
    void dumpEnvironment(const s3String& title) const;

    // Held from the preparation to the restore, so that starts on several
    // threads never see each other's variables.
    QRecursiveMutex& environmentLock() { return m_lock; }

private:
    s3ExecuteProgramHelper();
    Q_DISABLE_COPY(s3ExecuteProgramHelper)

    s3String m_passwordName;
    s3String m_clientDirName;
    QVector<s3EnvVar> m_qtVariables;
    QRecursiveMutex m_lock;
};
