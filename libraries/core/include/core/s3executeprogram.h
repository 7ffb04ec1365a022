#pragma once

#include <core/s3string.h>

#include <QProcessEnvironment>
#include <QStringList>

#include <vector>

// Starts a local program for the server, a "%" command or the browser. The
// program gets the client directory in VOZU_CLIENTWINDIR and a one-time
// password in DVEDEP, and none of the client's own Qt variables, in an
// environment of its own: the client's environment is never changed, so starts
// on several threads cannot see each other's variables.
bool s3ExecuteProgram(const s3String& program, const s3String& arguments,
                      const s3String& oneTimePassword, bool wait, s3String* errorText);
bool s3ExecuteProgramDetached(const s3String& program, const QStringList& arguments, s3String* errorText);

// The environment of one started program, shared with the shell open.
class s3ExecuteProgramHelper
{
public:
    static s3ExecuteProgramHelper* instance();

    // The client's environment with the client directory, without the Qt
    // variables, and with the one-time password when one is given.
    QProcessEnvironment environmentForExternalPrograms(const s3String& oneTimePassword) const;
    // As CreateProcessW takes it with CREATE_UNICODE_ENVIRONMENT.
    static std::vector<wchar_t> environmentBlock(const QProcessEnvironment& environment);
    QStringList ownVariableNames() const;
    // Trace (flag 281) of the five variables in an environment; a password masked.
    void dumpEnvironment(const s3String& title, const QProcessEnvironment& environment) const;

private:
    s3ExecuteProgramHelper();
    Q_DISABLE_COPY(s3ExecuteProgramHelper)

    s3String m_passwordName;
    s3String m_clientDirName;
    QStringList m_qtVariables;
};
