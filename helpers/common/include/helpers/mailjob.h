#pragma once

#include <core/s3commandlineparser.h>
#include <helpers/parameterfile.h>

#include <QStringList>

// The command line of both mail programs: one job file.
class MailerCommandLineParser : public s3CommandLineParser
{
public:
    MailerCommandLineParser();
    ~MailerCommandLineParser() override;
    // 0 ready, 1 error (errorText says why; empty when no file was named), 2 help.
    int parse(const QStringList& arguments, s3String& jobFile, s3String& errorText);
};

// One e-mail as the server describes it, in the section "VODIDIDU" of a job file.
class MailJob : public ParameterFile
{
public:
    explicit MailJob(const s3String& jobFile);

    bool send() const { return flag("SEND"); }
    bool debug() const { return flag("DEBUG"); }
    bool htmlBody() const { return flag("HTMLBODY"); }
    bool useSignature() const { return flag("USESIGNATURE"); }
    bool readReceipt() const { return flag("READRECEIPT"); }
    bool deliveryReceipt() const { return flag("DELIVERYRECEIPT"); }
    int priority() const;
    s3String fromAddress() const;
    QStringList to() const;
    QStringList cc() const;
    QStringList bcc() const;
    QStringList replyTo() const;
    // Absolute paths of the files that exist; relative ones are taken
    // against the job file's folder.
    QStringList attachments() const;
    s3String subject() const;
    // The body with line breaks as "<BR>" for an HTML body (or whenever
    // `htmlBreaks` asks for them), else line feeds. errorText is set when the
    // body file fails; then the mail must not be composed.
    s3String body(s3String& errorText) const;
    s3String body(s3String& errorText, bool htmlBreaks) const;

    // "1", "j" or "y" in either case.
    bool flag(const s3String& key) const;
    // key1, key2, ... up to the first missing or empty one.
    QStringList list(const s3String& key) const;

private:
    s3String jobFolder() const;
};
