/*
 * Parses the command line on top of Qt's parser, after expanding environment variables in the
 * arguments, and turns help and error texts into HTML pages for message boxes. parse() reports Ok,
 * Help or Error and hands back an error text, and showHelp() takes that pair to choose the box.
 * The free functions build options, which have to be added to the parser before parse() runs.
 */
#include <core/s3basicbox.h>
#include <core/s3commandlineparser.h>

#include "coreutil/localstrings_p.h"

s3CommandLineParser::s3CommandLineParser()
{
    addHelpOption();
}

s3String s3CommandLineParser::helpText() const
{
    return QCommandLineParser::helpText();
}

namespace {
// "-name", "--name", "-name=value" or "--name=value": the bare name, else empty.
QString optionWord(const QString& argument, QString* valueAfterEquals)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return QString();
    // "--name=value" becomes "name=value", the equals sign is found at 4, and the word is cut to
    // "name". A lone "-" or "--" yields an empty word, which parse() treats as an ordinary
    // argument.
    QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const int eq = word.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        if (valueAfterEquals)
            *valueAfterEquals = word.mid(eq + 1);
        word.truncate(eq);
    }
    return word;
}
} // namespace

int s3CommandLineParser::parse(const QStringList& arguments, s3String& errorText)
{
    errorText.clear();
    // A secret is taken as typed: expanding it would silently change it.
    const QStringList secrets = secretOptionNames();
    QStringList expanded;
    expanded.reserve(arguments.size());
    bool nextIsSecret = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (nextIsSecret) {
            expanded << argument;
            nextIsSecret = false;
            continue;
        }
        QString inlineValue;
        // Argument 0 is the program itself, so it is never taken for an option.
        const QString word = i > 0 ? optionWord(argument, &inlineValue) : QString();
        if (!word.isEmpty() && secrets.contains(word)) {
            expanded << argument;
            // With an equals sign the secret is inside this argument; otherwise it is the next
            // one, which is then copied untouched even if it begins with a dash.
            nextIsSecret = !argument.contains(QLatin1Char('='));
            continue;
        }
        expanded << localstr::expandEnvironmentStrings(argument);
    }
    if (!QCommandLineParser::parse(expanded)) {
        errorText = QCommandLineParser::errorText();
        return Error;
    }
    // Asked only after a successful parse, so a faulty line that also holds the help option gives
    // Error.
    if (isSet(QStringLiteral("help")))
        return Help;
    return Ok;
}

s3String s3CommandLineParser::helpTextHtml(const s3String& errorText) const
{
    s3String html("<html><head/><body>");
    if (!errorText.isEmpty()) {
        // The heading quotes what was typed; escaped so that it stays text.
        html += "<h2>" + s3String(errorText.toHtmlEscaped()) + "</h2>";
    }
    // Qt puts value names in angle brackets, which would vanish as tags if they were not escaped.
    // The pre element keeps the columns of the help text aligned.
    html += "<pre>" + s3String(helpText().toHtmlEscaped()) + "</pre>";
    html += "</body></html>";
    return html;
}

bool s3CommandLineParser::showHelp(int result, const s3String& errorText) const
{
    const s3String page = helpTextHtml(errorText);
    if (result == Error) {
        s3ShowWarningMessage(page);
        return true;
    }
    s3ShowInformationMessage(page);
    return false;
}

QCommandLineOption s3AddCommandLineOption(QCommandLineParser* parser, const s3String& name,
                                          const s3String& valueName, const s3String& description,
                                          const s3String& defaultValue, bool showInHelp)
{
    QCommandLineOption option(name, description, valueName, defaultValue);
    if (!showInHelp)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    // The parser stores a copy of the option, so the hidden flag has to be set before this.
    // Without a parser the option is only returned.
    if (parser)
        parser->addOption(option);
    return option;
}

QCommandLineOption s3AddHiddenCommandLineOption(QCommandLineParser* parser, const s3String& name,
                                                const s3String& valueName,
                                                const s3String& defaultValue)
{
    return s3AddCommandLineOption(parser, name, valueName, s3String(), defaultValue, false);
}

s3String s3CommandLineOptionName(const QCommandLineOption& option)
{
    const QStringList names = option.names();
    return names.isEmpty() ? s3String() : s3String(names.first());
}
