#pragma once

#include <core/s3string.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// The command-line parser of every program: Qt's parser with the help option,
// environment references expanded in every argument, three result codes and
// the help text as an HTML page for a message box.
class s3CommandLineParser : public QCommandLineParser
{
public:
    enum Result { Ok = 0,
                  Error = 1,
                  Help = 2 };

    s3CommandLineParser();
    virtual ~s3CommandLineParser() = default;

    virtual s3String helpText() const;

    // 0 parsed, 1 failed (errorText says why), 2 help asked for.
    int parse(const QStringList& arguments, s3String& errorText);

    s3String helpTextHtml(const s3String& errorText) const;
    // Warning box for result 1 (returns true), information box otherwise.
    bool showHelp(int result, const s3String& errorText) const;

protected:
    // Option names whose values are secrets: taken verbatim, never expanded.
    virtual QStringList secretOptionNames() const { return {}; }
};

QCommandLineOption s3AddCommandLineOption(QCommandLineParser* parser, const s3String& name,
                                          const s3String& valueName, const s3String& description,
                                          const s3String& defaultValue, bool showInHelp);
QCommandLineOption s3AddHiddenCommandLineOption(QCommandLineParser* parser, const s3String& name,
                                                const s3String& valueName,
                                                const s3String& defaultValue);
s3String s3CommandLineOptionName(const QCommandLineOption& option);
