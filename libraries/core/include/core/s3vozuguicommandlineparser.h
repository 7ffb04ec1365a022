#pragma once

#include <core/s3commandlineparser.h>

class s3StartOptions;

// The client's command line: single-dash word options, checked in a fixed
// order and written into the start-up option record.
class s3VozuGuiCommandLineParser : public s3CommandLineParser
{
public:
    s3VozuGuiCommandLineParser();
    ~s3VozuGuiCommandLineParser() override = default;

    // 0 all accepted, 1 error (errorText names it), 2 help. Call once.
    int parse(const QStringList& arguments, s3StartOptions& options, s3String& errorText);

    // The base help text with options shown with one dash, as they are typed.
    s3String helpText() const override;

    bool checkFile(const QCommandLineOption& option, s3String& errorText) const;

protected:
    QStringList secretOptionNames() const override;
};

// The arguments with the value of every "-password" replaced by a mask: the
// form in which the command line may appear in traces, logs and error reports.
QStringList s3MaskSecretArguments(const QStringList& arguments);
